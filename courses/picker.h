// The course directory picker: choose, name, rename, sort and save courses.
#pragma once
#include "records/course.h"

// The picker opens where it was last left.
struct PickerState {
    int start = 0;  // first slot shown
    int end = 20;   // one past the last slot shown
    int slot = 0;   // highlighted slot
};
extern PickerState picker;

// The highlighted slot when the picker ended (loading its course on Enter), kNoCourse after Esc.
int pick_course();
void draw_picker_header();
// Draws the slots from top to one before end, the page's first slot being top.
void draw_course_list(int top, int end);
void draw_course_slot(int top, int slot, bool highlighted);
