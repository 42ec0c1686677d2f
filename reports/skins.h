// The skins-game sheet for up to five marked players.
#pragma once

#include "records/players.h"

extern int skins_marked[kPlayers];

void skins_screen();
void draw_skins_players(int mark);
void print_skins_card(int dd);
void print_skins_player_line(int name);
