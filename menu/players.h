// The player names, their file "pl_names.seq", and the player menu.
#pragma once
#include "console/files.h"

inline constexpr int kPlayers = 40;

// 40 names of 8 characters and a zero byte; a blank entry is 8 blanks.
extern char p_name[kPlayers][9];

// Start-up: blanks the name and course tables.
void blank_names();
// Reads "pl_names.seq" and "co_names.seq". Returns the first of them that is there but
// could not be read (its table stays blank), for the caller to report.
FileResult load_pl_names();
// Saves the names whole; returns what happened.
FileResult save_pl_names();
void sort_pl_names();

// The player menu, until Alt-X. names_read is what start-up's load_pl_names returned: a file
// that could not be read is reported when the menu first shows, as is a folder that another
// copy holds.
void getting_file(const FileResult& names_read = FileResult{});
void DrawHeader();
void listp_name(int mark);
