// Course records in "places.rnd", updated one record at a time in place.
#include "records/course.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "records/book_state.h"
#include "storage/files.h"
#include "storage/folder_lock.h"

LoadedCourse open_course;

void LoadedCourse::reset() {
    *this = LoadedCourse{};
}
CourseChanges course_changes;

const LoadedCourse& loaded_course() {
    return open_course;
}

void choose_course_record(int32_t number) {
    open_course.number = number;
}

void choose_course_named(const char* place) {
    for (int i = 0; i < kCourses; ++i)
        if (strncmp(course_directory.names[i], place, sizeof course_directory.names[i]) == 0)
            open_course.number = course_directory.numbers[i];
}

void put_loaded_course(int32_t number, const CourseRecord& record) {
    open_course.number = number;
    open_course.record = record;
}

void change_course_record(const CourseRecord& record) {
    open_course.record = record;
}

const CourseChanges& unsaved_course_changes() {
    return course_changes;
}

void note_course_record_changed(bool changed) {
    course_changes.record = changed;
}

void note_course_directory_changed(bool changed) {
    course_changes.directory = changed;
}

namespace {

constexpr const char* kPlacesFile = kCourseRecordsFile;

// The image of a new "places.rnd"; kept out of the stack because of its size.
struct NewPlaces {
    CourseRecord records[kCourses];
};
NewPlaces new_places;

bool in_range(int32_t record) {
    return record >= 0 && record < kCourses;
}

// Creates a missing "places.rnd" with 120 blank records, whole or not at all. One that
// exists but does not open is left alone, and a copy that may not write the folder
// creates nothing (the file layer refuses its save).
void create_places() {
    blank_course(open_course.record);
    if (name_taken(kPlacesFile)) return;
    for (CourseRecord& c : new_places.records) c = open_course.record;
    file_save(kPlacesFile, new_places.records, sizeof new_places.records);
}

long long record_offset() {
    return static_cast<long long>(open_course.number) *
           static_cast<long long>(sizeof(CourseRecord));
}

// Reads or writes record open_course.number at its offset, all of it or nothing.
bool transfer_record(int fd, bool write) {
    if (write)
        return file_write_at(fd, record_offset(), &open_course.record, sizeof open_course.record);
    return file_read_at(fd, record_offset(), &open_course.record, sizeof open_course.record) ==
           sizeof open_course.record;
}

// Record open_course.number of the open course file as it was before a change, to put back: the
// bytes of it that the file held (a short file holds part of it, or none) and the file's size.
struct OldRecord {
    CourseRecord record;
    size_t bytes = 0;
    long long size = -1;
};

OldRecord keep_old_record(int fd) {
    OldRecord old;
    old.size = file_size(fd);
    old.bytes = file_read_at(fd, record_offset(), &old.record, sizeof old.record);
    return old;
}

// True when the file holds record open_course.number whole, and as it is now: a save then
// writes nothing, so the file's time stays.
bool holds_record(const OldRecord& old) {
    return old.bytes == sizeof old.record &&
           memcmp(&old.record, &open_course.record, sizeof old.record) == 0;
}

// Puts the record back as it was, and a file that was shorter back to its old size.
void put_back(int fd, const OldRecord& old) {
    file_write_at(fd, record_offset(), &old.record, old.bytes);
    if (old.size >= 0 && !file_truncate(fd, old.size)) {
        // Nothing more can be done: the caller reports the failed save.
    }
    file_sync(fd);
}

// What each record of "places.rnd" held when this copy last read or wrote it, so that no
// write in place replaces a record someone else changed meanwhile (the whole file may change
// elsewhere: only the record written counts).
struct RecordStamps {
    bool known[kCourses] = {};    // this run read or wrote the record
    size_t bytes[kCourses] = {};  // how many of its bytes the file held (a short file fewer)
    uint64_t sum[kCourses] = {};  // FNV-1a of those bytes
};
RecordStamps record_stamps;

uint64_t record_sum(const void* bytes, size_t n) {
    uint64_t sum = 14695981039346656037ull;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < n; ++i) sum = (sum ^ p[i]) * 1099511628211ull;
    return sum;
}

void stamp_record(const void* bytes, size_t n) {
    if (!in_range(open_course.number)) return;
    record_stamps.known[open_course.number] = true;
    record_stamps.bytes[open_course.number] = n;
    record_stamps.sum[open_course.number] = record_sum(bytes, n);
}

// True when record open_course.number of the file, as old holds it, is what this copy last read or
// wrote there.
bool record_unchanged(const OldRecord& old) {
    return record_stamps.known[open_course.number] &&
           record_stamps.bytes[open_course.number] == old.bytes &&
           record_stamps.sum[open_course.number] == record_sum(&old.record, old.bytes);
}

}  // namespace

void forget_course_stamps() {
    record_stamps = RecordStamps{};
}

bool course_record_unchanged() {
    if (!in_range(open_course.number)) return true;
    int error = 0;
    int fd = file_open(kPlacesFile, O_RDONLY, &error);
    // Missing is nothing to lose; a file that will not open is the save's to report.
    if (fd < 0) return true;
    bool same = record_unchanged(keep_old_record(fd));
    file_close(fd);
    return same;
}

void blank_course(CourseRecord& c) {
    memset(&c, 0, sizeof c);
    memset(c.name, ' ', sizeof c.name - 1);
    c.low = 250;
}

FileResult load_course_record() {
    // Only read here: a read-only file gives its courses like any other.
    int error = 0;
    int fd = file_open(kPlacesFile, O_RDONLY, &error);
    if (fd < 0 && error == ENOENT) {
        create_places();
        fd = file_open(kPlacesFile, O_RDONLY, &error);
        // A copy that may not create the file reads every course as blank.
        if (fd < 0 && error == ENOENT) {
            stamp_record(nullptr, 0);
            return file_result(kPlacesFile, 0);
        }
    }
    if (fd < 0) {
        // No course is read from it: better blank than the last course's pars.
        blank_course(open_course.record);
        return file_result(kPlacesFile, error, false);
    }
    // A short read leaves the bytes that were not read as they were.
    if (in_range(open_course.number)) {
        OldRecord read = keep_old_record(fd);
        stamp_record(&read.record, read.bytes);
        transfer_record(fd, false);
    }
    file_close(fd);
    course_changes.record = false;
    return file_result(kPlacesFile, 0);
}

FileResult read_course_record(int32_t number, CourseRecord& out) {
    blank_course(out);
    if (!in_range(number)) return file_result(kPlacesFile, 0);
    int error = 0;
    int fd = file_open(kPlacesFile, O_RDONLY, &error);
    if (fd < 0 && error == ENOENT) return file_result(kPlacesFile, 0);
    if (fd < 0) return file_result(kPlacesFile, error, false);
    file_read_at(fd, static_cast<long long>(number) * static_cast<long long>(sizeof out), &out,
                 sizeof out);
    file_close(fd);
    return file_result(kPlacesFile, 0);
}

FileResult save_course_record() {
    if (!in_range(open_course.number)) return file_result(kPlacesFile, 0);
    FolderWrite writing;
    if (!writing.ok()) return file_result(kPlacesFile, writing.error(), false);
    // Written in place, so never through a link: that would write outside the folder.
    int error = 0;
    int fd = file_open(kPlacesFile, O_RDWR, &error);
    if (fd < 0) return file_result(kPlacesFile, error, false);
    OldRecord old = keep_old_record(fd);
    if (!record_unchanged(old) && !holds_record(old)) {
        file_close(fd);
        return file_result(kPlacesFile, kChangedSinceRead, false);
    }
    bool ok = holds_record(old) || transfer_record(fd, true);
    int why = ok ? 0 : (errno ? errno : EIO);
    int closed = file_close(fd);
    if (closed != 0 && ok) why = closed;
    if (ok) stamp_record(&open_course.record, sizeof open_course.record);
    if (why == 0) course_changes.record = false;
    return file_result(kPlacesFile, why);
}

FileResult save_course_and_names() {
    FolderWrite writing;
    if (!writing.ok()) return file_result(kPlacesFile, writing.error(), false);
    if (!in_range(open_course.number)) return save_course_names();
    int error = 0;
    int fd = file_open(kPlacesFile, O_RDWR, &error);
    if (fd < 0) return file_result(kPlacesFile, error, false);
    OldRecord old = keep_old_record(fd);
    if (!record_unchanged(old) && !holds_record(old)) {
        file_close(fd);
        return file_result(kPlacesFile, kChangedSinceRead, false);
    }
    // The record reaches the disk before the directory is saved, so that a directory saved
    // never names a record that was not.
    bool ok = holds_record(old) || (transfer_record(fd, true) && file_sync(fd));
    FileResult result = ok ? save_course_names() : file_result(kPlacesFile, errno ? errno : EIO);
    if (!result.ok()) put_back(fd, old);
    file_close(fd);
    if (result.ok()) {
        stamp_record(&open_course.record, sizeof open_course.record);
        course_changes.record = false;
    }
    return result;
}

FileResult save_course_record_beside() {
    if (!in_range(open_course.number)) return file_result(kPlacesFile, 0);
    // The whole file, as the record's save in place would have left it.
    for (CourseRecord& c : new_places.records) blank_course(c);
    FileRead read = file_read(kPlacesFile, new_places.records, sizeof new_places.records);
    if (read.state != FileState::kRead) return file_result(kPlacesFile, read.error, false);
    new_places.records[open_course.number] = open_course.record;
    long bytes = read.bytes;
    long through = (open_course.number + 1) * long(sizeof(CourseRecord));
    if (bytes < through) bytes = through;
    return file_save_beside(kPlacesFile, new_places.records, size_t(bytes));
}
