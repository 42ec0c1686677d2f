// The course card editor of the loaded course record.
#pragma once

void adjust_c();
// Wipes the screen and draws rows 1-12 of the card.
void top_half();
void change(int what);
void PrintChange(int what, int data);
void change_rate();
