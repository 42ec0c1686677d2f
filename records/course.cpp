// Course records in "places.rnd", updated one record at a time in place, and the course
// directory in "co_names.seq", saved whole.
#include "records/course.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/folder_lock.h"

co corse;
int32_t place_ptr = kCourses;
char c_name[kCourses][15];
int32_t c_numb[kCourses];
CourseChanges course_changes;

namespace {

constexpr const char* kPlacesFile = kCourseRecordsFile;
constexpr const char* kNamesFile = kCourseDirectoryFile;

// The image of a new "places.rnd"; kept out of the stack because of its size.
struct NewPlaces {
    co records[kCourses];
};
NewPlaces new_places;

bool in_range(int32_t record) {
    return record >= 0 && record < kCourses;
}

// Creates a missing "places.rnd" with 120 blank records, whole or not at all. One that
// exists but does not open is left alone, and a copy that may not write the folder
// creates nothing (the file layer refuses its save).
void create_places() {
    blank_course(corse);
    char actual[kMaxFileName];
    struct stat st;
    if (!resolve_name(kPlacesFile, actual, sizeof actual) || lstat(actual, &st) == 0) return;
    for (co& c : new_places.records) c = corse;
    file_save(kPlacesFile, new_places.records, sizeof new_places.records);
}

// Reads or writes record place_ptr at its offset, all of it or nothing.
bool transfer_record(int fd, bool write) {
    off_t at = static_cast<off_t>(place_ptr) * static_cast<off_t>(sizeof(co));
    char* p = reinterpret_cast<char*>(&corse);
    size_t done = 0;
    while (done < sizeof corse) {
        ssize_t n = write ? pwrite(fd, p + done, sizeof corse - done, at + done)
                          : pread(fd, p + done, sizeof corse - done, at + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done == sizeof corse;
}

// Record place_ptr of the open course file as it was before a change, to put back: the bytes
// of it that the file held (a short file holds part of it, or none) and the file's size.
struct OldRecord {
    co record;
    size_t bytes = 0;
    off_t size = -1;
};

off_t record_offset() {
    return static_cast<off_t>(place_ptr) * static_cast<off_t>(sizeof(co));
}

OldRecord keep_old_record(int fd) {
    OldRecord old;
    struct stat st;
    if (fstat(fd, &st) == 0) old.size = st.st_size;
    char* p = reinterpret_cast<char*>(&old.record);
    while (old.bytes < sizeof old.record) {
        ssize_t n = pread(fd, p + old.bytes, sizeof old.record - old.bytes,
                          record_offset() + static_cast<off_t>(old.bytes));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        old.bytes += static_cast<size_t>(n);
    }
    return old;
}

// Puts the record back as it was, and a file that was shorter back to its old size.
void put_back(int fd, const OldRecord& old) {
    const char* p = reinterpret_cast<const char*>(&old.record);
    for (size_t done = 0; done < old.bytes;) {
        ssize_t n = pwrite(fd, p + done, old.bytes - done, record_offset() + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (old.size >= 0 && ftruncate(fd, old.size) != 0) {
        // Nothing more can be done: the caller reports the failed save.
    }
    fsync(fd);
}

}  // namespace

void blank_course(co& c) {
    memset(&c, 0, sizeof c);
    memset(c.cname, ' ', sizeof c.cname - 1);
    c.low = 250;
}

FileResult load_rec() {
    // Only read here: a read-only file gives its courses like any other.
    int error = 0;
    int fd = file_open(kPlacesFile, O_RDONLY, &error);
    if (fd < 0 && error == ENOENT) {
        create_places();
        fd = file_open(kPlacesFile, O_RDONLY, &error);
        // A copy that may not create the file reads every course as blank.
        if (fd < 0 && error == ENOENT) return file_result(kPlacesFile, 0);
    }
    if (fd < 0) {
        // No course is read from it: better blank than the last course's pars.
        blank_course(corse);
        return file_result(kPlacesFile, error, false);
    }
    // A short read leaves the bytes that were not read as they were.
    if (in_range(place_ptr)) transfer_record(fd, false);
    close(fd);
    course_changes.record = false;
    return file_result(kPlacesFile, 0);
}

FileResult save_rec() {
    if (!in_range(place_ptr)) return file_result(kPlacesFile, 0);
    FolderWrite writing;
    if (!writing.ok()) return file_result(kPlacesFile, writing.error(), false);
    // Written in place, so never through a link: that would write outside the folder.
    int error = 0;
    int fd = file_open(kPlacesFile, O_RDWR, &error);
    if (fd < 0) return file_result(kPlacesFile, error, false);
    bool ok = transfer_record(fd, true);
    int why = ok ? 0 : (errno ? errno : EIO);
    if (close(fd) != 0 && ok) why = errno;
    if (why == 0) course_changes.record = false;
    return file_result(kPlacesFile, why);
}

FileResult save_course_and_names() {
    FolderWrite writing;
    if (!writing.ok()) return file_result(kPlacesFile, writing.error(), false);
    if (!in_range(place_ptr)) return save_co_names();
    int error = 0;
    int fd = file_open(kPlacesFile, O_RDWR, &error);
    if (fd < 0) return file_result(kPlacesFile, error, false);
    OldRecord old = keep_old_record(fd);
    // The record reaches the disk before the directory is saved, so that a directory saved
    // never names a record that was not.
    bool ok = transfer_record(fd, true) && fsync(fd) == 0;
    FileResult result = ok ? save_co_names() : file_result(kPlacesFile, errno ? errno : EIO);
    if (!result.ok()) put_back(fd, old);
    close(fd);
    return result;
}

FileResult save_co_names() {
    unsigned char image[sizeof c_name + sizeof c_numb];
    memcpy(image, c_name, sizeof c_name);
    memcpy(image + sizeof c_name, c_numb, sizeof c_numb);
    FileResult saved = file_save(kNamesFile, image, sizeof image);
    if (saved.ok()) course_changes.directory = false;
    return saved;
}

FileResult save_co_names_beside() {
    unsigned char image[sizeof c_name + sizeof c_numb];
    memcpy(image, c_name, sizeof c_name);
    memcpy(image + sizeof c_name, c_numb, sizeof c_numb);
    return file_save_beside(kNamesFile, image, sizeof image);
}

FileResult save_rec_beside() {
    if (!in_range(place_ptr)) return file_result(kPlacesFile, 0);
    // The whole file, as the record's save in place would have left it.
    for (co& c : new_places.records) blank_course(c);
    FileRead read = file_read(kPlacesFile, new_places.records, sizeof new_places.records);
    if (read.state != FileState::kRead) return file_result(kPlacesFile, read.error, false);
    new_places.records[place_ptr] = corse;
    long bytes = read.bytes;
    long through = (place_ptr + 1) * long(sizeof(co));
    if (bytes < through) bytes = through;
    return file_save_beside(kPlacesFile, new_places.records, size_t(bytes));
}

void sort_c_names() {
    int n = 0;
    for (const auto& name : c_name) n += name[0] != ' ';
    for (int out = 0; out < n - 1; ++out) {
        for (int in = out + 1; in < n; ++in) {
            if (strncmp(c_name[out], c_name[in], sizeof c_name[0]) <= 0) continue;
            char hold[16];
            memcpy(hold, c_name[out], sizeof c_name[0]);
            memcpy(c_name[out], c_name[in], sizeof c_name[0]);
            memcpy(c_name[in], hold, sizeof c_name[0]);
            int32_t number = c_numb[out];
            c_numb[out] = c_numb[in];
            c_numb[in] = number;
        }
    }
}
