// The player's score file: named after the player (the name without its padding blanks, then
// ".seq"), 120 game lines of 124 bytes read into open_book.lines and saved whole.
#pragma once
#include <cstddef>

#include "storage/files.h"

// What a score file's name ends in.
inline constexpr const char* kScoreFileExtension = kSeqExtension;

// True when file (regardless of letter case) is the name of the names' file or of the course
// directory's, which no score file may take.
bool names_a_directory_file(const char* file);
// The score file name of the player in slot player_slot: the name without its trailing blanks,
// then ".seq". False (and nothing usable in out) when the name may not be used as a file:
// blank, holding "/", or naming one of the two directory files.
bool score_file_name(int player_slot, char* out, size_t size);
// The name on disk of the player's score file: the file of score_file_name found regardless
// of letter case, unless that spelling belongs to another player whose name differs from
// this one only in case (JOHN and john each keep a book of their own). False as for
// score_file_name.
bool score_file_on_disk(int player_slot, char* out, size_t size);
// Reads the player's book into open_book.lines (blank lines when it has no score file). A score
// file that is there but cannot be read leaves open_book.lines blank and is returned, for the
// caller to report; it is then never saved over.
FileResult load_file(int player_slot);
// Saves all 120 lines of open_book.lines as the player's score file; returns what happened.
FileResult save_file(int player_slot);
// Writes all 120 game lines as a new file beside the player's score file (file_save_beside:
// NAME.seq.save, never over a file), for a hang-up's rescue; the result names it.
FileResult save_file_beside(int player_slot);
