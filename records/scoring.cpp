// The scoring of the current game line: the course check, the six derived figures and the
// move of the insertion line.
#include "records/scoring.h"

#include <cstring>

#include "records/course.h"
#include "records/game.h"

namespace {

// Last directory entry named like the line's place wins; the record is loaded either way.
void check_course(const ga& g) {
    if (strncmp(corse.cname, g.pla, sizeof g.pla) == 0) return;
    for (int i = 0; i < kCourses; ++i) {
        if (strncmp(c_name[i], g.pla, sizeof g.pla) == 0) place_ptr = c_numb[i];
    }
    load_rec();
}

// Mean handicap percentage of this line and the nine before it, the sum kept in float.
double mean_hpc() {
    float sum = 0;
    int count = 0;
    for (int i = line - 9; i <= line; ++i) {
        if (i < 0) continue;
        sum = static_cast<float>(static_cast<double>(sum) + field[i].hpc);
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

float score_types(const ga& g) {
    float ebp = 0;
    for (int h = 1; h <= kHoles; ++h) {
        if (g.hole[h] == 0) continue;
        ebp = static_cast<float>(ebp + weight(g.hole[h] - corse.par[h]));
    }
    return ebp;
}

}  // namespace

void score_line(int& do_math) {
    if (line < 0 || line >= kGameLines) return;
    ga& g = field[line];
    if (do_math != 0) check_course(g);
    if (!(g.par > 50.0 && g.ply > 0 && g.scr > 3.0 && do_math != 0)) return;

    double par = g.par, ply = g.ply;
    g.oph = static_cast<float>((g.scr - par / 18 * ply) / ply);
    do_math = 0;
    double over = static_cast<double>(g.oph) * 18;
    g.ovr = static_cast<float>(over);
    if (g.rat > 50.0) {
        g.hpc = static_cast<float>((over + par - g.rat) * 0.96 / par * 100);
    } else {
        g.hpc = static_cast<float>(over / par * 100);
    }
    g.nh = static_cast<float>(mean_hpc() / 100 * 71);
    double before = line > 0 ? field[line - 1].nh : g.nh;
    g.p_m = static_cast<float>(over - before);
    g.ebp = score_types(g);

    if (line == line_max) ++line_max;
    if (line_max == kGameLines) line_max = kGameLines - 1;
}
