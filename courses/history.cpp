// The course history: the open player's score types per hole at the loaded course, the
// highest and lowest 18-hole figures and nines, and the average strokes per hole against par.
#include "courses/history.h"

#include <cstdio>
#include <cstring>

#include "conio/conio.h"
#include "courses/card_view.h"
#include "records/course.h"
#include "records/game.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace {

constexpr int kClasses = 8;  // double eagle .. four or more over par
constexpr int kParClass = 3;
const char* const kClassLabels[kClasses] = {"D Egl", "Eagle", "Bird",  "Par",
                                            "Bogie", "D Bog", "T Bog", "Other"};

struct Tally {
    int count[kClasses][kHoles + 1] = {};
    int games = 0;
    int games_with_strokes[kHoles + 1] = {};  // per hole, the games that have strokes on it
    int high = 0, low = 300;
    int front_high = 0, front_low = 99;
    int back_high = 0, back_low = 99;
};

// A blank course name belongs to no course, so the unused lines of the book (and a course
// record whose name was never saved) never count as games played here.
bool played_here(const GameLine& g) {
    return g.place[0] != ' ' && strncmp(g.place, loaded_course().record.name, sizeof g.place) == 0;
}

// A nine takes part in the highs and lows only when all nine holes were entered.
void nine_high_low(const GameLine& g, int first, int& hi, int& lo) {
    int sum = 0;
    for (int h = first; h < first + 9; ++h) {
        if (g.hole[h] == 0) return;
        sum += g.hole[h];
    }
    if (sum > hi) hi = sum;
    if (sum < lo) lo = sum;
}

void game_figures(const GameLine& g, Tally& t) {
    for (int h = 1; h <= kHoles; ++h) t.games_with_strokes[h] += g.hole[h] != 0;
    float answer = static_cast<float>(g.over_par_per_hole * 18.0 + g.par);
    if (static_cast<float>(t.high) < answer) t.high = static_cast<int>(answer);
    if (static_cast<float>(t.low) > answer) t.low = static_cast<int>(answer);
    nine_high_low(g, 1, t.front_high, t.front_low);
    nine_high_low(g, 10, t.back_high, t.back_low);
}

void draw_cell(int n, bool par_row) {
    if (n > 0) {
        set_colour(par_row ? kCardParMark : kCardMark);
        cprintf("%2d", n);
        set_colour(par_row ? kCardParRow : kCardGrid);
        cprintf(" \xB3");
    } else {
        set_colour(par_row ? kCardParRow : kCardGrid);
        cprintf("   \xB3");
    }
}

// test is 3 - r on row r: a hole is in row r when its strokes + test make its par; the last
// row also takes every hole further over par.
void count_and_draw_grid(const GameLine& g, Tally& t) {
    gotoxy(2, kCardGridTop);
    int test = 3;
    for (int r = 0; r < kClasses; ++r) {
        for (int h = 1; h <= kHoles; ++h) {
            int s = g.hole[h];
            if (s != 0 && (s + test == loaded_course().record.par[h] ||
                           (r == 7 && s + test > loaded_course().record.par[h])))
                ++t.count[r][h];
            draw_cell(t.count[r][h], r == kParClass);
            if (h == 9) {
                set_colour(kCardGrid);
                cprintf("\b\xBA\xBA");
            }
        }
        --test;
        set_colour(kCardGrid);
        cprintf("\b\xBA");
        set_colour(kCardRowLabel);
        cprintf("%s", kClassLabels[r]);
        set_colour(kCardGrid);
        cprintf("\n\r\xBA");
    }
}

void draw_highs_and_lows(const Tally& t) {
    draw_command_bar(kHistoryBar, {{kCentred, " Esc ", kCommandKeyBlinking}});
    char text[64];
    snprintf(text, sizeof text, "High = %d    Low = %d ", t.high, t.low);
    write_at(1, 24, kHistoryHighLow, text);
    gotoxy(5, kCardSumsRow);
    cprintf("    Front high %d  Low %d", t.front_high, t.front_low);
    cprintf("                 Back High %d  Low %d            ", t.back_high, t.back_low);
}

// A hole's average is taken over the games with strokes on it: a game entered as a total
// only would count as par there. Returns the mean of the averages of the holes that some
// game has strokes on (0 when none has).
double draw_hole_averages(const Tally& t) {
    gotoxy(1, kCardGridBottom + 1);
    float answer = 0;
    int holes = 0;
    for (int h = 1; h <= kHoles; ++h) {
        float average = 0;
        for (int r = 0; r < kClasses; ++r) average += static_cast<float>(t.count[r][h] * (r - 3));
        if (t.games_with_strokes[h] > 0) {
            average = average / static_cast<float>(t.games_with_strokes[h]);
            ++holes;
        }
        set_colour(average < 0 ? kBelowPar : kAbovePar);
        cprintf("%4.1f", average);
        answer += average;
        if (h == 9) cprintf(" ");
    }
    return holes > 0 ? answer / static_cast<double>(holes) : 0.0;
}

void draw_totals(const Tally& t, double overall) {
    write_at(4, 23, kNotice, "Average strokes per hole above or below par.");
    write_at(29, 23, kAbovePar, "above");
    write_at(38, 23, kBelowPar, "below");
    write_at(50, 23, kNotice, "Overall = ");
    cprintf("%4.2f", overall);
    write_at(50, 24, kNotice, "Games Played = ");
    cprintf("%d", t.games);
}

}  // namespace

void course_history() {
    set_cursor(0);
    draw_card_top();
    Tally t;
    for (const GameLine& g : book().lines) {
        if (!played_here(g)) continue;
        ++t.games;
        game_figures(g, t);
        count_and_draw_grid(g, t);
    }
    draw_card_grid_bottom();
    draw_highs_and_lows(t);
    double overall = t.games > 0 ? draw_hole_averages(t) : 0.0;
    draw_totals(t, overall);
    next_key();
}
