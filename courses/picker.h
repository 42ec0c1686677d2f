// The course directory picker: choose, name, rename, sort and save courses.
#pragma once
#include "records/course.h"

// Directory slots on a page of the picker.
inline constexpr int kPickerPage = 20;

// The picker opens where it was last left.
struct PickerState {
    int start = 0;  // first slot shown
    int slot = 0;   // highlighted slot
    // One past the last slot shown.
    int end() const { return start + kPickerPage; }
};
extern PickerState picker;

// The highlighted slot when the picker ended (loading its course on Enter), kNoCourse after Esc.
int pick_course();
void draw_picker_header();
// Draws the page of slots whose first slot is top.
void draw_course_list(int top);
void draw_course_slot(int top, int slot, bool highlighted);
