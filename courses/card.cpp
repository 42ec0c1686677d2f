// The course card editor: the loaded course as a scorecard with the current game line and its
// score-type grid, the per-hole and rating editors, and the save of the record and directory.
#include "courses/card.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/conio.h"
#include "console/folder_lock.h"
#include "console/keys.h"
#include "normal/normal.h"
#include "records/course.h"
#include "records/game.h"
#include "stats/average.h"
#include "stats/history.h"

namespace {

constexpr int kGridTop = 13;
constexpr int kScoreTypes = 8;
constexpr int kParType = 3;
const char* const kEditorTitles[] = {"", "YARDS ", "HANDI CAP ", "PAR "};
const char* const kScoreLabels[kScoreTypes] = {"D Egl", "Eagle", "Bird",  "Par",
                                               "Bogie", "D Bog", "T Bog", "Other"};

// Column of the first character of hole h's cell.
int cell_column(int h) {
    return h <= 9 ? 4 * h - 2 : 4 * h - 1;
}

// A horizontal edge of both boxes, columns 1-74: corners, double lines, and a joint under
// or over each inner divider.
void edge_row(int y, char left, char joint, char right) {
    char edge[80];
    int n = 0;
    for (int box = 0; box < 2; ++box) {
        edge[n++] = left;
        for (int cell = 0; cell < 9; ++cell) {
            if (cell > 0) edge[n++] = joint;
            for (int k = 0; k < 3; ++k) edge[n++] = '\xCD';
        }
        edge[n++] = right;
    }
    edge[n] = '\0';
    Write(1, y, 14, edge);
}

// The cell values of a card row: 0 the hole numbers, 1 yards, 2 handicap ranks, 3 pars,
// 4 the game line's strokes. The course record is packed, so its fields are read by value.
int cell_value(int what, int h) {
    switch (what) {
        case 1: return corse.yards[h];
        case 2: return corse.hc[h];
        case 3: return corse.par[h];
        case 4: return field[line].hole[h];
        default: return h;
    }
}

// A row of 18 cells between the box edges: each value with "%3d" (a one-digit hole number in
// the middle) and a single divider; a backspace turns the dividers after holes 9 and 18 into
// the box edges.
void value_row(int y, int what, const char* label) {
    gotoxy(1, y);
    Color(14);
    cprintf("\xBA");
    for (int h = 1; h <= kHoles; ++h) {
        cprintf(what == 0 && h < 10 ? " %d \xB3" : "%3d\xB3", cell_value(what, h));
        if (h == 9) cprintf("\b\xBA\xBA");
    }
    cprintf("\b\xBA");
    if (label != nullptr) Write(75, y, 9, label);
}

void strokes_sums() {
    const ga& g = field[line];
    int front = 0, back = 0;
    for (int h = 1; h <= 9; ++h) front += g.hole[h];
    for (int h = 10; h <= kHoles; ++h) back += g.hole[h];
    Color(14);
    gotoxy(34, 11);
    cprintf("%3d", front);
    gotoxy(71, 11);
    cprintf("%3d", back);
    cprintf("  %3d", front + back);
}

// Hole h is in score type r when it was played in exactly par - 3 + r strokes.
bool marked(int r, int h) {
    const int s = field[line].hole[h];
    return s != 0 && s == corse.par[h] - 3 + r;
}

void grid_cell(bool star, bool par_row) {
    if (star) {
        Color(par_row ? 127 : 15);
        cprintf(" *");
        Color(par_row ? 126 : 14);
        cprintf(" \xB3");
    } else {
        Color(par_row ? 126 : 14);
        cprintf("   \xB3");
    }
}

// Each row ends with a new line and the double line that opens the next one; the bottom
// edges then cover the one left on row 21.
void grid() {
    gotoxy(2, kGridTop);
    for (int r = 0; r < kScoreTypes; ++r) {
        for (int h = 1; h <= kHoles; ++h) {
            grid_cell(marked(r, h), r == kParType);
            if (h == 9) {
                Color(14);
                cprintf("\b\xBA\xBA");
            }
        }
        Color(14);
        cprintf("\b\xBA");
        Color(11);
        cprintf("%s", kScoreLabels[r]);
        Color(14);
        cprintf("\n\r\xBA");
    }
    edge_row(21, '\xC8', '\xCF', '\xBC');
}

void menu_bar() {
    gotoxy(1, 1);
    Color(112);
    clreol();
    Write(7, 1, 113, "Esc to exit   History   Rates   Yards   Handi Cap   Par   Average");
    Write(7, 1, 116, "Esc");
    Write(21, 1, 116, "H");
    Write(31, 1, 116, "R");
    Write(39, 1, 116, "Y");
    Write(53, 1, 116, "C");
    Write(59, 1, 116, "P");
    Write(65, 1, 116, "A");
}

void store_value(int what, int h, int16_t value) {
    switch (what) {
        case 1: corse.yards[h] = value; break;
        case 2: corse.hc[h] = value; break;
        case 3: corse.par[h] = value; break;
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
    Color(colour);
    PrintChange(what, c.aa);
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
    InPutString(kFieldDigits, pass);
    if (pass[0] == 27) return false;
    store_value(what, c.aa, field_number(pass));
    show_value(what, c, 15);
    return true;
}

void set_total_par() {
    int sum = 0;
    for (int h = 1; h <= kHoles; ++h) sum += corse.par[h];
    corse.parc = static_cast<int16_t>(sum);
}

void clear_for_editor(int what) {
    gotoxy(1, 1);
    clreol();
    window(1, 11, 80, 25);
    clrscr();
    window(1, 1, 80, 25);
    Write(5, 1, 113, " Esc or Enter changes for ");
    cprintf("%s", kEditorTitles[what]);
    Color(15);
    for (int h = 1; h <= kHoles; ++h) {
        gotoxy(cell_column(h), what + 4);
        PrintChange(what, h);
    }
}

void on_card_key(int& save) {
    switch (key) {
        case kAltR:
            save = 1;
            change_rate();
            key = kNoKey;
            break;
        case kAltY:
            save = 1;
            change(1);
            break;
        case kAltC:
            save = 1;
            change(2);
            break;
        case kAltP:
            save = 1;
            change(3);
            break;
        case kAltH: history(); break;
        case kAltA: Average(); break;
        default: break;
    }
}

}  // namespace

// Writes the record, then the directory, as one change of the folder; each failure is
// reported. A copy that may not write the folder says so once.
bool save_course() {
    FolderWrite writing;
    FileResult record = save_rec();
    if (!record.ok()) {
        if (!record.opened && record.error > 0) cprintf("Can't print");
        ReportSaveError(record);
        if (record.error == kFolderHeld) return false;
    }
    FileResult names = save_co_names();
    if (!names.ok()) ReportSaveError(names);
    return record.ok() && names.ok();
}

void adjust_c() {
    int save = 0;
    MakeCursor(0);
    for (;;) {
        key = kEnter;
        while (key != kEsc) {
            top_half();
            grid();
            IsKeyHit();
            on_card_key(save);
        }
        if (save != 1) return;
        draw_save();
        key = GetYesNo();
        if (key != 'Y') return;
        if (save_course()) return;
        // The course could not be saved: the card stays open with its edits rather than
        // lose them at the next course load.
    }
}

void top_half() {
    const co& c = corse;
    ClearVell();
    menu_bar();
    gotoxy(1, 2);
    Color(15);
    // The name as glyphs in its 14 cells (blank after an early end), so the par stays put.
    char name[24];
    snprintf(name, sizeof name, "  %-14.14s ", c.cname);
    cput_glyphs(name);
    cprintf("%d ", c.parc);
    cprintf("    Rates  %4.1f  %4.1f  %4.1f", c.rate[0], c.rate[1], c.rate[2]);
    edge_row(3, '\xC9', '\xD1', '\xBB');
    value_row(4, 0, nullptr);
    value_row(5, 1, "Yards");
    value_row(6, 2, "HC");
    value_row(7, 3, "Par");
    edge_row(8, '\xCC', '\xD8', '\xB9');
    value_row(9, 4, nullptr);
    edge_row(10, '\xC8', '\xCF', '\xBC');
    strokes_sums();
    edge_row(12, '\xC9', '\xD1', '\xBB');
    Write(1, kGridTop, 14, "\xBA");
}

void change(int what) {
    clear_for_editor(what);
    MakeCursor(1);
    HoleCursor c;
    bool quit = false;
    while (!quit) {
        show_value(what, c, 113);
        gotoxy(c.bb, what + 4);
        switch (IsKeyHit()) {
            case kEnter:
                show_value(what, c, 15);
                c.next();
                break;
            case kBackspace:
                if (c.aa == 1) {
                    ErrorSound();
                    quit = true;
                    break;
                }
                show_value(what, c, 15);
                c.back();
                break;
            case kEsc: quit = true; break;
            default:
                if (key >= '0' && key <= '9' && type_value(what, c)) c.next();
                break;
        }
        if (c.aa == kHoles + 1) quit = true;
    }
    MakeCursor(0);
    key = kNoKey;
    if (what == 3) set_total_par();
}

void PrintChange(int what, int data) {
    if (what >= 1 && what <= 3) cprintf("%3d", cell_value(what, data));
}

void change_rate() {
    char string[5] = "    ";
    ClearVell();
    Write(81, 1, 113, " Esc or Enter HC number ");
    Write(30, 5, 14, "Pro HC :");
    Write(29, 7, 14, "Mens HC :");
    Write(12, 9, 14, "Women or Intermediate HC :");
    for (int i = 0; i < 3; ++i) {
        const int y = 5 + 2 * i;
        gotoxy(39, y);
        key = kNoKey;
        strcpy(string, "    ");
        InPutString(kFieldNumber, string);
        if (string[0] == 27) return;
        corse.rate[i] = strtof(string, nullptr);
        if (i < 2) Write(39, y, 15, string);
    }
}
