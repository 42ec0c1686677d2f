// The course card's face, drawn by the card editor and the course history.
#pragma once

// Wipes the screen and draws rows 1-12 of the card: the command bar, the course's name,
// par and ratings, and the hole rows with the current game line's strokes.
void draw_card_top();
// The score-type grid of the current game line, rows 13-21.
void draw_card_grid();
// Column of the first character of hole h's cell.
int cell_column(int h);
// The value shown in hole h's cell of a card row: 0 the hole numbers, 1 yards, 2 handicap
// ranks, 3 pars, 4 the game line's strokes.
int cell_value(int what, int h);
