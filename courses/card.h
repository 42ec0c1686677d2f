// The course card editor of the loaded course record.
#pragma once

void course_card();
void edit_card_row(int what);
void draw_card_value(int what, int data);
void edit_ratings();
// Saves the loaded record, then the directory, reporting each failure: "Can't print" at the
// cursor when the course file would not open, then row 25. False when either failed.
bool save_course();
