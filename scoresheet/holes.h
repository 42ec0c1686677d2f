// Hole-by-hole entry of a game's strokes, and the choice among a course's three ratings.
#pragma once

void enter_hole_strokes();
// 0..2, the index of the chosen rating of loaded_course, or 3 after Esc.
int pick_rating();
