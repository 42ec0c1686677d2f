// The two score-sheet screens: the menu bar, the 20-row page of either screen, one row.
#pragma once

void Menu1(int mark);
void SetColor1(int aa, int bb);
void PrintLine(int color);
// Draw a page starting at game line start; return the screen row of the current line.
int draw_scr1(int start);
int draw_scr2(int start);
int Screen1or2(int scrn, int top);
void HighLightLine(int cc, int rr, int data, int scr, int onoff);
