// The open player's game lines: the table, the current and insertion lines, the blank line
// and the search for the first free line.
#include "records/game.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the files are images of the tables");

OpenBook open_book;

void OpenBook::reset() {
    for (GameLine& g : lines) blank_game_line(g);
    current_line = insert_line = 0;
}

void blank_game_line(GameLine& g) {
    memset(&g, 0, sizeof g);
    memset(g.date, ' ', sizeof g.date - 1);
    memset(g.weather, ' ', sizeof g.weather - 1);
    memset(g.place, ' ', sizeof g.place - 1);
}

int first_free_line() {
    for (int i = 0; i < kGameLines; ++i) {
        if (open_book.lines[i].running_handicap == 0) return i;
    }
    return kGameLines;
}
