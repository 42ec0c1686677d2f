// The player menu: the 40 name slots in two columns, the name editor, the sort, the save
// questions, and the doors to a player's score sheet and to the skins sheet.
#include "menu/menu.h"

#include <cstring>

#include "conio/conio.h"
#include "menu/rescue.h"
#include "platform/folder_lock.h"
#include "records/game.h"
#include "records/players.h"
#include "reports/skins.h"
#include "scoresheet/sheet.h"
#include "ui/folder_guard.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace {

constexpr int kNameWidth = 8;
constexpr int kColumn = 20;  // slots per column

struct MenuState {
    int mark = 0;
    bool changed = false;
    char buffer[kNameWidth + 1];
};
// The menu of this run, at namespace scope so that a hang-up's rescue sees changed names.
MenuState menu_state;

// The entry as exactly 8 characters: a damaged name that ends early is shown and edited
// padded with blanks, so the field keeps its width.
void padded(char* out, const char* entry) {
    size_t n = strnlen(entry, kNameWidth);
    memcpy(out, entry, n);
    memset(out + n, ' ', kNameWidth - n);
    out[kNameWidth] = '\0';
}

// A command word in 113 with its key letter over it in 116.
void command(int x, const char* word, int hot) {
    Write(x, 1, 113, word);
    char letter[2] = {word[hot], '\0'};
    Write(x + hot, 1, 116, letter);
}

void ask_to_save_names(MenuState& m) {
    if (m.changed) {
        Write(23, 24, 64, " Save Names File Y/N : ");
        MakeCursor(1);
        int answer = GetYesNo();
        MakeCursor(0);
        if (answer == 'Y') {
            FileResult saved = save_pl_names();
            // Names that were not saved stay changed, so leaving asks again.
            if (!saved.ok()) return ReportSaveError(saved);
        }
    }
    m.changed = false;
}

void open_player(MenuState& m) {
    if (p_name[m.mark][0] == ' ') return;
    char file_name[kNameWidth + 8];
    if (!score_file_name(m.mark, file_name, sizeof file_name)) return ErrorSound();
    ask_to_save_names(m);
    // A book that is there but cannot be read is not opened: nothing typed into it could
    // be saved without replacing the games it holds.
    FileResult loaded = load_file(m.mark);
    if (!loaded.ok()) return ReportReadError(loaded);
    ClearVell();
    file_to_work(m.mark);
    MakeCursor(0);
    ClearVell();
    DrawHeader();
}

// The names may change: the folder is this copy's and the names file as it was read. A names
// file that another copy changed meanwhile is read again at the user's key: the menu holds
// no change of its own then, since every change before passed this check.
bool names_may_change() {
    if (!may_write_folder()) return false;
    if (unchanged_since_read(kPlayerNamesFile, reload_pl_names)) return true;
    DrawHeader();
    return false;
}

void edit_name(MenuState& m) {
    padded(m.buffer, p_name[m.mark]);
    key = kNoKey;
    InPutString(kFieldName, m.buffer);
    if (m.buffer[0] == kEsc) return;
    memcpy(p_name[m.mark], m.buffer, sizeof m.buffer);
    m.changed = true;
}

void act(MenuState& m) {
    switch (key) {
        case kEnter: open_player(m); break;
        case kAltE:
            if (names_may_change()) edit_name(m);
            break;
        case kAltS:
            if (!names_may_change()) break;
            m.changed = true;
            sort_pl_names();
            break;
        case kAltA: {
            if (!names_may_change()) break;
            ClearVell();
            FileResult saved = save_pl_names();
            if (saved.ok())
                m.changed = false;
            else
                ReportSaveError(saved);
            DrawHeader();
            break;
        }
        case kAltK:
            doskins();
            DrawHeader();
            break;
        case kUp: m.mark = m.mark == 0 ? kPlayers - 1 : m.mark - 1; break;
        case kDown: m.mark = m.mark == kPlayers - 1 ? 0 : m.mark + 1; break;
        case kLeft:
            if (m.mark - kColumn >= 0) m.mark -= kColumn;
            break;
        case kRight:
            if (m.mark + kColumn <= kPlayers - 1) m.mark += kColumn;
            break;
        default: break;
    }
}

}  // namespace

void DrawHeader() {
    Color(112);
    gotoxy(1, 1);
    clreol();
    Write(1, 1, 120, "Alt");
    command(24, "Edit", 0);
    command(31, "Sort", 0);
    command(38, "sAve", 1);
    command(45, "sKins", 1);
    command(53, "eXit", 1);
    Write(60, 1, 116, "Enter");
    Write(1, 2, 8, "Player names:");
}

void listp_name(int mark) {
    MakeCursor(0);
    char name[kNameWidth + 1];
    for (int i = 0; i < kPlayers; ++i) {
        padded(name, p_name[i]);
        Write(i < kColumn ? 10 : 50, 3 + i % kColumn, i == mark ? 113 : 14, name);
    }
    gotoxy(mark < kColumn ? 10 : 50, 3 + mark % kColumn);
}

bool player_names_changed() {
    return menu_state.changed;
}

void getting_file(const FileResult& names_read) {
    MenuState& m = menu_state;
    m = MenuState{};
    memset(m.buffer, ' ', kNameWidth);
    m.buffer[kNameWidth] = '\0';
    ClearVell();
    key = kEnter;
    DrawHeader();
    listp_name(m.mark);
    take_folder_if_free();
    show_folder_mark();
    ReportFolderAccess();
    if (!names_read.ok()) ReportReadError(names_read);
    report_rescue_files();
    for (;;) {
        while (key != kAltX) {
            listp_name(m.mark);
            // Back at the menu: a copy whose folder's holder has left becomes the holder.
            take_folder_if_free();
            IsKeyHit();
            act(m);
        }
        if (!m.changed) break;
        draw_save();
        if (GetYesNo() != 'Y') break;
        FileResult saved = save_pl_names();
        if (saved.ok()) break;
        // The names could not be saved: stay in the menu rather than lose them, so the user
        // can try again or leave without saving.
        ReportSaveError(saved);
        key = kNoKey;
        ClearVell();
        DrawHeader();
    }
    ClearVell();
}
