// The arithmetic that scores the current game line: the six derived figures and the move of
// the insertion line.
#pragma once

// Scores the open book's current line when do_math is set and the line is complete;
// clears do_math when it scores. Looks the line's course up first so the hole pars are the
// course's.
void score_line(bool& do_math);
