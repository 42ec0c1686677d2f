// The two score-sheet screens: the menu bar, the 20-row page of either screen, one row.
#pragma once
#include "scoresheet/columns.h"

// A page: kSheetPageRows game lines on the screen rows from kSheetFirstRow down.
inline constexpr int kSheetFirstRow = 4;
inline constexpr int kSheetPageRows = 20;

void draw_sheet_bar(int player_slot);
// Draws the page whose first game line is first_line; returns the screen row of the current
// line.
int draw_page(SheetPage page, int first_line);
// Redraws the values of game line `line` on screen_row, plain or highlighted; a highlighted
// line of the entered page shows the cell under the editing cursor (the column cursor) in the
// highlight colour. The border and the marker are left as they are.
void redraw_line(SheetPage page, int screen_row, int line, bool highlighted, SheetColumn cursor);
