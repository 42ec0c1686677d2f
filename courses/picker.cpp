// The course directory picker: a page of 20 directory slots to choose a course from, name a
// new one or rename one (opening its card), sort the directory and save it.
#include "courses/picker.h"

#include <cstdio>
#include <cstring>

#include "conio/conio.h"
#include "courses/card.h"
#include "records/course.h"
#include "records/field_rules.h"
#include "ui/folder_guard.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

PickerState picker;

namespace {

// Where the picker stands: the heading, and the column of names under it.
constexpr int kHeadingRow = 2;
constexpr int kFirstRow = 3;  // the row of a page's first slot
constexpr int kListColumn = 33;

// One call of the picker.
struct PickerRun {
    bool save = false;  // a name was accepted in this call
    bool esc = false;
};

// Slot numbers past the directory count as blank, so the paging rules need no bounds.
bool blank_slot(int i) {
    return i >= kCourses || courses().names[i][0] == ' ';
}

// The screen row of a slot on the page whose first slot is top.
int slot_row(int top, int slot) {
    return slot - top + kFirstRow;
}

void redraw() {
    draw_course_list(picker.start);
    draw_course_slot(picker.start, picker.slot, true);
}

void choose() {
    if (blank_slot(picker.slot)) return;
    choose_course_record(courses().numbers[picker.slot]);
    FileResult loaded = load_course_record();
    if (!loaded.ok()) report_read_error(loaded);
}

void home() {
    picker.start = 0;
    picker.slot = 0;
    redraw();
}

void up() {
    if (picker.slot == 0) return error_tone();
    draw_course_slot(picker.start, picker.slot, false);
    --picker.slot;
    if (picker.slot < picker.start) {
        --picker.start;
        draw_course_list(picker.start);
    }
    draw_course_slot(picker.start, picker.slot, true);
}

void down() {
    const int m = picker.slot;
    if (m == kCourses - 1 || (blank_slot(m) && blank_slot(m + 1))) return error_tone();
    draw_course_slot(picker.start, picker.slot, false);
    ++picker.slot;
    if (picker.slot == picker.end()) {
        ++picker.start;
        draw_course_list(picker.start);
    }
    draw_course_slot(picker.start, picker.slot, true);
}

void page_up() {
    if (picker.start == 0) return error_tone();
    picker.start -= kPickerPage;
    picker.slot -= kPickerPage;
    if (picker.start < 0) picker.start = 0;
    if (picker.slot < 0) picker.slot = 0;
    redraw();
}

// Only a page whose 20 slots all hold names is paged to.
void page_down() {
    const int next_end = picker.end() + kPickerPage;
    if (blank_slot(next_end - 1) && blank_slot(next_end)) return error_tone();
    picker.start += kPickerPage;
    if (picker.end() >= kCourses) picker.start = kCourses - kPickerPage;
    picker.slot = picker.start;
    redraw();
}

void to_end() {
    for (int i = 0; i < kCourses; ++i) {
        if (!blank_slot(i)) continue;
        picker.start = i + 1 - kPickerPage;
        picker.slot = i;
        if (picker.start < 0) picker.start = 0;
        break;
    }
    redraw();
}

void rewrite_screen() {
    wipe_screen();
    draw_picker_header();
    redraw();
}

// The directory as another copy left it, read again and shown; none of this picker's changes
// is lost then, since each passed the check.
FileResult read_directory_again() {
    FileResult read = reload_course_names();
    rewrite_screen();
    return read;
}
// What a change of the directory writes: the directory, read again when another copy changed it.
constexpr GuardedFile kGuardedDirectory{kCourseDirectoryFile, read_directory_again};

// Names the marked slot and opens the card of its course. A new course's record number is
// its slot number; an existing one keeps its record under the new name.
void edit_name(PickerRun& run) {
    const int m = picker.slot;
    char input[sizeof courses().names[0]];
    gotoxy(kListColumn, slot_row(picker.start, m));
    forget_key();
    memcpy(input, courses().names[m], sizeof input);
    const EditEnd end = edit_field(kFieldText, input);
    // A name the directory may not hold (one that begins with a blank) changes nothing.
    std::string_view typed(input, strnlen(input, sizeof input));
    while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
    if (end == EditEnd::kAbandoned || course_name_refusal(typed) != Refusal::kNone) return redraw();
    forget_key();
    const int32_t record = blank_slot(m) ? m : courses().numbers[m];
    set_course_entry(m, input, record);
    choose_course_record(record);
    note_course_directory_changed(true);
    FileResult loaded = load_course_record();
    if (!loaded.ok()) report_read_error(loaded);
    CourseRecord named = loaded_course().record;
    memcpy(named.name, courses().names[m], sizeof named.name);
    change_course_record(named);
    run.save = true;
    course_card();
    rewrite_screen();
}

void act(PickerRun& run) {
    switch (last_key()) {
        case kEnter: choose(); break;
        case kEsc:
            pass_key_on(kEnter);
            run.esc = true;
            break;
        case kAltE:
            if (may_change(kGuardedDirectory)) edit_name(run);
            break;
        case kAltA: {
            if (!may_change(kGuardedDirectory)) break;
            wipe_screen();
            FileResult saved = save_course_names();
            if (!saved.ok()) report_save_error(saved);
            draw_picker_header();
            redraw();
            break;
        }
        case kAltS:
            if (!may_change(kGuardedDirectory)) break;
            wipe_screen();
            sort_course_names();
            note_course_directory_changed(true);
            draw_picker_header();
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

int pick_course() {
    PickerRun run;
    pass_key_on('A');
    wipe_screen();
    set_cursor(0);
    draw_picker_header();
    redraw();
    while (last_key() != kEnter) {
        next_key();
        act(run);
    }
    // Only a capital Y saves: this answer is read as a plain key, not through ask_yes_no.
    if (run.save) {
        draw_save();
        if (next_key() == 'Y') {
            FileResult saved = save_course_names();
            if (!saved.ok()) report_save_error(saved);
        } else {
            note_course_directory_changed(false);  // declined: no change to rescue
        }
    }
    wipe_screen();
    return run.esc ? kNoCourse : picker.slot;
}

void draw_picker_header() {
    draw_command_bar(
        kCommandBar,
        {{1, " Arrows to select  ~E~dit  ~S~ort  s~A~ve  ~Esc~-Exit  ~Enter~-Use Course"}});
    write_at(1, kHeadingRow, kListHeading, "Course Names:");
}

void draw_course_list(int top) {
    for (int i = top; i < top + kPickerPage; ++i) draw_course_slot(top, i, false);
}

// A name that ends early is drawn padded to its 14 cells, so no part of the name shown
// there before stays behind when the list scrolls.
void draw_course_slot(int top, int slot, bool highlighted) {
    char name[sizeof courses().names[0]];
    snprintf(name, sizeof name, "%-14.14s", courses().names[slot]);
    write_at(kListColumn, slot_row(top, slot), highlighted ? kHighlight : kText, name);
}
