// Hole-by-hole entry of a game's strokes, and the choice among a course's three ratings.
#pragma once

void enter_hole_strokes();
// What pick_rating returns after Esc: no rating, since the three are 0..2.
inline constexpr int kNoRating = 3;
// 0..2, the index of the chosen rating of the loaded course, or kNoRating after Esc.
int pick_rating();
