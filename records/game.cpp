// The open player's game lines: the table, the current and insertion lines, the blank line
// and the search for the first free line.
#include "records/game.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the files are images of the tables");

ga field[kGameLines];
int line = 0;
int line_max = 0;

void blank_game_line(ga& g) {
    memset(&g, 0, sizeof g);
    memset(g.dat, ' ', sizeof g.dat - 1);
    memset(g.wea, ' ', sizeof g.wea - 1);
    memset(g.pla, ' ', sizeof g.pla - 1);
}

int get_last_line() {
    for (int i = 0; i < kGameLines; ++i) {
        if (field[i].nh == 0) return i;
    }
    return kGameLines;
}
