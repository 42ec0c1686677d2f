// The course card editor: the loaded course as a scorecard with the current game line and its
// score-type grid, the per-hole and rating editors, and the save of the record and directory.
#include "courses/card.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "conio/conio.h"
#include "courses/average.h"
#include "courses/card_view.h"
#include "courses/history.h"
#include "records/course.h"
#include "records/game.h"
#include "ui/folder_guard.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace {

const char* const kEditorTitles[] = {"", "YARDS ", "HANDI CAP ", "PAR "};

void store_value(int what, int h, int16_t value) {
    switch (what) {
        case 1: loaded_course.yards[h] = value; break;
        case 2: loaded_course.handicap_rank[h] = value; break;
        case 3: loaded_course.par[h] = value; break;
        default: break;
    }
}

// Leading blanks skipped, reading stops at the first non-digit; blanks give 0.
int16_t field_number(const char* text) {
    while (*text == ' ') ++text;
    int n = 0;
    for (; *text >= '0' && *text <= '9'; ++text) n = n * 10 + (*text - '0');
    return static_cast<int16_t>(n);
}

// The per-hole editor's walk: aa is the hole, bb its cell's column.
struct HoleCursor {
    int aa = 1;
    int bb = 2;
    void next() {
        bb += 4;
        if (++aa == 10) ++bb;
    }
    void back() {
        bb -= 4;
        if (--aa == 9) --bb;
    }
};

void show_value(int what, const HoleCursor& c, int colour) {
    gotoxy(c.bb, what + 4);
    set_colour(colour);
    draw_card_value(what, c.aa);
}

// The par field has two positions, the second holding a line feed so that it shows nothing.
const char* blank_field(int what) {
    switch (what) {
        case 1: return "   ";
        case 2: return "  ";
        default: return " \n";
    }
}

// A digit opens the hole's field with that digit as its first keystroke; true when a value
// was stored.
bool type_value(int what, const HoleCursor& c) {
    char pass[4];
    strcpy(pass, blank_field(what));
    gotoxy(c.bb, what + 4);
    if (edit_field(kFieldDigits, pass) == EditEnd::kAbandoned) return false;
    store_value(what, c.aa, field_number(pass));
    show_value(what, c, kValue);
    return true;
}

void set_total_par() {
    int sum = 0;
    for (int h = 1; h <= kHoles; ++h) sum += loaded_course.par[h];
    loaded_course.total_par = static_cast<int16_t>(sum);
}

void clear_for_editor(int what) {
    gotoxy(1, kCommandRow);
    clreol();
    window(1, 11, kLastColumn, kLastRow);
    clrscr();
    window(1, 1, kLastColumn, kLastRow);
    draw_command_bar(kKeepRow, {{5, " Esc or Enter changes for "}});
    cprintf("%s", kEditorTitles[what]);
    set_colour(kValue);
    for (int h = 1; h <= kHoles; ++h) {
        gotoxy(cell_column(h), what + 4);
        draw_card_value(what, h);
    }
}

// The course may change: the folder is this copy's, and the record and the directory, which
// its save writes, are as they were read. No change of the directory is pending here: the
// picker's naming passed the same check, so a directory changed meanwhile is read again.
bool course_may_change() {
    return may_write_folder() && unchanged_since_read(kCourseRecordsFile) &&
           unchanged_since_read(kCourseDirectoryFile, reload_course_names);
}

void on_card_key(int& save) {
    switch (last_key) {
        case kAltR:
        case kAltY:
        case kAltC:
        case kAltP:
            if (!course_may_change()) return;
            break;
        default: break;
    }
    switch (last_key) {
        case kAltR:
            save = 1;
            edit_ratings();
            last_key = kNoKey;
            break;
        case kAltY:
            save = 1;
            edit_card_row(1);
            break;
        case kAltC:
            save = 1;
            edit_card_row(2);
            break;
        case kAltP:
            save = 1;
            edit_card_row(3);
            break;
        case kAltH: course_history(); break;
        case kAltA: par_averages(); break;
        default: break;
    }
}

}  // namespace

// Writes the record and the directory as one change, both or neither; a failure is reported
// once, and the card keeps its edits.
bool save_course() {
    FileResult saved = save_course_and_names();
    if (saved.ok()) return true;
    if (!saved.opened && saved.error > 0 && strcmp(saved.file, "places.rnd") == 0)
        cprintf("Can't print");
    report_save_error(saved);
    return false;
}

void course_card() {
    int save = 0;
    set_cursor(0);
    for (;;) {
        last_key = kEnter;
        while (last_key != kEsc) {
            draw_card_top();
            draw_card_grid();
            next_key();
            on_card_key(save);
        }
        if (save != 1) return;
        draw_save();
        const bool yes = ask_yes_no();
        last_key = answer_key(yes);
        // Edits the user chose not to save are no change to rescue.
        if (!yes) course_changes.record = false;
        if (!yes) return;
        if (save_course()) return;
        // The course could not be saved: the card stays open with its edits rather than
        // lose them at the next course load.
    }
}

void edit_card_row(int what) {
    course_changes.record = true;
    clear_for_editor(what);
    set_cursor(1);
    HoleCursor c;
    bool quit = false;
    while (!quit) {
        show_value(what, c, kHighlight);
        gotoxy(c.bb, what + 4);
        switch (next_key()) {
            case kEnter:
                show_value(what, c, kValue);
                c.next();
                break;
            case kBackspace:
                if (c.aa == 1) {
                    error_tone();
                    quit = true;
                    break;
                }
                show_value(what, c, kValue);
                c.back();
                break;
            case kEsc: quit = true; break;
            default:
                if (last_key >= '0' && last_key <= '9' && type_value(what, c)) c.next();
                break;
        }
        if (c.aa == kHoles + 1) quit = true;
    }
    set_cursor(0);
    last_key = kNoKey;
    if (what == 3) set_total_par();
}

void draw_card_value(int what, int data) {
    if (what >= 1 && what <= 3) cprintf("%3d", cell_value(what, data));
}

void edit_ratings() {
    char string[5] = "    ";
    course_changes.record = true;
    wipe_screen();
    draw_command_bar(kKeepRow, {{kCentred, " Esc or Enter HC number "}});
    write_at(30, 5, kText, "Pro HC :");
    write_at(29, 7, kText, "Mens HC :");
    write_at(12, 9, kText, "Women or Intermediate HC :");
    for (int i = 0; i < 3; ++i) {
        const int y = 5 + 2 * i;
        gotoxy(39, y);
        last_key = kNoKey;
        strcpy(string, "    ");
        if (edit_field(kFieldNumber, string) == EditEnd::kAbandoned) return;
        loaded_course.ratings[i] = strtof(string, nullptr);
        if (i < 2) write_at(39, y, kValue, string);
    }
}
