// The seeded book, built record by record from the layouts in records/.
#include "tests/support/seed_book.h"

#include <cstdio>
#include <cstring>

#include "records/course.h"
#include "records/game.h"
#include "records/players.h"

namespace {

// Builds fixed-layout records in memory and writes each array to its file in a single call, so the
// bytes in memory are the file format. The names go first, then the courses, then one player's
// games, and the first failed write stops the rest. Courses and games share the par table and the
// name builder, so a game's place matches a course's name byte for byte. Values come from the loop
// index alone, which makes every run write the same book.
constexpr int kPar[19] = {0, 4, 4, 3, 5, 4, 4, 3, 4, 5, 4, 4, 3, 5, 4, 4, 3, 4, 5};

struct Images {
    CourseRecord records[kCourses];
    GameLine book[kGameLines];
};
Images images;

bool write_file(const std::string& dir, const char* name, const void* bytes, size_t n) {
    FILE* f = fopen((dir + "/" + name).c_str(), "wb");
    if (!f) return false;
    // The file is closed even after a short write, and a failure while closing counts too, since
    // buffered bytes may reach the disk only then.
    bool ok = fwrite(bytes, 1, n, f) == n;
    return fclose(f) == 0 && ok;
}

// Blank-padded to width characters, then a zero byte.
void padded(char* out, int width, const char* text) {
    // out needs width + 1 bytes. Longer text is cut at width; "MARY" at width 8 becomes MARY, four
    // blanks and the zero.
    memset(out, ' ', size_t(width));
    memcpy(out, text, strnlen(text, size_t(width)));
    out[width] = 0;
}

void course_name(int i, char* out) {
    char text[24];  // room for any int, though the seeded courses number 1 to 60
    snprintf(text, sizeof text, "COURSE %02d", i + 1);
    padded(out, 14, text);
}

bool write_names(const std::string& dir) {
    char names[kPlayers][9];
    const char* players[] = {"JOHN", "MARY", "PETE"};
    for (int i = 0; i < kPlayers; ++i) padded(names[i], 8, i < 3 ? players[i] : "");
    return write_file(dir, "pl_names.seq", names, sizeof names);
}

bool write_courses(const std::string& dir) {
    CourseRecord* records = images.records;
    CourseDirectoryImage directory;
    // The image is written as raw bytes, so a layout change that alters its size stops the build
    // here.
    static_assert(sizeof directory == 2280);
    for (int i = 0; i < kCourses; ++i) {
        CourseRecord& c = records[i];
        memset(&c, 0, sizeof c);
        padded(directory.names[i], 14, "");
        directory.numbers[i] = 0;
        padded(c.name, 14, "");
        c.low = 250;
        // Slots past the seeded courses keep a blank name and number 0. Course 0 has number 0 as
        // well, so the number alone does not mark a free slot.
        if (i >= kSeedCourses) continue;
        course_name(i, directory.names[i]);
        course_name(i, c.name);
        directory.numbers[i] = i;
        c.ratings[0] = 72.5f, c.ratings[1] = 70.5f + float(i % 5) / 10, c.ratings[2] = 73.1f;
        for (int h = 1; h <= kHoles; ++h) {
            c.par[h] = int16_t(kPar[h]);
            c.total_par = int16_t(c.total_par + kPar[h]);
            c.yards[h] = int16_t(kPar[h] * 90 + (h * 37 + i) % 60);
            // 7 and 18 share no factor, so eighteen holes in a row get each rank from 1 to 18
            // once. Hole 1 of course 0 gets 8.
            c.handicap_rank[h] = int16_t((h * 7 + i) % 18 + 1);
        }
    }
    return write_file(dir, "co_names.seq", &directory, sizeof directory) &&
           write_file(dir, "places.rnd", images.records, sizeof images.records);
}

bool write_book(const std::string& dir) {
    GameLine* book = images.book;
    for (int i = 0; i < kGameLines; ++i) {
        GameLine& g = book[i];
        memset(&g, 0, sizeof g);
        padded(g.date, 12, "");
        padded(g.weather, 15, "");
        padded(g.place, 14, "");
        if (i >= kSeedGames) continue;
        char date[16];
        // Month and day turn over separately and stay valid in any month, but the dates do not
        // rise with i: game 11 is 12/12, game 12 is 01/13.
        snprintf(date, sizeof date, "%02d/%02d/2025", i % 12 + 1, i % 28 + 1);
        padded(g.date, 12, date);
        padded(g.weather, 15, i % 2 ? "SUNNY" : "WINDY");
        course_name(i % kSeedCourses, g.place);
        g.par = 72, g.rating = 70.5f, g.holes_played = 18;
        for (int h = 1; h <= kHoles; ++h) {
            // The extra strokes cycle through 0, 1 and 2, so 18 holes add 18 to the par of 72:
            // each seeded game takes 90 strokes, one over par per hole.
            g.hole[h] = int16_t(kPar[h] + (h + i) % 3);
            g.strokes += g.hole[h];
        }
        g.over_par = g.strokes - g.par, g.over_par_per_hole = g.over_par / 18,
        g.handicap_percent = 90;
        g.running_handicap = 12 + float(i % 7),
        g.against_handicap = g.over_par - g.running_handicap, g.score_types = 1042.0f;
    }
    return write_file(dir, "JOHN.seq", images.book, sizeof images.book);
}

}  // namespace

bool seed_book(const std::string& dir) {
    return write_names(dir) && write_courses(dir) && write_book(dir);
}
