// Game lines: the record of one game, the open player's table of 120 of them, and the
// player's score file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/files.h"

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
    float strokes;            // strokes
    float over_par;           // derived: over par for 18 holes
    float over_par_per_hole;  // derived: over par per hole
    float handicap_percent;   // derived: handicap percentage
    float against_handicap;   // derived: 18-hole over par less the handicap before
    float
        running_handicap;  // derived: running handicap; the line is in use exactly when it is not 0
    float score_types;     // derived: packed count of score types ("DEBP.bdto")
    int16_t hole[20];      // strokes on holes 1..18; 0 = not entered; 0 and 19 unused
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

// The open player's game lines, oldest first.
extern GameLine game_lines[kGameLines];
// The current game line of the score sheet, and the insertion line (never above 119).
extern int current_line;
extern int insert_line;

// The blank game line: blank texts, every number 0.
void blank_game_line(GameLine& g);
// The score file name of the player in slot player_slot: the name without its trailing blanks,
// then ".seq". False (and nothing usable in out) when the name may not be used as a file:
// blank, holding "/", or naming one of the two directory files.
bool score_file_name(int player_slot, char* out, size_t size);
// The name on disk of the player's score file: the file of score_file_name found regardless
// of letter case, unless that spelling belongs to another player whose name differs from
// this one only in case (JOHN and john each keep a book of their own). False as for
// score_file_name.
bool score_file_on_disk(int player_slot, char* out, size_t size);
// Reads the player's book into game_lines (blank lines when it has no score file). A score file
// that is there but cannot be read leaves game_lines blank and is returned, for the caller to
// report; it is then never saved over.
FileResult load_file(int player_slot);
// Saves all 120 lines of game_lines as the player's score file; returns what happened.
FileResult save_file(int player_slot);
// Writes all 120 game lines as a new file beside the player's score file (file_save_beside:
// NAME.seq.save, never over a file), for a hang-up's rescue; the result names it.
FileResult save_file_beside(int player_slot);
int first_free_line();
