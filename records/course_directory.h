// The course directory: the names of the 120 courses and the record number of each in the
// course records' file, kept in "co_names.seq" as the 120 names of 15 bytes and then the 120
// numbers (little-endian), 2 280 bytes, the one byte image that every reader and writer of
// the file uses.
#pragma once
#include <cstdint>

#include "storage/files.h"

// Courses in the directory, and records in the course records' file.
inline constexpr int kCourses = 120;
// The directory's file.
inline constexpr const char kCourseDirectoryFile[] = "co_names.seq";

// The course directory in memory, the image of "co_names.seq": read, saved, blanked and
// changed by records/course_directory alone.
struct CourseDirectory {
    char names[kCourses][15];   // names, 14 characters + NUL; blank when the first is a space
    int32_t numbers[kCourses];  // the record number in "places.rnd" of each name
    // Every name blank, every number 0 (start-up and tests).
    void reset();
};
// The directory as every screen reads it.
const CourseDirectory& courses();
// Slot `slot` becomes the course `name` (14 characters blank-padded and a NUL) of record
// `number`; a slot out of the table changes nothing.
void set_course_entry(int slot, const char (&name)[15], int32_t number);

#pragma pack(push, 1)
// "co_names.seq" byte for byte.
struct CourseDirectoryImage {
    char names[kCourses][15];
    int32_t numbers[kCourses];
};
#pragma pack(pop)
static_assert(sizeof(CourseDirectoryImage) == 2280);

// The directory in memory as the file's image.
CourseDirectoryImage course_directory_image();
// Makes the image the directory in memory.
void take_course_directory(const CourseDirectoryImage& image);
// Blanks every name and sets every record number to 0.
void blank_course_names();
// Reads "co_names.seq" over the directory in memory: a short file leaves the rest of both
// tables as they were, and a file that is there but cannot be read leaves them all and is
// returned, for the caller to report.
FileResult load_course_names();
// Reads the directory again from "co_names.seq", blank where the file holds nothing.
FileResult reload_course_names();
// Saves the directory whole; returns what happened.
FileResult save_course_names();
// For a hang-up's rescue: the directory as a new file beside the original,
// "co_names.seq.save" (file_save_beside, never over a file); the result names it.
FileResult save_course_names_beside();
// Sorts the named slots by name, each record number with its name.
void sort_course_names();
