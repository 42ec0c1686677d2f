// The score sheet of one player: the editing loop over the book's game lines, the offer of
// the last date, weather, place, par and rating typed in this run, and the save on leaving.
#include "scoresheet/sheet.h"

#include <cstdlib>
#include <cstring>

#include "conio/conio.h"
#include "courses/card.h"
#include "courses/picker.h"
#include "records/course.h"
#include "records/game.h"
#include "records/scoring.h"
#include "reports/printout.h"
#include "scoresheet/display.h"
#include "scoresheet/holes.h"
#include "ui/folder_guard.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

CarryForward carry;

namespace {

constexpr int kPage = 20;
constexpr int kLastLine = kGameLines - 1;

// The state of one visit to the sheet.
struct Sheet {
    bool open = false;  // the sheet is open (file_to_work runs)
    int mark = 0;
    int top = 0;     // first game line of the page
    int w_line = 4;  // screen row of the current line
    int c_col = 3;   // column of the editing cursor: 3, 18, 36, 51, 56, 63 or 68
    int screen = 0;  // 0 = screen 1, 1 = screen 2
    int save = 0;    // the book changed since it was loaded or saved: ask before leaving
    int quit = 0;
    int do_math = 0;  // a scoring of the current line is pending
};
// The visit under way, at namespace scope so that a hang-up's rescue sees a changed book.
Sheet sheet;

int next_column(int c) {
    switch (c) {
        case 3: return 18;
        case 18: return 36;
        case 36: return 51;
        case 51: return 56;
        case 56: return 63;
        case 63: return 68;
        default: return 3;
    }
}

int previous_column(int c) {
    switch (c) {
        case 68: return 63;
        case 63: return 56;
        case 56: return 51;
        case 51: return 36;
        case 36: return 18;
        case 18: return 3;
        default: return 68;
    }
}

int at_least_0(int v) {
    return v < 0 ? 0 : v;
}
int at_most(int v, int limit) {
    return v > limit ? limit : v;
}

bool blank(const char* text) {
    return text[0] == ' ';
}

// Copies a text field into another of size bytes; never reads or writes past either.
void copy_text(char* to, const char* from, size_t size) {
    size_t n = strnlen(from, size - 1);
    memcpy(to, from, n);
    to[n] = '\0';
}

void redraw(Sheet& s) {
    s.w_line = Screen1or2(s.screen, s.top);
}

void refuse() {
    ErrorSound();
}

// The book may change: the folder is this copy's and the book as it was read.
bool book_may_change(const Sheet& s) {
    char name[kMaxFileName];
    return may_change(score_file_on_disk(s.mark, name, sizeof name) ? name : nullptr);
}

// Offers the value last entered in this run for the column, when the line's field is empty.
void carry_forward(const Sheet& s) {
    ga& g = field[line];
    switch (s.c_col) {
        case 3:
            if (blank(g.dat) && !blank(carry.Date)) copy_text(g.dat, carry.Date, sizeof g.dat);
            break;
        case 18:
            if (blank(g.wea) && !blank(carry.Weather))
                copy_text(g.wea, carry.Weather, sizeof g.wea);
            break;
        case 36:
            if (blank(g.pla) && !blank(carry.place)) copy_text(g.pla, carry.place, sizeof g.pla);
            break;
        case 51:
            if (g.par == 0 && carry.paar > 50) g.par = carry.paar;
            break;
        case 56:
            if (g.rat == 0 && carry.ratte > 50) g.rat = carry.ratte;
            break;
        case 63:
            if (g.ply == 0) g.ply = 18;
            break;
        default: break;
    }
}

// The field editor's type for the column, and its buffer: a copy of a text field, or blanks
// as wide as the number.
int prepare_buffer(int c_col, char* pass) {
    const ga& g = field[line];
    switch (c_col) {
        case 3: copy_text(pass, g.dat, sizeof g.dat); return kFieldText;
        case 18: copy_text(pass, g.wea, sizeof g.wea); return kFieldText;
        case 36: copy_text(pass, g.pla, sizeof g.pla); return kFieldText;
        case 51: strcpy(pass, "  "); return kFieldDigits;
        case 56: strcpy(pass, "    "); return kFieldNumber;
        case 63: strcpy(pass, "  "); return kFieldDigits;
        default: strcpy(pass, "   "); return kFieldDigits;
    }
}

void store_text(const char* pass, char* line_field, char* memory, size_t size) {
    if (pass[0] == kEsc) return;
    copy_text(memory, pass, size);
    copy_text(line_field, pass, size);
}

// A typed number is kept only inside its column's range; a kept one makes the line due for
// scoring.
void store_number(Sheet& s, const char* pass) {
    ga& g = field[line];
    float trade = static_cast<float>(atof(pass));
    bool kept = false;
    switch (s.c_col) {
        case 51:
            kept = trade > 50;
            if (kept) g.par = carry.paar = trade;
            break;
        case 56:
            kept = trade > 50;
            if (kept) g.rat = carry.ratte = trade;
            break;
        case 63:
            kept = trade > 0 && trade < 19;
            if (kept) g.ply = trade;
            break;
        default:
            kept = trade > 0;
            if (kept) g.scr = trade;
            break;
    }
    if (kept) s.do_math = 1;
}

// A printable key on screen 1 starts the field editor on the current column with that key.
void type_into_column(Sheet& s) {
    s.save = 1;
    char pass[17];
    int type = prepare_buffer(s.c_col, pass);
    gotoxy(s.c_col, s.w_line);
    InPutString(type, pass);
    ga& g = field[line];
    switch (s.c_col) {
        case 3: store_text(pass, g.dat, carry.Date, sizeof g.dat); break;
        case 18: store_text(pass, g.wea, carry.Weather, sizeof g.wea); break;
        case 36: store_text(pass, g.pla, carry.place, sizeof g.pla); break;
        default: store_number(s, pass); break;
    }
    HighLightLine(s.c_col, s.w_line, line, s.screen, 1);
    gotoxy(s.c_col, s.w_line);
    // Anything but Esc ends the field as Enter would: the cursor goes on to the next column.
    key = key == kEsc ? kNoKey : kEnter;
}

// The directory entry named like the line's place sets place_ptr; the last equal one wins.
void look_up_place(const char* pla) {
    for (int i = 0; i < kCourses; ++i)
        if (strncmp(c_name[i], pla, sizeof c_name[i]) == 0) place_ptr = c_numb[i];
}

void choose_course(Sheet& s) {
    s.save = 1;
    int chosen = find_load();
    if (chosen >= kCourses || place_ptr >= kCourses) return;
    ga& g = field[line];
    s.do_math = 1;
    copy_text(carry.place, c_name[chosen], sizeof carry.place);
    copy_text(g.pla, carry.place, sizeof g.pla);
    g.par = carry.paar = corse.parc;
    g.rat = carry.ratte = corse.rate[1];
}

void choose_rating(Sheet& s) {
    look_up_place(field[line].pla);
    load_rec();
    if (place_ptr >= kCourses) return;
    s.do_math = 1;
    int pick = get_rate();
    if (pick > 2) return;
    carry.ratte = corse.rate[pick];
    field[line].rat = carry.ratte;
    s.save = 1;
}

// Alt-S on screen 1: the sub-screen that belongs to the column.
void selection(Sheet& s) {
    switch (s.c_col) {
        case 3:
        case 18:
            look_up_place(field[line].pla);
            load_rec();
            s.do_math = 1;
            carry.paar = corse.parc;
            adjust_c();
            break;
        case 36:
            if (book_may_change(s)) choose_course(s);
            break;
        case 56:
            if (book_may_change(s)) choose_rating(s);
            break;
        case 68:
            if (!book_may_change(s)) break;
            s.save = 1;
            s.do_math = 1;
            input_shots();
            break;
        default: break;
    }
    Menu1(s.mark);
    s.w_line = draw_scr1(s.top);
}

// Alt-D on line 0: every line moves up one place and the freed last slot is emptied.
void delete_oldest(Sheet& s) {
    memmove(&field[0], &field[1], sizeof(ga) * kLastLine);
    blank_game_line(field[kLastLine]);
    s.screen = 0;
    s.save = 1;
    line_max = at_most(get_last_line(), kLastLine);
    s.w_line = draw_scr1(s.top);
}

void move_up(Sheet& s) {
    if (line == 0) return refuse();
    HighLightLine(s.c_col, s.w_line, line, s.screen, 0);
    --line;
    --s.w_line;
    if (line < s.top) {
        --s.top;
        redraw(s);
    }
    HighLightLine(s.c_col, s.w_line, line, s.screen, 1);
}

void move_down(Sheet& s) {
    if (line >= line_max || line >= kLastLine) return refuse();
    HighLightLine(s.c_col, s.w_line, line, s.screen, 0);
    ++line;
    ++s.w_line;
    if (line > s.top + kPage - 1) {
        ++s.top;
        redraw(s);
    }
    HighLightLine(s.c_col, s.w_line, line, s.screen, 1);
}

void show_screen(Sheet& s, int screen) {
    if (s.screen == screen) return refuse();
    s.screen = screen;
    if (screen) MakeCursor(0);
    ClearVell();
    Menu1(s.mark);
    s.w_line = screen ? draw_scr2(s.top) : draw_scr1(s.top);
}

void act(Sheet& s) {
    switch (key) {
        case kEnter: s.c_col = next_column(s.c_col); break;
        case kBackspace: s.c_col = previous_column(s.c_col); break;
        case kEsc: s.quit = 1; break;
        case kHome:
            line = s.top = 0;
            redraw(s);
            break;
        case kEnd:
            line = line_max;
            s.top = at_least_0(line_max - (kPage - 1));
            redraw(s);
            break;
        case kPgUp:
            if (s.top == 0) return refuse();
            line = at_least_0(line - kPage);
            s.top = at_least_0(s.top - kPage);
            redraw(s);
            break;
        case kPgDn:
            line = at_most(line + kPage, line_max);
            s.top = at_most(s.top + kPage, line_max);
            redraw(s);
            break;
        case kUp: move_up(s); break;
        case kDown: move_down(s); break;
        case kAlt1: show_screen(s, 0); break;
        case kAlt2: show_screen(s, 1); break;
        case kAltS:
            if (s.screen == 0) selection(s);
            break;
        case kAltP:
            do_printout(s.mark);
            Menu1(s.mark);
            redraw(s);
            break;
        case kAltD:
            if (line != 0) return refuse();
            if (book_may_change(s)) delete_oldest(s);
            break;
        default: break;
    }
}

// The loop of key passes, until Esc.
void edit(Sheet& s) {
    while (!s.quit) {
        gotoxy(s.c_col, s.w_line);
        carry_forward(s);
        HighLightLine(s.c_col, s.w_line, line, s.screen, 1);
        gotoxy(s.c_col, s.w_line);
        if (s.screen == 0) MakeCursor(1);
        IsKeyHit();
        if (key >= 32 && key <= 126) {
            if (s.screen == 0 && book_may_change(s)) {
                type_into_column(s);
            } else if (s.screen == 0) {
                key = kNoKey;
            } else {
                refuse();
                key = kNoKey;
            }
        } else if (is_character_beyond_ascii(key)) {
            refuse();  // no column holds it, on either screen
            key = kNoKey;
        }
        act(s);
        MakeCursor(0);
        score_line(s.do_math);
        HighLightLine(s.c_col, s.w_line, line, s.screen, 1);
    }
}

}  // namespace

int changed_book() {
    return sheet.open && sheet.save ? sheet.mark : -1;
}

void file_to_work(int mark) {
    // Closed again however the call ends.
    struct Visit {
        Visit() { sheet = Sheet{}; }
        ~Visit() { sheet = Sheet{}; }
    } visit;
    Sheet& s = sheet;
    s.open = true;
    s.mark = mark;
    ClearVell();
    line = line_max = at_most(get_last_line(), kLastLine);
    s.top = at_least_0(line - (kPage - 1));
    Menu1(mark);
    redraw(s);
    for (;;) {
        edit(s);
        if (!s.save) return;
        draw_save();
        key = GetYesNo();
        if (key != 'Y') return;
        FileResult saved = save_file(mark);
        if (saved.ok()) return;
        // The book could not be saved: the sheet stays open rather than lose the games, so
        // the user can try again or leave without saving.
        ReportSaveError(saved);
        s.quit = 0;
        key = kNoKey;
        ClearVell();
        Menu1(mark);
        redraw(s);
    }
}
