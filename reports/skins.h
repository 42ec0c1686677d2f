// The skins-game sheet for up to five marked players.
#pragma once

#include "records/players.h"

extern int skins_marked[kPlayers];

void skins_screen();
void draw_skins_players(int player_slot);
// manual: ask_print_mode's answer, 1 when the printer was set to condensed print by hand.
void print_skins_card(bool manual);
void print_skins_player_line(int slot);
