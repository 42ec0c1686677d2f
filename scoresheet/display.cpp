// The two score-sheet screens: the menu bar, a 20-row page of either screen and the redraw of
// one row, plain or highlighted, with the cell under the editing cursor.
#include "scoresheet/display.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "conio/conio.h"
#include "records/game.h"
#include "records/players.h"
#include "ui/screen_kit.h"

namespace {

constexpr int kHeadingRow = 2;
constexpr int kTopFrameRow = 3;
constexpr int kBottomFrameRow = kSheetFirstRow + kSheetPageRows;
static_assert(kBottomFrameRow == kLastRow - 1);

// Every field is written at its own column, so a value wider than its field can only cover
// the blank behind it (the next divider is drawn over it) and never shifts the row.
// The text is cut at the last column so that nothing runs on into the next row, and its bytes are
// put as glyphs: a control byte an old system left in a date is shown, not obeyed.
void put_text(int x, int y, const char* text) {
    if (x < 1 || x > kScreenWidth) return;
    char cut[kScreenWidth + 1];
    size_t n = strnlen(text, static_cast<size_t>(kScreenWidth - x + 1));
    memcpy(cut, text, n);
    cut[n] = '\0';
    gotoxy(x, y);
    cput_glyphs(cut);
}

__attribute__((format(printf, 3, 4))) void put(int x, int y, const char* format, ...) {
    char text[96];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    put_text(x, y, text);
}

// Writes a column's value of game line g at the column in format: the column's row format, or
// its cursor cell's.
void put_value(const SheetColumnSpec& c, const char* format, int y, const GameLine& g) {
    char text[96];
    if (c.text)
        snprintf(text, sizeof text, format, c.text->read(g));
    else
        snprintf(text, sizeof text, format, static_cast<double>(g.*c.number));
    put_text(c.x, y, text);
}

// A divider and the blank after it.
void divider(int x, int y, int colour) {
    gotoxy(x, y);
    set_colour(colour);
    cputs("\xB3 ");
}

// A frame row across the screen: the corner, double line, and a tee over every divider.
void frame(const SheetPageSpec& p, int y, char corner, char tee) {
    char row[kScreenWidth + 1];
    for (int x = 1; x <= kScreenWidth; ++x) row[x - 1] = '\xCD';
    for (const SheetColumnSpec& c : kSheetColumns)
        if (c.page == p.page && c.divider) row[c.divider - 1] = tee;
    if (p.border_joins_frames) row[p.border_x - 1] = tee;
    row[p.corner_x - 1] = corner;
    row[kScreenWidth] = '\0';
    write_at(1, y, p.frame_colour, row);
}

void blank_row(int y, int colour) {
    set_colour(colour);
    put(1, y, "%*s", kScreenWidth, "");
}

// The colours of a row's values and dividers: a plain line, or the current one.
struct RowColours {
    int value;
    int divider;
};

RowColours row_colours(const SheetPageSpec& p, bool current) {
    return current ? RowColours{p.current_colour, p.current_divider_colour}
                   : RowColours{p.line_colour, p.frame_colour};
}

// The values of game line `line` on row y, each followed by its divider, then the page's end;
// with a cursor, the cell under it once more in its own colour. The page and the redraw of one
// line both draw a row here, so the two cannot disagree.
void draw_row(const SheetPageSpec& p, int line, int y, bool current,
              const SheetColumnSpec* cursor) {
    const GameLine& g = book().lines[line];
    const RowColours colours = row_colours(p, current);
    for (const SheetColumnSpec& c : kSheetColumns) {
        if (c.page != p.page) continue;
        set_colour(colours.value);
        put_value(c, c.format, y, g);
        if (c.divider) divider(c.divider, y, colours.divider);
    }
    if (p.end) {
        set_colour(p.frame_colour);
        put_text(p.end_x, y, p.end);
    }
    if (!cursor || cursor->page != p.page || !cursor->cursor_format) return;
    set_colour(kSheetCursorCell);
    put_value(*cursor, cursor->cursor_format, y, g);
}

// The border and the "*" on the first line of the ten from which the latest handicap came.
void border(const SheetPageSpec& p, int i, int y) {
    set_colour(p.frame_colour);
    put_text(p.border_x, y, p.border);
    set_colour(p.marker_colour);
    put_text(p.marker_x, y, i == book().insert_line - 10 ? "*" : " ");
}

}  // namespace

void draw_sheet_bar(int player_slot) {
    // The bar's row, the player's name at its start, then the labels.
    draw_command_bar(kCommandBarGap, {});
    // Always 8 cells of the name's colour, also for a damaged name that ends early.
    char name[kPlayerNameLength + 1];
    padded_player_name(player_slot, name);
    write_at(1, 1, kSheetPlayerName, name);
    draw_command_bar(
        kKeepRow,
        {{9, "  Esc Home End Page Arrows    Scr~1~  Scr~2~  ~S~election  ~P~rint  ~D~elete"}});
}

int draw_page(SheetPage page, int first_line) {
    const SheetPageSpec& p = page_spec(page);
    set_cursor(0);
    write_at(1, kHeadingRow, kSheetHeading, p.heading);
    frame(p, kTopFrameRow, p.top_corner, '\xD1');
    frame(p, kBottomFrameRow, p.bottom_corner, '\xCF');
    for (int r = 0; r < kSheetPageRows; ++r) {
        int i = first_line + r, y = kSheetFirstRow + r;
        if (i >= kGameLines) {
            blank_row(y, p.frame_colour);
            continue;
        }
        border(p, i, y);
        draw_row(p, i, y, p.shows_current_line && i == book().current_line, nullptr);
        if (p.trailer) {
            set_colour(p.frame_colour);
            put_text(p.trailer_x, y, p.trailer);
        }
    }
    return kSheetFirstRow + book().current_line - first_line;
}

void redraw_line(SheetPage page, int screen_row, int line, bool highlighted, SheetColumn cursor) {
    if (line < 0 || line >= kGameLines) return;
    draw_row(page_spec(page), line, screen_row, highlighted,
             highlighted ? &column_spec(cursor) : nullptr);
}
