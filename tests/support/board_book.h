// A book for the handicap board: every one of the 40 player slots named, the players with
// games in an order unlike their slots, written as the program's own file images.
#pragma once
#include <string>

// What the board book holds besides its plain players ("GOLFER nn").
inline constexpr char kBoardMarkupName[] = "<b>&\"'";  // slot 2: HTML's special characters
inline constexpr char kBoardNoDateName[] = "RAINED";   // slot 3: its last game has no date
inline constexpr char kBoardNoDate[] = "RAIN DAY";     // that game's stored date
// Slots 4 to 9: players who all end shown at handicap 7.1, in byte order of their names,
// case and an accent ("\x90" is "É" in code page 437) among them.
inline constexpr int kBoardTiedFirst = 3, kBoardTied = 6;
inline constexpr const char* kBoardTiedNames[kBoardTied] = {"Bob",  "Eve",  "Zoe",
                                                            "adam", "bob2", "\x90mile"};

// The seeded book (the courses and JOHN's 60 games in slot 1), then slots 2 to 40 named;
// the tied players' handicaps 7.07, 7.1 and 7.13;
// all but the last without_games slots get a score file of 1 to 15 games, handicaps from
// -4.0 up (so a minus sign shows) in no order of slot, and every fifth player one line
// out of use (handicap 0, 99 over) that no figure may count. False on a failed write.
bool seed_board_book(const std::string& dir, int without_games);
