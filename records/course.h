// Course records: the record layout and "places.rnd" of 120 records, updated one record at a
// time; and the course directory (records/course_directory.h), which names them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/course_directory.h"
#include "storage/files.h"

// No course: the record number when none is loaded, and the picker's answer after Esc. Every
// slot and record number is below it.
inline constexpr int kNoCourse = kCourses;
// The course records' file.
inline constexpr const char kCourseRecordsFile[] = "places.rnd";

#pragma pack(push, 1)
// One course record, 489 bytes, little-endian, the same image in memory and on disk.
struct CourseRecord {
    char name[15];      // name, 14 characters blank-padded + NUL
    int16_t total_par;  // total par, the sum of par[1..18]
    int16_t low;        // 250 in a new record; carried unchanged
    int16_t high;       // 0 in a new record; carried unchanged
    float ratings[3];   // pro, men's, women's or intermediate rating
    int16_t yards[19];  // per hole, index 1..18
    int16_t par[19];
    int16_t handicap_rank[19];   // handicap rank per hole
    int16_t score_types[9][19];  // zero in a new record; carried unchanged
};
#pragma pack(pop)
static_assert(sizeof(CourseRecord) == 489);
static_assert(offsetof(CourseRecord, total_par) == 15 && offsetof(CourseRecord, low) == 17 &&
              offsetof(CourseRecord, high) == 19);
static_assert(offsetof(CourseRecord, ratings) == 21 && offsetof(CourseRecord, yards) == 33 &&
              offsetof(CourseRecord, par) == 71);
static_assert(offsetof(CourseRecord, handicap_rank) == 109 &&
              offsetof(CourseRecord, score_types) == 147);

// The loaded course: read and written in "places.rnd" by records/course; see "Who writes what"
// in docs/ARCHITECTURE.md.
struct LoadedCourse {
    CourseRecord record{};       // the loaded course record
    int32_t number = kNoCourse;  // its record number; kNoCourse (or more) means none is loaded
    // No course loaded, the blank record (tests).
    void reset();
};
extern LoadedCourse open_course;

// What of the course data in memory is not in the files yet: set by the screens that change
// it, cleared by the save that writes it (and the record also by the next load).
struct CourseChanges {
    bool record = false;     // open_course.record holds edits that are not in "places.rnd"
    bool directory = false;  // course_directory.names / course_directory.numbers hold changes that
                             // are not in "co_names.seq"
};
extern CourseChanges course_changes;

void blank_course(CourseRecord& c);
// Reads record open_course.number of "places.rnd" into open_course.record (nothing when none is
// loaded), creating a missing file with 120 blank records. A file that is there but cannot be used
// is returned for the caller to report, and open_course.record is then the blank record.
FileResult load_course_record();
// Writes open_course.record over record open_course.number in place (nothing when none is loaded).
// The result's opened is false when the file would not open for writing.
FileResult save_course_record();
// The course card's save: writes open_course.record over record open_course.number and then the
// directory whole, as one change under one write lock. Both or neither: nothing is written when the
// record's file will not open for writing, and when the directory cannot be saved the record is put
// back as it was. The result names the file that failed (opened false when places.rnd would not
// open for writing or the write lock was not had).
FileResult save_course_and_names();
// Every write of a record in place first checks that the record on disk is what this copy
// last read or wrote there (a record never read counts as changed): if not, nothing is
// written and the result is kChangedSinceRead. True when record open_course.number is so now.
bool course_record_unchanged();
// Forgets what every record held when it was read (tests between runs).
void forget_course_stamps();
// For a hang-up's rescue, a new file beside the original (file_save_beside, never over a
// file): "places.rnd" with open_course.record in record open_course.number as "places.rnd.save".
// The result names the file written.
FileResult save_course_record_beside();
