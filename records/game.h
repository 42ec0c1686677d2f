// Game lines: the record of one game and the open player's table of 120 of them; the
// player's score file that holds them is records/score_file.h, included here for the screens
// that load and save the lines they show.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/score_file.h"
#include "storage/files.h"

inline constexpr int kGameLines = 120;
inline constexpr int kHoles = 18;

// One game line, 124 bytes, stored as it stands in the score file (little-endian).
struct GameLine {
    char date[13];            // date as typed, 12 characters + NUL
    char weather[16];         // weather, 15 characters + NUL
    char place[15];           // course name, 14 characters + NUL
    float par;                // par for 18 holes
    float rating;             // course rating; 50.0 or less means none
    float holes_played;       // holes played, 1..18
    float strokes;            // the game's total; the holes' sum when entered hole by hole
    float over_par;           // derived: over par for 18 holes
    float over_par_per_hole;  // derived: over par per hole
    float handicap_percent;   // derived: handicap percentage
    float against_handicap;   // derived: 18-hole over par less the handicap before
    // derived: the running handicap; the line is in use exactly when it is not 0
    float running_handicap;
    float score_types;  // derived: packed count of score types ("DEBP.bdto")
    int16_t hole[20];   // strokes on holes 1..18; 0 = not entered; 0 and 19 unused
};
static_assert(sizeof(GameLine) == 124);
static_assert(offsetof(GameLine, weather) == 13 && offsetof(GameLine, place) == 29 &&
              offsetof(GameLine, par) == 44);
static_assert(offsetof(GameLine, rating) == 48 && offsetof(GameLine, holes_played) == 52 &&
              offsetof(GameLine, strokes) == 56);
static_assert(offsetof(GameLine, over_par) == 60 && offsetof(GameLine, over_par_per_hole) == 64 &&
              offsetof(GameLine, handicap_percent) == 68);
static_assert(offsetof(GameLine, against_handicap) == 72 &&
              offsetof(GameLine, running_handicap) == 76 && offsetof(GameLine, score_types) == 80);
static_assert(offsetof(GameLine, hole) == 84);

// The open book: the open player's game lines and the score sheet's cursor over them. Kept by
// records/ (game, score_file, scoring), which alone changes it; see "Who writes what" in
// docs/ARCHITECTURE.md.
struct OpenBook {
    GameLine lines[kGameLines];  // the open player's game lines, oldest first
    int current_line = 0;        // the score sheet's current game line
    int insert_line = 0;         // the insertion line (never above 119)
    // Every line blank, both lines 0 (start-up and tests).
    void reset();
};
// The open book as every screen reads it.
const OpenBook& book();

// The changes the screens and the import ask of the open book. A line or a line number out of
// the table changes nothing.
// Game line `line` becomes g.
void put_game_line(int line, const GameLine& g);
// The whole table becomes lines (the import's merged book).
void put_game_lines(const GameLine (&lines)[kGameLines]);
// The score sheet's current line.
void set_current_line(int line);
// The insertion line (never above 119).
void set_insertion_line(int line);
// A full book makes room: every line moves up one, the oldest goes and the last is blank.
void drop_oldest_game_line();

// The blank game line: blank texts, every number 0.
void blank_game_line(GameLine& g);
int first_free_line();
