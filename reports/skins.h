// The skins-game sheet for up to five marked players.
#pragma once

#include "records/players.h"

extern int skin[kPlayers];

void doskins();
void listp_skin(int mark);
void doskinprint(int dd);
void doplayerline(int name);
