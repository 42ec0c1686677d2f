// The board book, built record by record on top of the seeded book.
#include "tests/support/board_book.h"

#include <cstdio>
#include <cstring>

#include "records/game.h"
#include "records/players.h"
#include "tests/support/seed_book.h"

namespace {

struct BoardImages {
    char names[kPlayers][9];     // pl_names.seq
    GameLine lines[kGameLines];  // the score file being written
};
BoardImages board_images;

void blank_padded(char* out, size_t width, const char* text) {
    memset(out, ' ', width);
    memcpy(out, text, strnlen(text, width));
    out[width] = 0;
}

bool write_image(const std::string& path, const void* bytes, size_t n) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes, 1, n, f) == n;
    return fclose(f) == 0 && ok;
}

// The games of the player in slot mark (2 or more): a handicap that walks up to a last one
// of its own, overs that spread, valid dates but for the no-date player's last game.
void fill_games(int mark, const char* name) {
    GameLine* lines = board_images.lines;
    int games = 1 + mark * 7 % 15;
    float last_handicap = -4.0f + float(mark * 13 % 40) * 0.55f;
    // The tied players all end shown at 7.1, some by hidden decimals.
    if (mark >= kBoardTiedFirst && mark < kBoardTiedFirst + kBoardTied)
        last_handicap = 7.1f + float(mark % 3 - 1) * 0.03f;
    bool gap = mark % 5 == 0 && games > 1;  // one line out of use among the others
    for (int i = 0; i < kGameLines; ++i) {
        GameLine& g = lines[i];
        blank_game_line(g);
        int lines_used = games + gap;
        if (i >= lines_used) continue;
        char date[16];
        snprintf(date, sizeof date, "%02d/%02d/2024", i % 12 + 1, (mark + i) % 28 + 1);
        bool last = i == lines_used - 1;
        blank_padded(g.date, 12, last && strcmp(name, kBoardNoDateName) == 0 ? kBoardNoDate : date);
        blank_padded(g.weather, 15, "SUNNY");
        blank_padded(g.place, 14, "COURSE 01");
        g.par = 72, g.rating = 70.5f, g.holes_played = 18;
        g.over_par = float(3 + (mark * 5 + i * 11) % 27);
        g.strokes = g.par + g.over_par;
        g.over_par_per_hole = g.over_par / 18, g.handicap_percent = 90;
        g.running_handicap = last_handicap - float(lines_used - 1 - i) * 0.3f;
        if (g.running_handicap == 0) g.running_handicap = 0.1f;
        if (gap && i == 1) g.running_handicap = 0, g.over_par = 99;
        g.against_handicap = g.over_par - g.running_handicap;
    }
}

}  // namespace

bool seed_board_book(const std::string& dir, int without_games) {
    if (!seed_book(dir)) return false;
    for (int mark = 0; mark < kPlayers; ++mark) {
        char name[16];
        snprintf(name, sizeof name, "GOLFER%02d", mark + 1);
        const char* shown = mark == 0   ? "JOHN"
                            : mark == 1 ? kBoardMarkupName
                            : mark == 2 ? kBoardNoDateName
                            : mark >= kBoardTiedFirst && mark < kBoardTiedFirst + kBoardTied
                                ? kBoardTiedNames[mark - kBoardTiedFirst]
                                : name;
        blank_padded(board_images.names[mark], 8, shown);
        if (mark == 0 || mark >= kPlayers - without_games) continue;
        fill_games(mark, shown);
        if (!write_image(dir + "/" + shown + ".seq", board_images.lines, sizeof board_images.lines))
            return false;
    }
    return write_image(dir + "/pl_names.seq", board_images.names, sizeof board_images.names);
}
