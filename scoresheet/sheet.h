// The score-sheet editing loop of one player's book.
#pragma once

// The last date, weather, place, par and rating entered on any sheet in this run, offered
// for the next empty line. Shared by all players.
struct CarryForward {
    char Date[13] = "            ";
    char Weather[16] = "               ";
    char place[15] = "              ";
    float paar = 0;
    float ratte = 0;
};
extern CarryForward carry;

void file_to_work(int mark);
// The slot of the player whose book is open on the score sheet with changes not yet saved;
// -1 when none is (for a hang-up's rescue).
int changed_book();
