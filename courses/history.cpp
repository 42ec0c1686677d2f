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
    int NoOfGames = 0;
    int high = 0, low = 300;
    int fth = 0, ftl = 99;
    int bth = 0, btl = 99;
};

// A blank course name belongs to no course, so the unused lines of the book (and a course
// record whose name was never saved) never count as games played here.
bool played_here(const ga& g) {
    return g.pla[0] != ' ' && strncmp(g.pla, corse.cname, sizeof g.pla) == 0;
}

// A nine takes part in the highs and lows only when all nine holes were entered.
void nine_high_low(const ga& g, int first, int& hi, int& lo) {
    int sum = 0;
    for (int h = first; h < first + 9; ++h) {
        if (g.hole[h] == 0) return;
        sum += g.hole[h];
    }
    if (sum > hi) hi = sum;
    if (sum < lo) lo = sum;
}

void game_figures(const ga& g, Tally& t) {
    float answer = static_cast<float>(g.oph * 18.0 + g.par);
    if (static_cast<float>(t.high) < answer) t.high = static_cast<int>(answer);
    if (static_cast<float>(t.low) > answer) t.low = static_cast<int>(answer);
    nine_high_low(g, 1, t.fth, t.ftl);
    nine_high_low(g, 10, t.bth, t.btl);
}

void draw_cell(int n, bool par_row) {
    if (n > 0) {
        Color(par_row ? 127 : 15);
        cprintf("%2d", n);
        Color(par_row ? 126 : 14);
        cprintf(" \xB3");
    } else {
        Color(par_row ? 126 : 14);
        cprintf("   \xB3");
    }
}

// test is 3 - r on row r: a hole is in row r when its strokes + test make its par; the last
// row also takes every hole further over par.
void count_and_draw_grid(const ga& g, Tally& t) {
    gotoxy(2, 13);
    int test = 3;
    for (int r = 0; r < kClasses; ++r) {
        for (int h = 1; h <= kHoles; ++h) {
            int s = g.hole[h];
            if (s != 0 && (s + test == corse.par[h] || (r == 7 && s + test > corse.par[h])))
                ++t.count[r][h];
            draw_cell(t.count[r][h], r == kParClass);
            if (h == 9) {
                Color(14);
                cprintf("\b\xBA\xBA");
            }
        }
        --test;
        Color(14);
        cprintf("\b\xBA");
        Color(11);
        cprintf("%s", kClassLabels[r]);
        Color(14);
        cprintf("\n\r\xBA");
    }
}

void draw_bottom_edge() {
    char edge[80];
    int n = 0;
    for (int box = 0; box < 2; ++box) {
        edge[n++] = '\xC8';
        for (int cell = 0; cell < 9; ++cell) {
            if (cell > 0) edge[n++] = '\xCF';
            for (int k = 0; k < 3; ++k) edge[n++] = '\xCD';
        }
        edge[n++] = '\xBC';
    }
    edge[n] = '\0';
    Write(1, 21, 14, edge);
}

void draw_highs_and_lows(const Tally& t) {
    gotoxy(1, 1);
    Color(64);
    clreol();
    Write(81, 1, 244, " Esc ");
    char text[64];
    snprintf(text, sizeof text, "High = %d    Low = %d ", t.high, t.low);
    Write(1, 24, 11, text);
    gotoxy(5, 11);
    cprintf("    Front high %d  Low %d", t.fth, t.ftl);
    cprintf("                 Back High %d  Low %d            ", t.bth, t.btl);
}

// Returns the sum of the 18 hole averages.
float draw_hole_averages(const Tally& t) {
    gotoxy(1, 22);
    float answer = 0;
    for (int h = 1; h <= kHoles; ++h) {
        float Fbb = 0;
        for (int r = 0; r < kClasses; ++r) Fbb += static_cast<float>(t.count[r][h] * (r - 3));
        if (Fbb != 0) Fbb = Fbb / static_cast<float>(t.NoOfGames);
        Color(Fbb < 0 ? 10 : 12);
        cprintf("%4.1f", Fbb);
        answer += Fbb;
        if (h == 9) cprintf(" ");
    }
    return answer;
}

void draw_totals(const Tally& t, float answer) {
    Write(4, 23, 15, "Average strokes per hole above or below par.");
    Write(29, 23, 12, "above");
    Write(38, 23, 10, "below");
    Write(50, 23, 15, "Overall = ");
    cprintf("%4.2f", answer / 18.0);
    Write(50, 24, 15, "Games Played = ");
    cprintf("%d", t.NoOfGames);
}

}  // namespace

void history() {
    MakeCursor(0);
    top_half();
    Tally t;
    for (const ga& g : field) {
        if (!played_here(g)) continue;
        ++t.NoOfGames;
        game_figures(g, t);
        count_and_draw_grid(g, t);
    }
    draw_bottom_edge();
    draw_highs_and_lows(t);
    float answer = t.NoOfGames > 0 ? draw_hole_averages(t) : 0.0f;
    draw_totals(t, answer);
    IsKeyHit();
}
