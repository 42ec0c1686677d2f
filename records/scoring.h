// The arithmetic that scores the current game line: the six derived figures and the move of
// the insertion line; and the score types of a game counted one by one.
#pragma once

#include "records/course.h"
#include "records/game.h"

// Scores the open book's current line when do_math is set and the line is complete;
// clears do_math when it scores. Looks the line's course up first so the hole pars are the
// course's.
void score_line(bool& do_math);

// How many holes of a game went each way against their par. The packed figure
// (GameLine::score_types) carries a count of ten into the next digit; these do not.
struct ScoreTypeCounts {
    int eagles_or_better = 0;  // two or more under par
    int birdies = 0;
    int pars = 0;
    int bogeys = 0;
    int doubles = 0;  // double bogeys
    int worse = 0;    // three or more over par
    int holes = 0;    // holes with strokes; 0 for a game entered as a total only
};
// The counts from the strokes on the game's holes and the pars of course; a hole without
// strokes counts nowhere.
ScoreTypeCounts count_score_types(const GameLine& g, const CourseRecord& course);
