// The course card's face, drawn by the card editor and the course history.
#pragma once

// Wipes the screen and draws rows 1-12 of the card: the command bar, the course's name,
// par and ratings, and the hole rows with the current game line's strokes.
void draw_card_top();
// The score-type grid of the current game line, rows 13-21.
void draw_card_grid();
// The grid's rows start at column 2 of kCardGridTop (the box's left edge before them); the box
// ends with its bottom edge on kCardGridBottom, drawn by draw_card_grid_bottom.
inline constexpr int kCardGridTop = 13;
inline constexpr int kCardGridBottom = 21;
void draw_card_grid_bottom();
// The card's rows of hole cells, top to bottom: the hole numbers, the course's yards, handicap
// ranks and pars, and the current game line's strokes.
enum class CardRow { kHoleNumbers, kYards, kHandicapRank, kPar, kStrokes };
// The screen row of a card row's cells.
int card_row_y(CardRow row);
// The row under the game's box, which holds the strokes' sums: the per-hole editor clears the
// screen from here down.
inline constexpr int kCardSumsRow = 11;
// Column of the first character of hole h's cell.
int cell_column(int h);
// The value shown in hole h's cell of a card row.
int cell_value(CardRow row, int h);
