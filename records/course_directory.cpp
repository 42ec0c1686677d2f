// The course directory and its file "co_names.seq", read and saved whole.
#include "records/course_directory.h"

#include <cstring>

#include "records/course.h"

char course_names[kCourses][15];
int32_t course_numbers[kCourses];

CourseDirectoryImage course_directory_image() {
    CourseDirectoryImage image;
    memcpy(image.names, course_names, sizeof image.names);
    memcpy(image.numbers, course_numbers, sizeof image.numbers);
    return image;
}

void take_course_directory(const CourseDirectoryImage& image) {
    memcpy(course_names, image.names, sizeof course_names);
    memcpy(course_numbers, image.numbers, sizeof course_numbers);
}

void blank_course_names() {
    for (auto& name : course_names) {
        memset(name, ' ', sizeof name - 1);
        name[sizeof name - 1] = '\0';
    }
    for (auto& n : course_numbers) n = 0;
}

FileResult load_course_names() {
    CourseDirectoryImage image = course_directory_image();
    FileRead read = file_read(kCourseDirectoryFile, &image, sizeof image);
    if (read.state != FileState::kRead) return file_result(kCourseDirectoryFile, read.error);
    take_course_directory(image);
    return file_result(kCourseDirectoryFile, 0);
}

FileResult reload_course_names() {
    blank_course_names();
    FileResult read = load_course_names();
    // A damaged file may lack the zero that ends each name.
    for (auto& name : course_names) name[sizeof name - 1] = '\0';
    return read;
}

FileResult save_course_names() {
    CourseDirectoryImage image = course_directory_image();
    FileResult saved = file_save(kCourseDirectoryFile, &image, sizeof image);
    if (saved.ok()) course_changes.directory = false;
    return saved;
}

FileResult save_course_names_beside() {
    CourseDirectoryImage image = course_directory_image();
    // A missing directory reads as blank names and record numbers 0: nothing to rescue.
    CourseDirectoryImage blank;
    memset(&blank, 0, sizeof blank);
    for (auto& name : blank.names) memset(name, ' ', sizeof name - 1);
    return file_save_beside(kCourseDirectoryFile, &image, sizeof image, NameMatch::kAnyCase,
                            &blank);
}

void sort_course_names() {
    int n = 0;
    for (const auto& name : course_names) n += name[0] != ' ';
    for (int out = 0; out < n - 1; ++out) {
        for (int in = out + 1; in < n; ++in) {
            if (strncmp(course_names[out], course_names[in], sizeof course_names[0]) <= 0) continue;
            char hold[16];
            memcpy(hold, course_names[out], sizeof course_names[0]);
            memcpy(course_names[out], course_names[in], sizeof course_names[0]);
            memcpy(course_names[in], hold, sizeof course_names[0]);
            int32_t number = course_numbers[out];
            course_numbers[out] = course_numbers[in];
            course_numbers[in] = number;
        }
    }
}
