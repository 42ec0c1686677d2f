// The score-sheet editing loop of one player's book.
#pragma once

// The last date, weather, place, par and rating entered on any sheet in this run, offered
// for the next empty line. Shared by all players.
struct CarryForward {
    char date[13] = "            ";
    char weather[16] = "               ";
    char place[15] = "              ";
    float par = 0;
    float rating = 0;
};
extern CarryForward carry;

void score_sheet(int player_slot);
// The slot of the player whose book is open on the score sheet with changes not yet saved;
// -1 when none is (for a hang-up's rescue).
int changed_book();
