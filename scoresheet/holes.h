// Hole-by-hole entry of a game's strokes, and the choice among a course's three ratings.
#pragma once

void input_shots();
// 0..2, the index of the chosen rating of corse, or 3 after Esc.
int get_rate();
