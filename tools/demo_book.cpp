// The demonstration book for the pictures in docs/screens: six players with a season of games each
// and eight courses, written through the records layer's own save functions into a folder.
// Everything comes from one fixed seed, so the same book (and the same pictures) comes out
// of every run.
//
//   varlo_demo_book DIRECTORY    (the directory must exist; its book files are replaced)
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "records/course.h"
#include "records/game.h"
#include "records/book_state.h"
#include "records/players.h"
#include "records/scoring.h"
#include "records/stored_date.h"

namespace {

// mt19937's sequence is fixed by the standard; the library's distributions are not, so the
// draws below are made from its raw output.
std::mt19937 draws(1993);

int between(int lo, int hi) {
    return lo + static_cast<int>(draws() % static_cast<unsigned>(hi - lo + 1));
}

bool chance(double p) {
    return draws() / 4294967296.0 < p;
}

// Text into a blank-padded field of size bytes, the last one the terminating zero.
void put_text(char* field_text, size_t size, const char* text) {
    memset(field_text, ' ', size - 1);
    memcpy(field_text, text, std::min(strlen(text), size - 1));
    field_text[size - 1] = '\0';
}

struct DemoCourse {
    const char* name;
    const char* pars;  // holes 1-18
    int slope;         // how much longer than usual its holes run, in yards
};

const DemoCourse kCourseList[] = {
    {"Oak Hills", "443544354443544354", 10},      {"Cedar Ridge", "454434534435443444", 25},
    {"Willow Creek", "434543454354434454", -5},   {"Heron Bay", "443454443434454353", -20},
    {"Maple Downs", "544345434453435444", 15},    {"Fox Run", "434454343445434454", 0},
    {"Lakeside Links", "453443545434453444", 30}, {"Quarry Pines", "434353444443544354", -15},
};
constexpr int kDemoCourses = sizeof kCourseList / sizeof kCourseList[0];

// The usual length of a hole of the given par, in yards.
double usual_yards(int par) {
    return par == 3 ? 170 : par == 5 ? 515 : 380;
}

// A hole's length for its par: the usual range, moved by the course's slope.
int16_t hole_yards(int par, int slope) {
    switch (par) {
        case 3: return static_cast<int16_t>(between(135, 205) + slope / 2);
        case 5: return static_cast<int16_t>(between(480, 555) + slope);
        default: return static_cast<int16_t>(between(330, 430) + slope);
    }
}

// Handicap ranks as clubs give them: the odd ranks to one nine, the even to the other, the
// hardest hole (the longest for its par) ranked first within each.
void rank_holes(CourseRecord& c, bool odd_front) {
    double hardness[19] = {};
    for (int h = 1; h <= kHoles; ++h) {
        hardness[h] =
            (c.yards[h] - usual_yards(c.par[h])) / (c.par[h] * 10.0) + between(0, 100) / 100.0;
    }
    for (int nine = 0; nine < 2; ++nine) {
        int holes[9];
        for (int k = 0; k < 9; ++k) holes[k] = nine * 9 + k + 1;
        std::sort(holes, holes + 9, [&](int a, int b) { return hardness[a] > hardness[b]; });
        const bool odd = (nine == 0) == odd_front;
        for (int k = 0; k < 9; ++k)
            c.handicap_rank[holes[k]] = static_cast<int16_t>(2 * k + (odd ? 1 : 2));
    }
}

float tenths(double v) {
    return static_cast<float>(static_cast<int>(v * 10 + 0.5) / 10.0);
}

// The course record in slot i of the directory and the file.
bool write_course(int i) {
    const DemoCourse& d = kCourseList[i];
    // Read first, as the card does: a record is only written over once it has been read.
    open_course.number = i;
    load_course_record();
    blank_course(open_course.record);
    put_text(open_course.record.name, sizeof open_course.record.name, d.name);
    double longer = 0;  // yards over the usual for the pars
    for (int h = 1; h <= kHoles; ++h) {
        open_course.record.par[h] = static_cast<int16_t>(d.pars[h - 1] - '0');
        open_course.record.total_par =
            static_cast<int16_t>(open_course.record.total_par + open_course.record.par[h]);
        open_course.record.yards[h] = hole_yards(open_course.record.par[h], d.slope);
        longer += open_course.record.yards[h] - usual_yards(open_course.record.par[h]);
    }
    rank_holes(open_course.record, i % 2 == 0);
    // The men's rating follows the length; the back tees play longer and the women's rating
    // is a stroke or two above par.
    const double mens = open_course.record.total_par - 1.2 + longer / 220.0 + between(-5, 5) / 10.0;
    open_course.record.ratings[0] = tenths(mens + 1.9);
    open_course.record.ratings[1] = tenths(mens);
    open_course.record.ratings[2] =
        tenths(open_course.record.total_par + 1.0 + between(0, 15) / 10.0);
    put_text(course_directory.names[i], sizeof course_directory.names[i], d.name);
    course_directory.numbers[i] = i;
    open_course.number = i;
    return save_course_record().ok();
}

struct DemoPlayer {
    const char* name;
    double over_per_hole;  // the player's usual strokes over par on a hole
    bool womens_rating;    // plays the forward tees
    int games;
    int first_day;  // day of the season of the first game
};

const DemoPlayer kPlayers[] = {
    {"HELEN", 0.95, true, 19, 0}, {"DAVE", 0.40, false, 15, 2}, {"MARCUS", 1.30, false, 14, 5},
    {"PRIYA", 0.70, true, 16, 1}, {"TOM", 1.60, false, 13, 8},  {"GRETA", 1.05, true, 17, 3},
};

const char* const kAnyWeather[] = {"Sunny", "Sunny, calm", "Partly cloudy", "Overcast",
                                   "Windy", "Cloudy",      "Light rain",    "Clear"};
const char* const kSummerWeather[] = {"Hot", "Hot & humid", "Breezy, warm", "Thunder later"};
const char* const kCoolWeather[] = {"Cool, fog", "Gusty, cold", "Chilly", "Showers"};

// Mostly any weather; now and then what belongs to the month.
const char* weather(int month) {
    if (!chance(0.3)) return kAnyWeather[between(0, 7)];
    return month >= 6 && month <= 8 ? kSummerWeather[between(0, 3)] : kCoolWeather[between(0, 3)];
}

// The season runs from April 6, 2024; day 0 is that Saturday. Returns the month.
int season_date(int day, char* out, size_t size) {
    int month = 4, mday = 6 + day;
    while (month < 12 && mday > days_in_month(month, 2024)) {
        mday -= days_in_month(month, 2024);
        ++month;
    }
    snprintf(out, size, "%02d/%02d/2024", month, mday);
    return month;
}

// Strokes on one hole: usually par and a few over, now and then a birdie; the low-ranked
// (hard) holes cost more.
int16_t hole_strokes(int par, int rank, double form) {
    const double over = form * (1.3 - 0.6 * (rank - 1) / 17.0);
    if (chance(0.13 - 0.06 * over))
        return static_cast<int16_t>(par == 5 && chance(0.04) ? 3 : par - 1);
    int extra = 0;
    for (int k = 0; k < 3; ++k) extra += chance(over / 3);
    if (chance(0.03)) ++extra;
    return static_cast<int16_t>(par + extra);
}

// One game on the course in the given slot, scored as the score sheet scores it.
void play_game(int n, int course, int day, const DemoPlayer& p, bool last) {
    open_book.current_line = open_book.insert_line = n;
    GameLine& g = open_book.lines[n];
    blank_game_line(g);
    char date[24];
    const int month = season_date(day, date, sizeof date);
    put_text(g.date, sizeof g.date, date);
    put_text(g.weather, sizeof g.weather, weather(month));
    open_course.number = course_directory.numbers[course];
    load_course_record();
    put_text(g.place, sizeof g.place, open_course.record.name);
    g.par = open_course.record.total_par;
    g.rating = open_course.record.ratings[p.womens_rating ? 2 : 1];
    // Now and then only the front nine, after work; never the latest game, whose card the
    // pictures show.
    g.holes_played = !last && chance(0.06) ? 9 : 18;
    const double form = p.over_per_hole * between(80, 120) / 100.0;
    for (int h = 1; h <= g.holes_played; ++h) {
        g.hole[h] =
            hole_strokes(open_course.record.par[h], open_course.record.handicap_rank[h], form);
        g.strokes += g.hole[h];
    }
    bool do_math = true;
    score_line(do_math);
}

bool write_player(int player_slot) {
    const DemoPlayer& p = kPlayers[player_slot];
    for (GameLine& g : open_book.lines) blank_game_line(g);
    int day = p.first_day;
    for (int n = 0; n < p.games; ++n) {
        // Half the games at the player's home course, the others anywhere.
        const int course = chance(0.5) ? player_slot % kDemoCourses : between(0, kDemoCourses - 1);
        play_game(n, course, day, p, n == p.games - 1);
        day += between(6, 14);
    }
    return save_file(player_slot).ok();
}

bool write_book() {
    blank_names();
    open_course.number = kCourses;
    load_course_record();  // makes places.rnd of blank records
    for (int i = 0; i < kDemoCourses; ++i) {
        if (!write_course(i)) return false;
    }
    sort_course_names();
    if (!save_course_names().ok()) return false;
    for (int player_slot = 0; player_slot < static_cast<int>(sizeof kPlayers / sizeof kPlayers[0]);
         ++player_slot) {
        put_text(player_directory.names[player_slot], sizeof player_directory.names[player_slot],
                 kPlayers[player_slot].name);
        if (!write_player(player_slot)) return false;
    }
    // Sorted only now: each book was saved under its player's slot of the table above.
    sort_player_names();
    return save_player_names().ok();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: varlo_demo_book DIRECTORY\n", stderr);
        return 2;
    }
    if (chdir(argv[1]) != 0) {
        perror(argv[1]);
        return 1;
    }
    if (!write_book()) {
        fprintf(stderr, "varlo_demo_book: a file could not be written in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
