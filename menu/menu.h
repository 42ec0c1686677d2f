// The player menu: the 40 name slots, the name editor, the sort, the save questions, and
// the doors to a player's score sheet and to the skins sheet.
#pragma once
#include "storage/files.h"

// The player menu, until Alt-X. names_read is what start-up's load_player_names returned: a file
// that could not be read is reported when the menu first shows, as is a folder that another
// copy holds.
void player_menu(const FileResult& names_read = FileResult{});
// True while the player names hold changes not yet saved.
bool player_names_changed();
void draw_menu_header();
void draw_player_names(int player_slot);
