// The key reader with its idle screen saver, and the one-line field editor.
#include "ui/keys.h"

#include <cstring>

#include "conio/conio.h"
#include "terminal/key_parser.h"
#include "ui/screen_kit.h"

namespace {

// The key reader's state, written only in this file.
struct KeyState {
    int last = kNoKey;                // the pending key code, or kNoKey
    IdleTimer idle;                   // the idle timer of next_key
    const char* open_text = nullptr;  // the text of the field open in the editor, or nullptr
    KeepTyped keep_open = nullptr;    // how its screen keeps it at a hang-up
};
KeyState key_state;

constexpr int kSaverMinutes = 5;
constexpr int kSaverPhaseMs = 500;
const char kMaker[] = "Quib Marlott Vensoria";
// Raw mode delivers Ctrl-C and Ctrl-\ as characters, not as the signals that end a program:
// they end nothing here, since the games typed since the last save would be lost, and say how
// to leave instead.
constexpr int kCtrlC = 3, kCtrlBackslash = 28;
const char kHowToLeave[] =
    " To leave VARLO: Esc to the player menu, then Alt-X or Ctrl-X X - press a key ";

// Ctrl-C pressed again, however often, keeps the way out on the screen.
bool is_break_key(int key) {
    return key == kCtrlC || key == kCtrlBackslash;
}

// Milliseconds until the clock's minute next changes: the saver can start only then.
int ms_to_next_minute() {
    return static_cast<int>(60 - clock_seconds() % 60) * 1000;
}

}  // namespace

int last_key() {
    return key_state.last;
}

void forget_key() {
    key_state.last = kNoKey;
}

void pass_key_on(int code) {
    key_state.last = code;
}

const IdleTimer& idle_timer() {
    return key_state.idle;
}

void reset_key_reader() {
    key_state = KeyState{};
}

int next_key() {
    // What a save's own check of the lock found (the folder held again) is said here, at the
    // next wait for a key, since the save has no screen of its own.
    show_folder_news();
    for (;;) {
        // One wait a key, up to the minute's turn, where the saver may start: no look for a
        // key of its own before it, which would be one more system call between keys.
        key_state.idle.start_minute = clock_minute();
        while (!wait_key(ms_to_next_minute())) {
            key_state.idle.last_minute = clock_minute();
            if ((key_state.idle.last_minute - key_state.idle.start_minute + 60) % 60 ==
                kSaverMinutes) {
                screen_saver();
                key_state.idle.start_minute = clock_minute();
            }
        }
        int c = getch();
        if (c == 0) c = getch() + 255;
        if (!is_break_key(c)) {
            end_row_25_notice();
            key_state.last = c;
            return key_state.last;
        }
        report_on_row_25_until(kHowToLeave, is_break_key);
    }
}

bool is_character_beyond_ascii(int code) {
    return (code >= 128 && code <= 255) || code == kOtherCharacter;
}

void screen_saver() {
    uint8_t saved[kScreenWidth * kScreenHeight * 2];
    gettext(1, 1, kScreenWidth, kScreenHeight, saved);
    set_cursor(0);
    wipe_screen();

    textattr(kSaverMakerAttribute);
    gotoxy(34, 12);
    cputs(kMaker);
    textattr(kSaverInitialsAttribute);
    const int initials[] = {34, 39, 47};
    for (int x : initials) {
        gotoxy(x, 12);
        putch(kMaker[x - 34]);
    }
    uint8_t banner[21 * 2];
    gettext(34, 12, 54, 12, banner);

    for (;;) {
        clrscr();
        int column = con_rand() % 57 + 1;
        int row = con_rand() % (kLastRow - 1) + 1;
        if (wait_key(kSaverPhaseMs)) break;
        puttext(column, row, column + 20, row, banner);
        if (wait_key(kSaverPhaseMs)) break;
    }
    puttext(1, 1, kScreenWidth, kScreenHeight, saved);
    gotoxy(1, 1);
    if (getch() == 0) getch();
}

namespace {

// One pass of the field editor over the key in `key`.
struct FieldEdit {
    int type;
    char* field;
    int width;
    int pos = 0;
    bool insert = false;
    bool done = false;
    bool abandoned = false;

    void refuse() { error_tone(); }
    void abandon() { done = abandoned = true; }
    void blank_from(int from) {
        for (int i = from; i < width; ++i) field[i] = ' ';
    }
    bool accepts(int c) const {
        switch (type) {
            case kFieldDigits: return c >= '0' && c <= '9';
            case kFieldNumber: return (c >= '0' && c <= '9') || c == '.';
            // A player name becomes a file name: no directory separator in it.
            case kFieldName: return c != '/';
            default: return true;
        }
    }
    void type_char(int c) {
        if (pos == width || c < 32 || c > 126) return refuse();
        if (!accepts(c)) {
            refuse();
            if (pos == 0 && (type == kFieldDigits || type == kFieldNumber)) abandon();
            return;
        }
        if (type == kFieldName && c == ' ') c = '_';
        if (insert) memmove(field + pos + 1, field + pos, width - pos - 1);
        field[pos++] = static_cast<char>(c);
    }
    void act(int code) {
        switch (code) {
            case kNoKey: break;
            case kBackspace:
                if (pos == 0) return refuse();
                field[--pos] = ' ';
                break;
            case kTab:
                if (pos + 8 < width - 1)
                    pos += 8;
                else
                    refuse();
                break;
            case kShiftTab:
                if (pos > 7)
                    pos -= 8;
                else
                    refuse();
                break;
            case kEnter: done = true; break;
            case kEsc: abandon(); break;
            case kAltL: blank_from(pos); break;
            case kHome: pos = 0; break;
            case kEnd: pos = width - 1; break;
            case kLeft:
                if (pos == 0)
                    refuse();
                else
                    --pos;
                break;
            case kRight:
                if (pos < width - 1)
                    ++pos;
                else
                    refuse();
                break;
            case kIns:
                insert = !insert;
                set_cursor(insert ? 2 : 1);
                break;
            case kDel:
                if (pos == width) return refuse();
                memmove(field + pos, field + pos + 1, width - pos - 1);
                field[width - 1] = ' ';
                break;
            default: type_char(code); break;
        }
    }
};

// Draws the field at its origin from position `from` on, each position in its own cell: a
// control character (the par field's line feed) shows nothing and never moves the drawing off
// the row.
void draw_field(int x, int y, int colour, const char* field, int from) {
    set_colour(colour);
    for (int i = 0; field[i]; ++i) {
        if (i < from) continue;
        gotoxy(x + i, y);
        if (static_cast<unsigned char>(field[i]) >= 32) putch(field[i]);
    }
}

}  // namespace

void keep_open_field() {
    if (key_state.open_text != nullptr && key_state.keep_open != nullptr)
        key_state.keep_open(key_state.open_text);
}

EditEnd edit_field(int type, char* field, KeepTyped keep_typed) {
    // The field is open for the rescue until the editor returns, however it ends.
    struct OpenField {
        OpenField(const char* text, KeepTyped keep) {
            key_state.open_text = text;
            key_state.keep_open = keep;
        }
        ~OpenField() { key_state.open_text = nullptr, key_state.keep_open = nullptr; }
    } while_open{field, keep_typed};
    int x = wherex(), y = wherey();
    FieldEdit edit{type, field, static_cast<int>(strlen(field))};
    gotoxy(x, y);
    while (!edit.done) {
        set_cursor(edit.insert ? 2 : 1);
        edit.act(key_state.last);
        // An abandoned field is drawn once more without its first cell, which keeps what it
        // showed: the caller puts the old value back there.
        draw_field(x, y, edit.insert ? kFieldInsert : kFieldOverwrite, field,
                   edit.abandoned ? 1 : 0);
        gotoxy(x + edit.pos, y);
        if (!edit.done) next_key();
    }
    set_cursor(0);
    return edit.abandoned ? EditEnd::kAbandoned : EditEnd::kAccepted;
}
