// The course directory and its file "co_names.seq", read and saved whole.
#include "records/course_directory.h"

#include <cstring>

#include "records/book_state.h"
#include "records/course.h"

// Keeps the table of course names and record numbers in memory and moves it to and from disk as
// one packed image. Loads and saves go through a local image, so file calls never touch the shared
// table directly. Edits and sorting change memory only and leave the unsaved flag alone: the
// caller notes the change, and a successful save clears it.
CourseDirectory course_directory;

const CourseDirectory& courses() {
    return course_directory;
}

void set_course_entry(int slot, const char (&name)[15], int32_t number) {
    if (slot < 0 || slot >= kCourses) return;
    memcpy(course_directory.names[slot], name, sizeof name);
    course_directory.numbers[slot] = number;
}

CourseDirectoryImage course_directory_image() {
    CourseDirectoryImage image;
    memcpy(image.names, course_directory.names, sizeof image.names);
    memcpy(image.numbers, course_directory.numbers, sizeof image.numbers);
    return image;
}

void take_course_directory(const CourseDirectoryImage& image) {
    memcpy(course_directory.names, image.names, sizeof course_directory.names);
    memcpy(course_directory.numbers, image.numbers, sizeof course_directory.numbers);
}

void CourseDirectory::reset() {
    for (auto& name : names) {
        memset(name, ' ', sizeof name - 1);
        name[sizeof name - 1] = '\0';
    }
    for (auto& n : numbers) n = 0;
}

void blank_course_names() {
    course_directory.reset();
}

FileResult load_course_names() {
    // The image starts as a copy of memory, so bytes a short file lacks keep their present values:
    // a file of 1800 bytes replaces all 120 names and no number.
    CourseDirectoryImage image = course_directory_image();
    FileRead read = file_read(kCourseDirectoryFile, &image, sizeof image);
    if (read.state != FileState::kRead) return file_result(kCourseDirectoryFile, read.error);
    take_course_directory(image);
    return file_result(kCourseDirectoryFile, 0);
}

FileResult reload_course_names() {
    // Blanking first means a missing or short file leaves blanks here, not entries from the
    // earlier table.
    blank_course_names();
    FileResult read = load_course_names();
    // A damaged file may lack the zero that ends each name.
    for (auto& name : course_directory.names) name[sizeof name - 1] = '\0';
    return read;
}

FileResult save_course_names() {
    CourseDirectoryImage image = course_directory_image();
    FileResult saved = file_save(kCourseDirectoryFile, &image, sizeof image);
    // After a failed save the flag stays set, so a hang-up's rescue still knows there is something
    // to write.
    if (saved.ok()) course_changes.directory = false;
    return saved;
}

FileResult save_course_names_beside() {
    CourseDirectoryImage image = course_directory_image();
    // A missing directory reads as blank names and record numbers 0: nothing to rescue.
    CourseDirectoryImage blank;
    // Zeroes the numbers and each name's final NUL; the loop then puts spaces in the first 14
    // bytes only.
    memset(&blank, 0, sizeof blank);
    for (auto& name : blank.names) memset(name, ' ', sizeof name - 1);
    return file_save_beside(kCourseDirectoryFile, &image, sizeof image, NameMatch::kAnyCase,
                            &blank);
}

void sort_course_names() {
    int n = 0;
    // The count also serves as the end of the range to sort, so named slots must fill the front of
    // the table with no blank between them.
    for (const auto& name : course_directory.names) n += name[0] != ' ';
    for (int out = 0; out < n - 1; ++out) {
        for (int in = out + 1; in < n; ++in) {
            if (strncmp(course_directory.names[out], course_directory.names[in],
                        sizeof course_directory.names[0]) <= 0)
                continue;
            char hold[16];
            memcpy(hold, course_directory.names[out], sizeof course_directory.names[0]);
            memcpy(course_directory.names[out], course_directory.names[in],
                   sizeof course_directory.names[0]);
            memcpy(course_directory.names[in], hold, sizeof course_directory.names[0]);
            // The number moves with its name, or the name would open another course's record.
            int32_t number = course_directory.numbers[out];
            course_directory.numbers[out] = course_directory.numbers[in];
            course_directory.numbers[in] = number;
        }
    }
}
