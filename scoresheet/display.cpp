// The two score-sheet screens: the menu bar, a 20-row page of either screen and the redraw of
// one row, plain or highlighted, with the cell under the editing cursor.
#include "scoresheet/display.h"

#include <cstdarg>
#include <cstdio>

#include "conio/conio.h"
#include "records/game.h"
#include "records/players.h"
#include "ui/screen_kit.h"

namespace {

constexpr int kFirstRow = 4;  // screen row of the page's first line
constexpr int kPageRows = 20;
// Columns of the separators, where the frames carry their tees.
constexpr int kTees1[] = {16, 34, 54, 61, 66, 72, 77};
constexpr int kTees2[] = {1, 21, 28, 33, 39, 47, 56, 63, 68};

// Every field is written at its own column, so a value wider than its field can only cover
// the blank behind it (the next separator is drawn over it) and never shifts the row.
// The text is cut at column 80 so that nothing runs on into the next row, and its bytes are
// put as glyphs: a control byte an old system left in a date is shown, not obeyed.
__attribute__((format(printf, 3, 4))) void put(int x, int y, const char* format, ...) {
    if (x < 1 || x > kScreenWidth) return;
    char text[96];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    text[kScreenWidth - x + 1] = '\0';
    gotoxy(x, y);
    cput_glyphs(text);
}

void separator(int x, int y, int colour) {
    gotoxy(x, y);
    put_separator(colour);
}

// An 80-character frame row: corner at one end, double line, tees at the given columns.
void frame(int y, int colour, char corner, int corner_x, char tee, const int* tees, int n) {
    char row[kScreenWidth + 1];
    for (int x = 1; x <= kScreenWidth; ++x) row[x - 1] = '\xCD';
    for (int k = 0; k < n; ++k) row[tees[k] - 1] = tee;
    row[corner_x - 1] = corner;
    row[kScreenWidth] = '\0';
    write_at(1, y, colour, row);
}

void blank_row(int y, int colour) {
    set_colour(colour);
    put(1, y, "%80s", "");
}

// The fields of a screen-1 row from column 3 to 78; set_column_colour(aa, bb) picks each value
// colour.
void fields1(const GameLine& g, int y, int aa, int bb) {
    set_column_colour(aa, bb);
    put(3, y, "%-12.12s ", g.date);
    separator(16, y, kSheet1Frame);
    set_column_colour(aa, bb);
    put(18, y, "%-15.15s ", g.weather);
    separator(34, y, kSheet1Frame);
    set_column_colour(aa, bb);
    put(36, y, "%-14.14s %2.0f ", g.place, g.par);
    separator(54, y, kSheet1Frame);
    set_column_colour(aa, bb);
    put(56, y, "%4.1f ", g.rating);
    separator(61, y, kSheet1Frame);
    set_column_colour(aa, bb);
    put(63, y, "%2.0f ", g.holes_played);
    separator(66, y, kSheet1Frame);
    set_column_colour(aa, bb);
    put(68, y, "%3.0f ", g.strokes);
    separator(72, y, kSheet1Frame);
    set_column_colour(aa, bb);
    put(74, y, "%2.0f ", g.running_handicap);
    separator(77, y, kSheet1Frame);
}

// The fields of a screen-2 row from column 3 to 80. The value colour is selected by the
// caller and again by each separator: put_separator(kSheet2Frame) selects kSheet2Line,
// put_separator(kSheet2CurrentFrame) kSheet2CurrentLine.
void fields2(const GameLine& g, int y, int sep) {
    put(3, y, "%-14.14s %2.0f ", g.place, g.par);
    separator(21, y, sep);
    put(23, y, "%4.0f ", g.over_par);
    separator(28, y, sep);
    put(30, y, "%2.0f ", g.holes_played);
    separator(33, y, sep);
    put(35, y, "%3.0f ", g.strokes);
    separator(39, y, sep);
    put(40, y, "%6.3f ", g.over_par_per_hole);
    separator(47, y, sep);
    put(48, y, "%7.3f ", g.handicap_percent);
    separator(56, y, sep);
    put(58, y, "%4.0f ", g.against_handicap);
    separator(63, y, sep);
    put(65, y, "%2.0f ", g.running_handicap);
    separator(68, y, sep);
    put(70, y, "%9.4f ", g.score_types);
    set_colour(kSheet2Frame);
    put(80, y, "\xBA");
}

// The border and the "*" on the first line of the ten from which the latest handicap came.
void border(int i, int y, int frame_colour, const char* bar, int marker_colour) {
    set_colour(frame_colour);
    put(1, y, "%s", bar);
    set_colour(marker_colour);
    put(2, y, "%s", i == insert_line - 10 ? "*" : " ");
}

// The cell under the editing cursor, drawn once more highlighted.
void cursor_cell(int cc, int y, const GameLine& g) {
    set_colour(kHighlight);
    switch (cc) {
        case 3: put(cc, y, "%.12s", g.date); break;
        case 18: put(cc, y, "%.15s", g.weather); break;
        case 36: put(cc, y, "%.14s", g.place); break;
        case 51: put(cc, y, "%2.0f", g.par); break;
        case 56: put(cc, y, "%4.1f ", g.rating); break;
        case 63: put(cc, y, "%2.0f ", g.holes_played); break;
        case 68: put(cc, y, "%3.0f ", g.strokes); break;
        default: break;
    }
}

}  // namespace

void draw_sheet_bar(int mark) {
    // The bar's row, the player's name at its start, then the labels.
    draw_command_bar(kCommandBarGap, {});
    // Always 8 cells of the name's colour, also for a damaged name that ends early.
    char name[9];
    snprintf(name, sizeof name, "%-8.8s", player_names[mark]);
    write_at(1, 1, kSheetPlayerName, name);
    draw_command_bar(
        kKeepRow,
        {{9, "  Esc Home End Page Arrows    Scr~1~  Scr~2~  ~S~election  ~P~rint  ~D~elete"}});
}

void set_column_colour(int aa, int bb) {
    set_colour(aa == bb ? kSheetCurrentLine : kSheetLine);
}

void put_separator(int color) {
    set_colour(color);
    cputs("\xB3 ");
    if (color == kSheet2CurrentFrame) set_colour(kSheet2CurrentLine);
    if (color == kSheet2Frame) set_colour(kSheet2Line);
}

int draw_page_1(int start) {
    set_cursor(0);
    write_at(1, 2, kSheetHeading,
             "      Date           Weather       Place         Par   Rate Play  Shot   NHC    ");
    frame(3, kSheet1Frame, '\xC9', 1, '\xD1', kTees1, 7);
    frame(24, kSheet1Frame, '\xC8', 1, '\xCF', kTees1, 7);
    for (int r = 0; r < kPageRows; ++r) {
        int i = start + r, y = kFirstRow + r;
        if (i >= kGameLines) {
            blank_row(y, kSheet1Frame);
            continue;
        }
        border(i, y, kSheet1Frame, "\xBA", kSheet1HandicapMark);
        fields1(game_lines[i], y, i, current_line);
        set_colour(kSheet1Frame);
        put(79, y, "  ");
    }
    return kFirstRow + current_line - start;
}

int draw_page_2(int start) {
    set_cursor(0);
    write_at(1, 2, kSheetHeading,
             "  Place         Par   Over  Play Shot   O.P.H   H.C.%     +-   NHC   DEBP.bdto  ");
    frame(3, kSheet2Frame, '\xBB', 80, '\xD1', kTees2, 9);
    frame(24, kSheet2Frame, '\xBC', 80, '\xCF', kTees2, 9);
    for (int r = 0; r < kPageRows; ++r) {
        int i = start + r, y = kFirstRow + r;
        if (i >= kGameLines) {
            blank_row(y, kSheet2Frame);
            continue;
        }
        border(i, y, kSheet2Frame, "\xB3", kSheet2HandicapMark);
        set_colour(kSheet2Line);
        fields2(game_lines[i], y, kSheet2Frame);
    }
    return kFirstRow + current_line - start;
}

int draw_page(int scrn, int top) {
    return scrn ? draw_page_2(top) : draw_page_1(top);
}

void highlight_cell(int cc, int rr, int data, int screen, int onoff) {
    if (data < 0 || data >= kGameLines) return;
    const GameLine& g = game_lines[data];
    if (screen) {
        set_colour(onoff ? kSheet2CurrentLine : kSheet2Line);
        fields2(g, rr, onoff ? kSheet2CurrentFrame : kSheet2Frame);
        return;
    }
    // set_column_colour gives the highlighted colour exactly when its two arguments are equal.
    fields1(g, rr, onoff ? data : -1, data);
    if (onoff) cursor_cell(cc, rr, g);
}
