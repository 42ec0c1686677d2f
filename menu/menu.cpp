// The player menu: the 40 name slots in two columns, the name editor, the sort, the save
// questions, and the doors to a player's score sheet and to the skins sheet.
#include "menu/menu.h"

#include <cstdio>
#include <cstring>

#include "conio/conio.h"
#include "menu/rescue.h"
#include "records/game.h"
#include "records/players.h"
#include "reports/skins.h"
#include "scoresheet/sheet.h"
#include "storage/folder_lock.h"
#include "ui/folder_guard.h"
#include "ui/keys.h"
#include "ui/roster.h"
#include "ui/screen_kit.h"

namespace {

// Where the menu stands: the heading, the slots under it (ui/roster) and the question to save
// the names on the row above the last.
constexpr int kHeadingRow = 2;
constexpr int kSaveNamesColumn = 23;
constexpr int kSaveNamesRow = 24;
static_assert(kPlayers == 2 * kRosterRows, "the slots fill the roster's two columns");

struct MenuState {
    int player_slot = 0;
    bool changed = false;
    char buffer[kPlayerNameLength + 1];
};
// The menu of this run, at namespace scope so that a hang-up's rescue sees changed names.
MenuState menu_state;

void ask_to_save_names(MenuState& m) {
    if (m.changed) {
        write_at(kSaveNamesColumn, kSaveNamesRow, kSaveBox, " Save Names File Y/N : ");
        set_cursor(1);
        const bool yes = ask_yes_no();
        set_cursor(0);
        if (yes) {
            FileResult saved = save_player_names();
            // Names that were not saved stay changed, so leaving asks again.
            if (!saved.ok()) return report_save_error(saved);
        }
    }
    m.changed = false;
}

void open_player(MenuState& m) {
    if (players().names[m.player_slot][0] == ' ') return;
    char file_name[kPlayerNameLength + 8];
    if (!score_file_name(m.player_slot, file_name, sizeof file_name)) return error_tone();
    ask_to_save_names(m);
    // A book that is there but cannot be read is not opened: nothing typed into it could
    // be saved without replacing the games it holds.
    FileResult loaded = load_file(m.player_slot);
    if (!loaded.ok()) return report_read_error(loaded);
    wipe_screen();
    score_sheet(m.player_slot);
    set_cursor(0);
    wipe_screen();
    draw_menu_header();
}

// The names file as another copy left it, read again and shown: the menu holds no change of
// its own then, since every change before passed the check.
FileResult read_names_again() {
    FileResult read = reload_player_names();
    draw_menu_header();
    return read;
}
// What a change of the names writes: the names file, read again when another copy changed it.
constexpr GuardedFile kGuardedNames{kPlayerNamesFile, read_names_again};

// At a hang-up, a name half typed goes into the names as it stands, for the rescue.
void keep_typed_name(const char* text) {
    char name[kPlayerNameLength + 1];
    snprintf(name, sizeof name, "%-*.*s", kPlayerNameLength, kPlayerNameLength, text);
    char stored[kPlayerNameLength + 1];
    padded_player_name(menu_state.player_slot, stored);
    if (strcmp(name, stored) == 0) return;
    set_player_name(menu_state.player_slot, name);
    menu_state.changed = true;
}

void edit_name(MenuState& m) {
    padded_player_name(m.player_slot, m.buffer);
    forget_key();
    if (edit_field(kFieldName, m.buffer, keep_typed_name) == EditEnd::kAbandoned) return;
    set_player_name(m.player_slot, m.buffer);
    m.changed = true;
}

void act(MenuState& m) {
    switch (last_key()) {
        case kEnter: open_player(m); break;
        case kAltE:
            if (may_change(kGuardedNames)) edit_name(m);
            break;
        case kAltS:
            if (!may_change(kGuardedNames)) break;
            m.changed = true;
            sort_player_names();
            break;
        case kAltA: {
            if (!may_change(kGuardedNames)) break;
            wipe_screen();
            FileResult saved = save_player_names();
            if (saved.ok())
                m.changed = false;
            else
                report_save_error(saved);
            draw_menu_header();
            break;
        }
        case kAltK:
            skins_screen();
            draw_menu_header();
            break;
        case kUp:
        case kDown:
        case kLeft:
        case kRight: m.player_slot = roster_move(m.player_slot, last_key(), kPlayers); break;
        default: break;
    }
}

}  // namespace

void draw_menu_header() {
    draw_command_bar(kCommandBarGap, {{1, "Alt", kCommandAlt},
                                      {24, "~E~dit"},
                                      {31, "~S~ort"},
                                      {38, "s~A~ve"},
                                      {45, "s~K~ins"},
                                      {53, "e~X~it"},
                                      {60, "~Enter~"}});
    write_at(1, kHeadingRow, kListHeading, "Player names:");
}

void draw_player_names(int player_slot) {
    set_cursor(0);
    char name[kPlayerNameLength + 1];
    for (int i = 0; i < kPlayers; ++i) {
        padded_player_name(i, name);
        write_at(roster_column(i), roster_row(i), i == player_slot ? kHighlight : kText, name);
    }
    gotoxy(roster_column(player_slot), roster_row(player_slot));
}

bool player_names_changed() {
    return menu_state.changed;
}

void player_menu(const FileResult& names_read) {
    MenuState& m = menu_state;
    m = MenuState{};
    memset(m.buffer, ' ', kPlayerNameLength);
    m.buffer[kPlayerNameLength] = '\0';
    wipe_screen();
    pass_key_on(kEnter);
    draw_menu_header();
    draw_player_names(m.player_slot);
    take_folder_if_free();
    show_folder_mark();
    report_folder_access();
    if (!names_read.ok()) report_read_error(names_read);
    report_rescue_files();
    for (;;) {
        while (last_key() != kAltX) {
            draw_player_names(m.player_slot);
            con_flush();
            next_key();
            // Back at the menu: a copy whose folder's holder has left becomes the holder. The
            // lock file's checks come with the next key, before it acts, not after an update:
            // work done between an update's write and the wait holds the update back (the
            // terminal's side often gets it only once the program sleeps).
            take_folder_if_free();
            act(m);
        }
        if (!m.changed) break;
        draw_save();
        if (!ask_yes_no()) break;
        FileResult saved = save_player_names();
        if (saved.ok()) break;
        // The names could not be saved: stay in the menu rather than lose them, so the user
        // can try again or leave without saving.
        report_save_error(saved);
        forget_key();
        wipe_screen();
        draw_menu_header();
    }
    wipe_screen();
}
