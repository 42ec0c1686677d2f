// Hole-by-hole entry of a game's strokes, and the choice among a course's three ratings.
#pragma once

// Where the hole entry stands: holes 1-9 on the rows from kFrontNineRow, holes 10-18 on those
// from kBackNineRow (a blank row between), each hole's value at kHoleValueColumn; the front,
// back and total line at kHoleSummaryColumn of kHoleSummaryRow.
inline constexpr int kFrontNineRow = 3;
inline constexpr int kBackNineRow = 13;
inline constexpr int kHoleValueColumn = 29;
inline constexpr int kHoleSummaryColumn = 18;
inline constexpr int kHoleSummaryRow = 24;
// The screen row of hole h.
constexpr int hole_row(int h) {
    return h <= 9 ? kFrontNineRow + h - 1 : kBackNineRow + h - 10;
}
// The rating choice on row 1: the three ratings from kRatingsColumn, its prompt at
// kRatingPromptColumn.
inline constexpr int kRatingsColumn = 9;
inline constexpr int kRatingPromptColumn = 40;

void enter_hole_strokes();
// What pick_rating returns after Esc: no rating, since the three are 0..2.
inline constexpr int kNoRating = 3;
// 0..2, the index of the chosen rating of the loaded course, or kNoRating after Esc.
int pick_rating();
