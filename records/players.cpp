// The player name table player_names and its file "pl_names.seq"; start-up also blanks and loads
// the course directory here, from "co_names.seq".
#include "records/players.h"

#include <cstring>

#include "platform/files.h"
#include "records/course.h"

char player_names[kPlayers][9];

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
    uint8_t image[sizeof course_names + sizeof course_numbers];
    memcpy(image, course_names, sizeof course_names);
    memcpy(image + sizeof course_names, course_numbers, sizeof course_numbers);
    FileRead read = file_read(kCourseNamesFile, image, sizeof image);
    if (read.state != FileState::kRead) return file_result(kCourseNamesFile, read.error);
    memcpy(course_names, image, sizeof course_names);
    memcpy(course_numbers, image + sizeof course_names, sizeof course_numbers);
    return file_result(kCourseNamesFile, 0);
}

void blank_names_only() {
    for (auto& name : player_names) blank_text(name, sizeof name - 1);
}

bool is_empty(const char* entry) {
    return entry[0] == ' ';
}

}  // namespace

void blank_names() {
    blank_names_only();
    for (auto& name : course_names) blank_text(name, sizeof name - 1);
    for (auto& n : course_numbers) n = 0;
}

FileResult load_player_names() {
    FileRead names = file_read(kNamesFile, player_names, sizeof player_names);
    if (names.state == FileState::kUnusable) blank_names_only();
    FileResult courses = load_course_names();
    // A damaged file may lack the zero that ends each text.
    for (auto& name : player_names) name[sizeof name - 1] = '\0';
    for (auto& name : course_names) name[sizeof name - 1] = '\0';
    return names.state == FileState::kUnusable ? file_result(kNamesFile, names.error) : courses;
}

FileResult reload_player_names() {
    blank_names_only();
    FileRead names = file_read(kNamesFile, player_names, sizeof player_names);
    for (auto& name : player_names) name[sizeof name - 1] = '\0';
    return file_result(kNamesFile, names.state == FileState::kUnusable ? names.error : 0);
}

FileResult reload_course_names() {
    for (auto& name : course_names) blank_text(name, sizeof name - 1);
    for (auto& n : course_numbers) n = 0;
    FileResult read = load_course_names();
    for (auto& name : course_names) name[sizeof name - 1] = '\0';
    return read;
}

FileResult save_player_names() {
    return file_save(kNamesFile, player_names, sizeof player_names);
}

FileResult save_player_names_beside() {
    // A missing name file reads as blank names: blank names have nothing to rescue.
    static char blank[kPlayers][sizeof player_names[0]];
    for (auto& name : blank) blank_text(name, sizeof name - 1);
    return file_save_beside(kNamesFile, player_names, sizeof player_names, NameMatch::kAnyCase,
                            blank);
}

void sort_player_names() {
    int n = 0;
    for (const auto& name : player_names) n += !is_empty(name);
    if (n < 2) return;
    char temp[sizeof player_names[0]];
    for (int i = 0; i < n - 1; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (strncmp(player_names[i], player_names[j], sizeof temp) <= 0) continue;
            memcpy(temp, player_names[i], sizeof temp);
            memcpy(player_names[i], player_names[j], sizeof temp);
            memcpy(player_names[j], temp, sizeof temp);
        }
    }
}
