// The open player's game lines: the table, the current and insertion lines, the blank line
// and the search for the first free line.
#include "records/game.h"

#include <bit>
#include <cstring>

#include "records/book_state.h"

// Holds the one open book and the functions that change it. Screens read it through book() and
// write through the setters, which drop a line number outside 0 to 119 without a report. The table
// is copied to and from disk byte for byte, hence the check of byte order here.
static_assert(std::endian::native == std::endian::little, "the files are images of the tables");

OpenBook open_book;

void OpenBook::reset() {
    for (GameLine& g : lines) blank_game_line(g);
    current_line = insert_line = 0;
}

const OpenBook& book() {
    return open_book;
}

namespace {

bool in_book(int line) {
    return line >= 0 && line < kGameLines;
}

}  // namespace

void put_game_line(int line, const GameLine& g) {
    if (in_book(line)) open_book.lines[line] = g;
}

void put_game_lines(const GameLine (&lines)[kGameLines]) {
    memcpy(open_book.lines, lines, sizeof open_book.lines);
}

void set_current_line(int line) {
    if (in_book(line)) open_book.current_line = line;
}

void set_insertion_line(int line) {
    if (in_book(line)) open_book.insert_line = line;
}

void drop_oldest_game_line() {
    // The ranges overlap, so memmove and not memcpy. Neither the current nor the insertion line
    // moves with the games.
    memmove(&open_book.lines[0], &open_book.lines[1], sizeof(GameLine) * (kGameLines - 1));
    blank_game_line(open_book.lines[kGameLines - 1]);
}

void blank_game_line(GameLine& g) {
    memset(&g, 0, sizeof g);
    // The last byte of each text keeps the zero from the memset above as its terminator.
    memset(g.date, ' ', sizeof g.date - 1);
    memset(g.weather, ' ', sizeof g.weather - 1);
    memset(g.place, ' ', sizeof g.place - 1);
}

int first_free_line() {
    for (int i = 0; i < kGameLines; ++i) {
        if (open_book.lines[i].running_handicap == 0) return i;
    }
    // A full book gives 120, which is no valid index and which the setters ignore.
    return kGameLines;
}
