// The course card's face: the loaded course as a scorecard over the current game line
// (rows 1-12) and the score-type grid under it. The card editor and the course history draw
// it.
#include "courses/card_view.h"

#include <cstdio>

#include "conio/conio.h"
#include "records/course.h"
#include "records/game.h"
#include "ui/screen_kit.h"

namespace {

// Where the card stands: the course's name, par and ratings on kNameRow; the course's box from
// kCourseTopEdge to kCourseGameEdge, the edge it shares with the game's box, which ends at
// kGameBottomEdge; the strokes' sums on kCardSumsRow (card_view.h); the score-type grid's box
// from kGridTopEdge, its rows from kCardGridTop, to kCardGridBottom (card_view.h); a row's
// label at kLabelColumn, right of the boxes.
constexpr int kNameRow = 2;
constexpr int kCourseTopEdge = 3;
constexpr int kCourseGameEdge = 8;
constexpr int kGameBottomEdge = 10;
constexpr int kFrontSumColumn = 34;
constexpr int kBackSumColumn = 71;
constexpr int kGridTopEdge = 12;
constexpr int kLabelColumn = 75;
// The screen row of each card row's cells, in the order of CardRow: the hole numbers, yards,
// handicap ranks and pars under the top edge, the strokes under the shared edge.
constexpr int kCardRowY[] = {4, 5, 6, 7, 9};
static_assert(kCardRowY[4] == kCourseGameEdge + 1 && kGameBottomEdge + 1 == kCardSumsRow);

constexpr int kScoreTypes = 8;
constexpr int kParType = 3;
const char* const kScoreLabels[kScoreTypes] = {"D Egl", "Eagle", "Bird",  "Par",
                                               "Bogie", "D Bog", "T Bog", "Other"};

// A horizontal edge of both boxes, columns 1-74: corners, double lines, and a joint under
// or over each inner divider.
void edge_row(int y, char left, char joint, char right) {
    char edge[kScreenWidth];
    int n = 0;
    for (int box = 0; box < 2; ++box) {
        edge[n++] = left;
        for (int cell = 0; cell < 9; ++cell) {
            if (cell > 0) edge[n++] = joint;
            for (int k = 0; k < 3; ++k) edge[n++] = '\xCD';
        }
        edge[n++] = right;
    }
    edge[n] = '\0';
    write_at(1, y, kCardGrid, edge);
}

// A row of 18 cells between the box edges: each value with "%3d" (a one-digit hole number in
// the middle) and a single divider; a backspace turns the dividers after holes 9 and 18 into
// the box edges.
void value_row(CardRow row, const char* label) {
    const int y = card_row_y(row);
    gotoxy(1, y);
    set_colour(kCardGrid);
    cprintf("\xBA");
    for (int h = 1; h <= kHoles; ++h) {
        cprintf(row == CardRow::kHoleNumbers && h < 10 ? " %d \xB3" : "%3d\xB3",
                cell_value(row, h));
        if (h == 9) cprintf("\b\xBA\xBA");
    }
    cprintf("\b\xBA");
    if (label != nullptr) write_at(kLabelColumn, y, kCardValueLabel, label);
}

void strokes_sums() {
    const GameLine& g = book().lines[book().current_line];
    int front = 0, back = 0;
    for (int h = 1; h <= 9; ++h) front += g.hole[h];
    for (int h = 10; h <= kHoles; ++h) back += g.hole[h];
    set_colour(kCardGrid);
    gotoxy(kFrontSumColumn, kCardSumsRow);
    cprintf("%3d", front);
    gotoxy(kBackSumColumn, kCardSumsRow);
    cprintf("%3d", back);
    cprintf("  %3d", front + back);
}

// Hole h is in score type r when it was played in exactly par - 3 + r strokes.
bool marked(int r, int h) {
    const int s = book().lines[book().current_line].hole[h];
    return s != 0 && s == loaded_course().record.par[h] - 3 + r;
}

void grid_cell(bool star, bool par_row) {
    if (star) {
        set_colour(par_row ? kCardParMark : kCardMark);
        cprintf(" *");
        set_colour(par_row ? kCardParRow : kCardGrid);
        cprintf(" \xB3");
    } else {
        set_colour(par_row ? kCardParRow : kCardGrid);
        cprintf("   \xB3");
    }
}

void menu_bar() {
    draw_command_bar(
        kCommandBarGap,
        {{7, "~Esc~ to exit   ~H~istory   ~R~ates   ~Y~ards   Handi ~C~ap   ~P~ar   ~A~verage"}});
}

}  // namespace

int card_row_y(CardRow row) {
    return kCardRowY[static_cast<int>(row)];
}

// Column of the first character of hole h's cell.
int cell_column(int h) {
    return h <= 9 ? 4 * h - 2 : 4 * h - 1;
}

// The course record is packed, so its fields are read by value.
int cell_value(CardRow row, int h) {
    switch (row) {
        case CardRow::kYards: return loaded_course().record.yards[h];
        case CardRow::kHandicapRank: return loaded_course().record.handicap_rank[h];
        case CardRow::kPar: return loaded_course().record.par[h];
        case CardRow::kStrokes: return book().lines[book().current_line].hole[h];
        case CardRow::kHoleNumbers: break;
    }
    return h;
}

// Each row ends with a new line and the double line that opens the next one; the bottom
// edges then cover the one left on row 21.
void draw_card_grid() {
    gotoxy(2, kCardGridTop);
    for (int r = 0; r < kScoreTypes; ++r) {
        for (int h = 1; h <= kHoles; ++h) {
            grid_cell(marked(r, h), r == kParType);
            if (h == 9) {
                set_colour(kCardGrid);
                cprintf("\b\xBA\xBA");
            }
        }
        set_colour(kCardGrid);
        cprintf("\b\xBA");
        set_colour(kCardRowLabel);
        cprintf("%s", kScoreLabels[r]);
        set_colour(kCardGrid);
        cprintf("\n\r\xBA");
    }
    draw_card_grid_bottom();
}

void draw_card_grid_bottom() {
    edge_row(kCardGridBottom, '\xC8', '\xCF', '\xBC');
}

void draw_card_top() {
    const CourseRecord& c = loaded_course().record;
    wipe_screen();
    menu_bar();
    gotoxy(1, kNameRow);
    set_colour(kValue);
    // The name as glyphs, as stored: a stored name fills its 14 cells with spaces, and one
    // that ends early (the zero-filled record of a new course file) ends there, par after it.
    char name[24];
    snprintf(name, sizeof name, "  %.14s ", c.name);
    cput_glyphs(name);
    cprintf("%d ", c.total_par);
    cprintf("    Rates  %4.1f  %4.1f  %4.1f", c.ratings[0], c.ratings[1], c.ratings[2]);
    edge_row(kCourseTopEdge, '\xC9', '\xD1', '\xBB');
    value_row(CardRow::kHoleNumbers, nullptr);
    value_row(CardRow::kYards, "Yards");
    value_row(CardRow::kHandicapRank, "HC");
    value_row(CardRow::kPar, "Par");
    edge_row(kCourseGameEdge, '\xCC', '\xD8', '\xB9');
    value_row(CardRow::kStrokes, nullptr);
    edge_row(kGameBottomEdge, '\xC8', '\xCF', '\xBC');
    strokes_sums();
    edge_row(kGridTopEdge, '\xC9', '\xD1', '\xBB');
    write_at(1, kCardGridTop, kCardGrid, "\xBA");
}
