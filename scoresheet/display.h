// The two score-sheet screens: the menu bar, the 20-row page of either screen, one row.
#pragma once

void draw_sheet_bar(int mark);
void set_column_colour(int aa, int bb);
void put_separator(int color);
// Draw a page starting at game line start; return the screen row of the current line.
int draw_page_1(int start);
int draw_page_2(int start);
int draw_page(int scrn, int top);
void highlight_cell(int cc, int rr, int data, int screen, int onoff);
