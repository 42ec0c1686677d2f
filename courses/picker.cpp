// The course directory picker: a page of 20 directory slots to choose a course from, name a
// new one or rename one (opening its card), sort the directory and save it.
#include "courses/picker.h"

#include <cstdio>
#include <cstring>

#include "conio/conio.h"
#include "courses/card.h"
#include "records/course.h"
#include "ui/folder_guard.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

PickerState picker;

namespace {

constexpr int kPage = 20;
constexpr int kFirstRow = 3;
constexpr int kListColumn = 33;
constexpr int kEscResult = 121;

// One call of the picker.
struct PickerRun {
    int save = 0;  // a name was accepted in this call
    bool esc = false;
};

// Slot numbers past the directory count as blank, so the paging rules need no bounds.
bool blank_slot(int i) {
    return i >= kCourses || c_name[i][0] == ' ';
}

void redraw() {
    WriteList(picker.start, picker.end);
    HighCourse(picker.start, picker.mark, 1);
}

void choose() {
    if (blank_slot(picker.mark)) return;
    place_ptr = c_numb[picker.mark];
    FileResult loaded = load_rec();
    if (!loaded.ok()) ReportReadError(loaded);
}

void home() {
    picker.start = 0;
    picker.mark = 0;
    picker.end = kPage;
    redraw();
}

void up() {
    if (picker.mark == 0) return ErrorSound();
    HighCourse(picker.start, picker.mark, 0);
    --picker.mark;
    if (picker.mark < picker.start) {
        --picker.start;
        --picker.end;
        WriteList(picker.start, picker.end);
    }
    HighCourse(picker.start, picker.mark, 1);
}

void down() {
    const int m = picker.mark;
    if (m == kCourses - 1 || (blank_slot(m) && blank_slot(m + 1))) return ErrorSound();
    HighCourse(picker.start, picker.mark, 0);
    ++picker.mark;
    if (picker.mark == picker.end) {
        ++picker.start;
        ++picker.end;
        WriteList(picker.start, picker.end);
    }
    HighCourse(picker.start, picker.mark, 1);
}

void page_up() {
    if (picker.start == 0) return ErrorSound();
    picker.start -= kPage;
    picker.end -= kPage;
    picker.mark -= kPage;
    if (picker.start < 0) {
        picker.start = 0;
        picker.end = kPage;
    }
    if (picker.mark < 0) picker.mark = 0;
    redraw();
}

// Only a page whose 20 slots all hold names is paged to.
void page_down() {
    if (blank_slot(picker.end + 19) && blank_slot(picker.end + 20)) return ErrorSound();
    picker.start += kPage;
    picker.end += kPage;
    if (picker.end >= kCourses) {
        picker.end = kCourses;
        picker.start = kCourses - kPage;
    }
    picker.mark = picker.start;
    redraw();
}

void to_end() {
    for (int i = 0; i < kCourses; ++i) {
        if (!blank_slot(i)) continue;
        picker.end = i + 1;
        picker.start = picker.end - kPage;
        picker.mark = i;
        if (picker.start < 0) {
            picker.start = 0;
            picker.end = kPage;
        }
        break;
    }
    redraw();
}

void rewrite_screen() {
    ClearVell();
    CourseMenu();
    redraw();
}

// The directory may change: the folder is this copy's and the directory as it was read. One
// that another copy changed meanwhile is read again at the user's key; none of this
// picker's changes is lost then, since each passed this check.
bool directory_may_change() {
    if (!may_write_folder()) return false;
    if (unchanged_since_read(kCourseDirectoryFile, reload_co_names)) return true;
    rewrite_screen();
    return false;
}

// Names the marked slot and opens the card of its course. A new course's record number is
// its slot number; an existing one keeps its record under the new name.
void edit_name(PickerRun& run) {
    const int m = picker.mark;
    char input[sizeof c_name[0]];
    gotoxy(kListColumn, m - picker.start + kFirstRow);
    key = kNoKey;
    memcpy(input, c_name[m], sizeof input);
    InPutString(kFieldText, input);
    if (input[0] == 27 || input[0] == ' ') return redraw();
    key = kNoKey;
    if (blank_slot(m)) c_numb[m] = m;
    place_ptr = c_numb[m];
    memcpy(c_name[m], input, sizeof input);
    course_changes.directory = true;
    FileResult loaded = load_rec();
    if (!loaded.ok()) ReportReadError(loaded);
    memcpy(corse.cname, c_name[m], sizeof corse.cname);
    run.save = 1;
    adjust_c();
    rewrite_screen();
}

void act(PickerRun& run) {
    switch (key) {
        case kEnter: choose(); break;
        case kEsc:
            key = kEnter;
            run.esc = true;
            break;
        case kAltE:
            if (directory_may_change()) edit_name(run);
            break;
        case kAltA: {
            if (!directory_may_change()) break;
            ClearVell();
            FileResult saved = save_co_names();
            if (!saved.ok()) ReportSaveError(saved);
            CourseMenu();
            redraw();
            break;
        }
        case kAltS:
            if (!directory_may_change()) break;
            ClearVell();
            sort_c_names();
            course_changes.directory = true;
            CourseMenu();
            redraw();
            break;
        case kHome: home(); break;
        case kUp: up(); break;
        case kPgUp: page_up(); break;
        case kEnd: to_end(); break;
        case kDown: down(); break;
        case kPgDn: page_down(); break;
        default: break;
    }
}

}  // namespace

int find_load() {
    PickerRun run;
    key = 'A';
    ClearVell();
    MakeCursor(0);
    CourseMenu();
    redraw();
    while (key != kEnter) {
        IsKeyHit();
        act(run);
    }
    // Only a capital Y saves: this answer is read as a plain key, not through GetYesNo.
    if (run.save == 1) {
        draw_save();
        if (IsKeyHit() == 'Y') {
            FileResult saved = save_co_names();
            if (!saved.ok()) ReportSaveError(saved);
        } else {
            course_changes.directory = false;  // declined: no change to rescue
        }
    }
    ClearVell();
    return run.esc ? kEscResult : picker.mark;
}

void CourseMenu() {
    Write(1, 1, 113, " Arrows to select  Edit  Sort  sAve  Esc-Exit  Enter-Use Course");
    clreol();
    Write(20, 1, 116, "E");
    Write(26, 1, 116, "S");
    Write(33, 1, 116, "A");
    Write(38, 1, 116, "Esc");
    Write(48, 1, 116, "Enter");
    Write(1, 2, 8, "Course Names:");
}

void WriteList(int top, int bot) {
    for (int i = top; i < bot; ++i) HighCourse(top, i, 0);
}

// A name that ends early is drawn padded to its 14 cells, so no part of the name shown
// there before stays behind when the list scrolls.
void HighCourse(int top, int mark, int onoff) {
    char name[sizeof c_name[0]];
    snprintf(name, sizeof name, "%-14.14s", c_name[mark]);
    Write(kListColumn, mark - top + kFirstRow, onoff == 1 ? 113 : 14, name);
}
