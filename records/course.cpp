// Course records in "places.rnd", updated one record at a time in place, and the course
// directory in "co_names.seq", saved whole.
#include "records/course.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "console/conio.h"
#include "console/files.h"
#include "normal/normal.h"

co corse;
int32_t place_ptr = kCourses;
char c_name[kCourses][15];
int32_t c_numb[kCourses];

namespace {

constexpr const char* kPlacesFile = "places.rnd";
constexpr const char* kNamesFile = "co_names.seq";

// The image of a new "places.rnd"; kept out of the stack because of its size.
struct NewPlaces {
    co records[kCourses];
};
NewPlaces new_places;

bool in_range(int32_t record) {
    return record >= 0 && record < kCourses;
}

// Creates a missing "places.rnd" with 120 blank records, whole or not at all. One that
// exists but does not open is left alone.
void create_places() {
    blank_course(corse);
    char actual[kMaxFileName];
    struct stat st;
    if (!resolve_name(kPlacesFile, actual, sizeof actual) || lstat(actual, &st) == 0) return;
    for (co& c : new_places.records) c = corse;
    file_save(kPlacesFile, new_places.records, sizeof new_places.records);
}

}  // namespace

void blank_course(co& c) {
    memset(&c, 0, sizeof c);
    memset(c.cname, ' ', sizeof c.cname - 1);
    c.low = 250;
}

void load_rec() {
    FILE* f = file_open(kPlacesFile, "r+b");
    if (f == nullptr) {
        create_places();
        f = file_open(kPlacesFile, "r+b");
        if (f == nullptr) return;
    }
    if (in_range(place_ptr) && fseek(f, static_cast<long>(place_ptr) * sizeof(co), SEEK_SET) == 0) {
        // Byte by byte, so a short read leaves the bytes that were not read as they were.
        fread(&corse, 1, sizeof corse, f);
    }
    fclose(f);
}

bool save_rec() {
    if (!in_range(place_ptr)) return true;
    FILE* f = file_open(kPlacesFile, "r+b");
    if (f == nullptr) {
        cprintf("Can't print");
        ReportSaveError(kPlacesFile);
        return false;
    }
    bool ok = fseek(f, static_cast<long>(place_ptr) * sizeof(co), SEEK_SET) == 0 &&
              fwrite(&corse, sizeof corse, 1, f) == 1;
    ok = fclose(f) == 0 && ok;
    if (!ok) ReportSaveError(kPlacesFile);
    return ok;
}

bool save_co_names() {
    unsigned char image[sizeof c_name + sizeof c_numb];
    memcpy(image, c_name, sizeof c_name);
    memcpy(image + sizeof c_name, c_numb, sizeof c_numb);
    if (file_save(kNamesFile, image, sizeof image)) return true;
    ReportSaveError(kNamesFile);
    return false;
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
