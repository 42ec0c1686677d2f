// The player name table p_name and its file "pl_names.seq"; start-up also blanks and loads
// the course directory here, from "co_names.seq".
#include "records/players.h"

#include <cstring>

#include "platform/files.h"
#include "records/course.h"

char p_name[kPlayers][9];

namespace {

const char* const kNamesFile = kPlayerNamesFile;
const char* const kCourseNamesFile = kCourseDirectoryFile;

void blank_text(char* text, size_t width) {
    memset(text, ' ', width);
    text[width] = '\0';
}

// The course directory file is the names followed by the record numbers. A short file
// leaves the rest of both tables as it was.
FileResult load_course_names() {
    uint8_t image[sizeof c_name + sizeof c_numb];
    memcpy(image, c_name, sizeof c_name);
    memcpy(image + sizeof c_name, c_numb, sizeof c_numb);
    FileRead read = file_read(kCourseNamesFile, image, sizeof image);
    if (read.state != FileState::kRead) return file_result(kCourseNamesFile, read.error);
    memcpy(c_name, image, sizeof c_name);
    memcpy(c_numb, image + sizeof c_name, sizeof c_numb);
    return file_result(kCourseNamesFile, 0);
}

void blank_names_only() {
    for (auto& name : p_name) blank_text(name, sizeof name - 1);
}

bool is_empty(const char* entry) {
    return entry[0] == ' ';
}

}  // namespace

void blank_names() {
    blank_names_only();
    for (auto& name : c_name) blank_text(name, sizeof name - 1);
    for (auto& n : c_numb) n = 0;
}

FileResult load_pl_names() {
    FileRead names = file_read(kNamesFile, p_name, sizeof p_name);
    if (names.state == FileState::kUnusable) blank_names_only();
    FileResult courses = load_course_names();
    // A damaged file may lack the zero that ends each text.
    for (auto& name : p_name) name[sizeof name - 1] = '\0';
    for (auto& name : c_name) name[sizeof name - 1] = '\0';
    return names.state == FileState::kUnusable ? file_result(kNamesFile, names.error) : courses;
}

FileResult reload_pl_names() {
    blank_names_only();
    FileRead names = file_read(kNamesFile, p_name, sizeof p_name);
    for (auto& name : p_name) name[sizeof name - 1] = '\0';
    return file_result(kNamesFile, names.state == FileState::kUnusable ? names.error : 0);
}

FileResult reload_co_names() {
    for (auto& name : c_name) blank_text(name, sizeof name - 1);
    for (auto& n : c_numb) n = 0;
    FileResult read = load_course_names();
    for (auto& name : c_name) name[sizeof name - 1] = '\0';
    return read;
}

FileResult save_pl_names() {
    return file_save(kNamesFile, p_name, sizeof p_name);
}

FileResult save_pl_names_beside() {
    return file_save_beside(kNamesFile, p_name, sizeof p_name);
}

void sort_pl_names() {
    int n = 0;
    for (const auto& name : p_name) n += !is_empty(name);
    if (n < 2) return;
    char temp[sizeof p_name[0]];
    for (int i = 0; i < n - 1; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (strncmp(p_name[i], p_name[j], sizeof temp) <= 0) continue;
            memcpy(temp, p_name[i], sizeof temp);
            memcpy(p_name[i], p_name[j], sizeof temp);
            memcpy(p_name[j], temp, sizeof temp);
        }
    }
}
