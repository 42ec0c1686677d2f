// A book for the handicap board: every one of the 40 player slots named, the players with
// games in an order unlike their slots, written as the program's own file images.
#pragma once
#include <string>

// What the board book holds besides its plain players ("GOLFER nn").
inline constexpr char kBoardMarkupName[] = "<b>&\"'";  // slot 2: HTML's special characters
inline constexpr char kBoardNoDateName[] = "RAINED";   // slot 3: its last game has no date
inline constexpr char kBoardNoDate[] = "RAIN DAY";     // that game's stored date

// The seeded book (the courses and JOHN's 60 games in slot 1), then slots 2 to 40 named;
// all but the last without_games slots get a score file of 1 to 15 games, handicaps from
// -4.0 up (so a minus sign shows) in no order of slot, and every fifth player one line
// out of use (handicap 0, 99 over) that no figure may count. False on a failed write.
bool seed_board_book(const std::string& dir, int without_games);
