// The course card editor of the loaded course record.
#pragma once

void course_card();
#include "courses/card_view.h"

// The per-hole editor of the yards, handicap ranks or pars.
void edit_card_row(CardRow row);
// Hole `hole`'s value of an editable card row at the cursor.
void draw_card_value(CardRow row, int hole);
void edit_ratings();
// Saves the loaded record, then the directory, reporting each failure: "Can't print" at the
// cursor when the course file would not open, then row 25. False when either failed.
bool save_course();
