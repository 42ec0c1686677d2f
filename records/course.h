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

// The loaded course: read and written in "places.rnd" by records/course, which alone changes
// it; see "Who writes what" in docs/ARCHITECTURE.md.
struct LoadedCourse {
    CourseRecord record{};       // the loaded course record
    int32_t number = kNoCourse;  // its record number; kNoCourse (or more) means none is loaded
    // No course loaded, the blank record (tests).
    void reset();
};
// The loaded course as every screen reads it.
const LoadedCourse& loaded_course();
// The record number the next load_course_record reads (kNoCourse: none), the record unchanged.
void choose_course_record(int32_t number);
// Chooses the record of the directory's entry named `place` (15 bytes compared; the last equal
// entry wins), the record unchanged; no entry of that name chooses nothing.
void choose_course_named(const char* place);
// The loaded course becomes record `record` of number `number`, as if read (the import's course
// it scores a game with).
void put_loaded_course(int32_t number, const CourseRecord& record);
// The loaded record becomes `record`, its number unchanged (the card's edits, the picker's new
// name).
void change_course_record(const CourseRecord& record);

// What of the course data in memory is not in the files yet: noted by the screens that change
// it, cleared by the save that writes it (and the record also by the next load).
struct CourseChanges {
    bool record = false;     // the loaded record holds edits that are not in "places.rnd"
    bool directory = false;  // the course directory holds changes that are not in "co_names.seq"
};
// What a hang-up's rescue must write.
const CourseChanges& unsaved_course_changes();
// The screens note (true) or drop (false, a change declined) what they changed.
void note_course_record_changed(bool changed);
void note_course_directory_changed(bool changed);

void blank_course(CourseRecord& c);
// Reads the loaded course's record (by its number) from "places.rnd" (nothing when none is
// loaded), creating a missing file with 120 blank records. A file that is there but cannot be used
// is returned for the caller to report, and the loaded record is then the blank record.
FileResult load_course_record();
// Reads record `number` of "places.rnd" into out without loading it: the loaded course, what
// this copy last read of each record and what is unsaved stay as they are, and a missing file
// is not made. A missing file or a number out of range gives the blank record, and so do the
// bytes past the end of a short file; a file that is there but cannot be read is returned for
// the caller to report, out blank.
FileResult read_course_record(int32_t number, CourseRecord& out);
// Writes the loaded record over its place in "places.rnd" (nothing when none is loaded).
// The result's opened is false when the file would not open for writing.
FileResult save_course_record();
// The course card's save: writes the loaded record over its place in "places.rnd" and then the
// directory whole, as one change under one write lock. Both or neither: nothing is written when the
// record's file will not open for writing, and when the directory cannot be saved the record is put
// back as it was. The result names the file that failed (opened false when places.rnd would not
// open for writing or the write lock was not had).
FileResult save_course_and_names();
// Every write of a record in place first checks that the record on disk is what this copy
// last read or wrote there (a record never read counts as changed): if not, nothing is
// written and the result is kChangedSinceRead. True when the loaded record is so now.
bool course_record_unchanged();
// Forgets what every record held when it was read (tests between runs).
void forget_course_stamps();
// For a hang-up's rescue, a new file beside the original (file_save_beside, never over a
// file): "places.rnd" with the loaded record in its place, as "places.rnd.save".
// The result names the file written.
FileResult save_course_record_beside();
