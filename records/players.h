// The player names and their file "pl_names.seq"; start-up also blanks and loads the course
// directory here.
#pragma once
#include <string_view>

#include "storage/files.h"

inline constexpr int kPlayers = 40;
inline constexpr int kPlayerNameLength = 8;  // characters of a stored name, padded with blanks
// The names' file.
inline constexpr const char kPlayerNamesFile[] = "pl_names.seq";

// The player directory, the image of "pl_names.seq": read, saved, blanked and changed by
// records/players alone.
struct PlayerDirectory {
    char names[kPlayers]
              [kPlayerNameLength + 1];  // and a zero byte each; a blank entry is all blanks
    // Every name blank (start-up and tests).
    void reset();
};
// The directory as every screen reads it.
const PlayerDirectory& players();
// Slot `slot` becomes the player `name` (8 characters blank-padded and a NUL); a slot out of
// the table changes nothing.
void set_player_name(int slot, const char (&name)[9]);

// Start-up: blanks the name and course tables.
void blank_names();
// The name in slot as the book holds it, without its padding blanks (empty for a blank slot
// or one out of range): what names the player's score file, the export's files and a print
// job. A blank inside the name is part of it ("JO ANN").
std::string_view player_name(int slot);
// The name in slot as the screens show and edit it: exactly 8 characters and a NUL, so a
// damaged name that ends early keeps its field's width; blanks for a slot out of range.
void padded_player_name(int slot, char (&out)[9]);
// A name as the directory stores it: cut or blank-padded to 8 characters, and a NUL.
void padded_player_name(std::string_view name, char (&out)[9]);
// Reads "pl_names.seq" and "co_names.seq". Returns the first of them that is there but
// could not be read (its table stays blank), for the caller to report.
FileResult load_player_names();
// Reads the names again from "pl_names.seq", blank where the file holds none.
FileResult reload_player_names();
// Saves the names whole; returns what happened.
FileResult save_player_names();
// Writes the names as a new file beside "pl_names.seq" (file_save_beside), for a hang-up's
// rescue; the result names it.
FileResult save_player_names_beside();
void sort_player_names();
