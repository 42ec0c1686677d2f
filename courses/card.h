// The course card editor of the loaded course record.
#pragma once

void adjust_c();
void change(int what);
void PrintChange(int what, int data);
void change_rate();
// Saves the loaded record, then the directory, reporting each failure: "Can't print" at the
// cursor when the course file would not open, then row 25. False when either failed.
bool save_course();
