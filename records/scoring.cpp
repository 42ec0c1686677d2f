// The scoring of the current game line: the course check, the six derived figures and the
// move of the insertion line.
#include "records/scoring.h"

#include <algorithm>
#include <cstring>

#include "records/book_state.h"
#include "records/course.h"
#include "records/game.h"

namespace {

// Last directory entry named like the line's place wins; the record is loaded either way.
void check_course(const GameLine& g) {
    if (strncmp(open_course.record.name, g.place, sizeof g.place) == 0) return;
    choose_course_named(g.place);
    load_course_record();
}

// Mean handicap percentage of this line and the nine before it, the sum kept in float.
double mean_handicap_percent() {
    float sum = 0;
    int count = 0;
    for (int i = open_book.current_line - 9; i <= open_book.current_line; ++i) {
        if (i < 0) continue;
        sum = static_cast<float>(static_cast<double>(sum) + open_book.lines[i].handicap_percent);
        ++count;
    }
    return static_cast<double>(sum) / count;
}

double weight(int d) {
    switch (d) {
        case -3: return 1000;
        case -2: return 100;
        case -1: return 10;
        case 0: return 1;
        case 1: return 0.1;
        case 2: return 0.01;
        case 3: return 0.001;
        default: return 0.0001;
    }
}

float pack_score_types(const GameLine& g) {
    float packed = 0;
    for (int h = 1; h <= kHoles; ++h) {
        if (g.hole[h] == 0) continue;
        packed = static_cast<float>(packed + weight(g.hole[h] - open_course.record.par[h]));
    }
    return packed;
}

}  // namespace

void score_line(bool& do_math) {
    if (open_book.current_line < 0 || open_book.current_line >= kGameLines) return;
    GameLine& g = open_book.lines[open_book.current_line];
    if (do_math) check_course(g);
    if (!(g.par > 50.0 && g.holes_played > 0 && g.strokes > 3.0 && do_math)) return;

    double par = g.par, holes = g.holes_played;
    g.over_par_per_hole = static_cast<float>((g.strokes - par / 18 * holes) / holes);
    do_math = false;
    double over = static_cast<double>(g.over_par_per_hole) * 18;
    g.over_par = static_cast<float>(over);
    if (g.rating > 50.0) {
        g.handicap_percent = static_cast<float>((over + par - g.rating) * 0.96 / par * 100);
    } else {
        g.handicap_percent = static_cast<float>(over / par * 100);
    }
    g.running_handicap = static_cast<float>(mean_handicap_percent() / 100 * 71);
    double before = open_book.current_line > 0
                        ? open_book.lines[open_book.current_line - 1].running_handicap
                        : g.running_handicap;
    g.against_handicap = static_cast<float>(over - before);
    g.score_types = pack_score_types(g);

    if (open_book.current_line == open_book.insert_line) ++open_book.insert_line;
    if (open_book.insert_line == kGameLines) open_book.insert_line = kGameLines - 1;
}

ScoreTypeCounts count_score_types(const GameLine& g, const CourseRecord& course) {
    // The count of each difference from par, two under (or better) to three over (or worse).
    static constexpr int ScoreTypeCounts::*kByDifference[] = {
        &ScoreTypeCounts::eagles_or_better, &ScoreTypeCounts::birdies, &ScoreTypeCounts::pars,
        &ScoreTypeCounts::bogeys,           &ScoreTypeCounts::doubles, &ScoreTypeCounts::worse};
    ScoreTypeCounts n;
    for (int h = 1; h <= kHoles; ++h) {
        if (g.hole[h] == 0) continue;
        ++n.holes;
        int d = std::clamp(g.hole[h] - course.par[h], -2, 3);
        ++(n.*kByDifference[d + 2]);
    }
    return n;
}
