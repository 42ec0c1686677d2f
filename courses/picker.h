// The course directory picker: choose, name, rename, sort and save courses.
#pragma once

// The picker opens where it was last left.
struct PickerState {
    int start = 0;  // first slot shown
    int end = 20;   // one past the last slot shown
    int mark = 0;   // highlighted slot
};
extern PickerState picker;

// The highlighted slot when the picker ended (loading its course on Enter), 121 after Esc.
int find_load();
void CourseMenu();
void WriteList(int top, int bot);
void HighCourse(int top, int mark, int onoff);
