// The player names, their file "pl_names.seq", and the player menu.
#pragma once

inline constexpr int kPlayers = 40;

// 40 names of 8 characters and a zero byte; a blank entry is 8 blanks.
extern char p_name[kPlayers][9];

// Start-up: blanks the name and course tables.
void blank_names();
void load_pl_names();
// On a failed write it reports the file (ReportSaveError) and returns false.
bool save_pl_names();
void sort_pl_names();

void getting_file();
void DrawHeader();
void listp_name(int mark);
