// The score sheet of one player: the editing loop over the book's game lines, the offer of
// the last date, weather, place, par and rating typed in this run, and the save on leaving.
#include "scoresheet/sheet.h"

#include <cstdlib>
#include <cstring>

#include "conio/conio.h"
#include "courses/card.h"
#include "courses/picker.h"
#include "records/course.h"
#include "records/field_rules.h"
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
    bool open = false;  // the sheet is open (score_sheet runs)
    int mark = 0;
    int top = 0;         // first game line of the page
    int cursor_row = 4;  // screen row of the current line
    int column = 3;      // column of the editing cursor: 3, 18, 36, 51, 56, 63 or 68
    int screen = 0;      // 0 = screen 1, 1 = screen 2
    int save = 0;        // the book changed since it was loaded or saved: ask before leaving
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
    s.cursor_row = draw_page(s.screen, s.top);
}

void refuse() {
    error_tone();
}

// The book may change: the folder is this copy's and the book as it was read, under the name
// it was read by (a twin's book, whose name differs only in case, is not this one's).
bool book_may_change(const Sheet& s) {
    char name[kMaxFileName];
    if (!may_write_folder()) return false;
    return !score_file_on_disk(s.mark, name, sizeof name) ||
           part_unchanged_since_read(file_unchanged_since_read(name, NameMatch::kExact), name);
}

// Offers the value last entered in this run for the column, when the line's field is empty.
void carry_forward(const Sheet& s) {
    GameLine& g = game_lines[current_line];
    switch (s.column) {
        case 3:
            if (blank(g.date) && !blank(carry.date)) copy_text(g.date, carry.date, sizeof g.date);
            break;
        case 18:
            if (blank(g.weather) && !blank(carry.weather))
                copy_text(g.weather, carry.weather, sizeof g.weather);
            break;
        case 36:
            if (blank(g.place) && !blank(carry.place))
                copy_text(g.place, carry.place, sizeof g.place);
            break;
        case 51:
            if (g.par == 0 && carry.par > 50) g.par = carry.par;
            break;
        case 56:
            if (g.rating == 0 && carry.rating > 50) g.rating = carry.rating;
            break;
        case 63:
            if (g.holes_played == 0) g.holes_played = 18;
            break;
        default: break;
    }
}

// The field editor's type for the column, and its buffer: a copy of a text field, or blanks
// as wide as the number.
int prepare_buffer(int column, char* pass) {
    const GameLine& g = game_lines[current_line];
    switch (column) {
        case 3: copy_text(pass, g.date, sizeof g.date); return kFieldText;
        case 18: copy_text(pass, g.weather, sizeof g.weather); return kFieldText;
        case 36: copy_text(pass, g.place, sizeof g.place); return kFieldText;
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
    GameLine& g = game_lines[current_line];
    float trade = static_cast<float>(atof(pass));
    bool kept = false;
    switch (s.column) {
        case 51:
            kept = field_keeps(kSheetPar, trade);
            if (kept) g.par = carry.par = trade;
            break;
        case 56:
            kept = field_keeps(kSheetRating, trade);
            if (kept) g.rating = carry.rating = trade;
            break;
        case 63:
            kept = field_keeps(kSheetHolesPlayed, trade);
            if (kept) g.holes_played = trade;
            break;
        default:
            kept = field_keeps(kSheetStrokes, trade);
            if (kept) g.strokes = trade;
            break;
    }
    if (kept) s.do_math = 1;
}

// A printable key on screen 1 starts the field editor on the current column with that key.
void type_into_column(Sheet& s) {
    s.save = 1;
    char pass[17];
    int type = prepare_buffer(s.column, pass);
    gotoxy(s.column, s.cursor_row);
    edit_field(type, pass);
    GameLine& g = game_lines[current_line];
    switch (s.column) {
        case 3: store_text(pass, g.date, carry.date, sizeof g.date); break;
        case 18: store_text(pass, g.weather, carry.weather, sizeof g.weather); break;
        case 36: store_text(pass, g.place, carry.place, sizeof g.place); break;
        default: store_number(s, pass); break;
    }
    highlight_cell(s.column, s.cursor_row, current_line, s.screen, 1);
    gotoxy(s.column, s.cursor_row);
    // Anything but Esc ends the field as Enter would: the cursor goes on to the next column.
    last_key = last_key == kEsc ? kNoKey : kEnter;
}

// The directory entry named like the line's place sets loaded_record; the last equal one wins.
void look_up_place(const char* place) {
    for (int i = 0; i < kCourses; ++i)
        if (strncmp(course_names[i], place, sizeof course_names[i]) == 0)
            loaded_record = course_numbers[i];
}

void choose_course(Sheet& s) {
    s.save = 1;
    int chosen = pick_course();
    if (chosen >= kCourses || loaded_record >= kCourses) return;
    GameLine& g = game_lines[current_line];
    s.do_math = 1;
    copy_text(carry.place, course_names[chosen], sizeof carry.place);
    copy_text(g.place, carry.place, sizeof g.place);
    g.par = carry.par = loaded_course.total_par;
    g.rating = carry.rating = loaded_course.ratings[1];
}

void choose_rating(Sheet& s) {
    look_up_place(game_lines[current_line].place);
    load_course_record();
    if (loaded_record >= kCourses) return;
    s.do_math = 1;
    int pick = pick_rating();
    if (pick > 2) return;
    carry.rating = loaded_course.ratings[pick];
    game_lines[current_line].rating = carry.rating;
    s.save = 1;
}

// Alt-S on screen 1: the sub-screen that belongs to the column.
void selection(Sheet& s) {
    switch (s.column) {
        case 3:
        case 18:
            look_up_place(game_lines[current_line].place);
            load_course_record();
            s.do_math = 1;
            carry.par = loaded_course.total_par;
            course_card();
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
            enter_hole_strokes();
            break;
        default: break;
    }
    draw_sheet_bar(s.mark);
    s.cursor_row = draw_page_1(s.top);
}

// Alt-D on line 0: every line moves up one place and the freed last slot is emptied.
void delete_oldest(Sheet& s) {
    memmove(&game_lines[0], &game_lines[1], sizeof(GameLine) * kLastLine);
    blank_game_line(game_lines[kLastLine]);
    s.screen = 0;
    s.save = 1;
    insert_line = at_most(last_used_line(), kLastLine);
    s.cursor_row = draw_page_1(s.top);
}

void move_up(Sheet& s) {
    if (current_line == 0) return refuse();
    highlight_cell(s.column, s.cursor_row, current_line, s.screen, 0);
    --current_line;
    --s.cursor_row;
    if (current_line < s.top) {
        --s.top;
        redraw(s);
    }
    highlight_cell(s.column, s.cursor_row, current_line, s.screen, 1);
}

void move_down(Sheet& s) {
    if (current_line >= insert_line || current_line >= kLastLine) return refuse();
    highlight_cell(s.column, s.cursor_row, current_line, s.screen, 0);
    ++current_line;
    ++s.cursor_row;
    if (current_line > s.top + kPage - 1) {
        ++s.top;
        redraw(s);
    }
    highlight_cell(s.column, s.cursor_row, current_line, s.screen, 1);
}

void show_screen(Sheet& s, int screen) {
    if (s.screen == screen) return refuse();
    s.screen = screen;
    if (screen) set_cursor(0);
    wipe_screen();
    draw_sheet_bar(s.mark);
    s.cursor_row = screen ? draw_page_2(s.top) : draw_page_1(s.top);
}

void act(Sheet& s) {
    switch (last_key) {
        case kEnter: s.column = next_column(s.column); break;
        case kBackspace: s.column = previous_column(s.column); break;
        case kEsc: s.quit = 1; break;
        case kHome:
            current_line = s.top = 0;
            redraw(s);
            break;
        case kEnd:
            current_line = insert_line;
            s.top = at_least_0(insert_line - (kPage - 1));
            redraw(s);
            break;
        case kPgUp:
            if (s.top == 0) return refuse();
            current_line = at_least_0(current_line - kPage);
            s.top = at_least_0(s.top - kPage);
            redraw(s);
            break;
        case kPgDn:
            current_line = at_most(current_line + kPage, insert_line);
            s.top = at_most(s.top + kPage, insert_line);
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
            draw_sheet_bar(s.mark);
            redraw(s);
            report_print_failure();  // over the sheet drawn again; its key acts on nothing
            break;
        case kAltD:
            if (current_line != 0) return refuse();
            if (book_may_change(s)) delete_oldest(s);
            break;
        default: break;
    }
}

// The loop of key passes, until Esc.
void edit(Sheet& s) {
    while (!s.quit) {
        gotoxy(s.column, s.cursor_row);
        carry_forward(s);
        highlight_cell(s.column, s.cursor_row, current_line, s.screen, 1);
        gotoxy(s.column, s.cursor_row);
        if (s.screen == 0) set_cursor(1);
        next_key();
        if (last_key >= 32 && last_key <= 126) {
            if (s.screen == 0 && book_may_change(s)) {
                type_into_column(s);
            } else if (s.screen == 0) {
                last_key = kNoKey;
            } else {
                refuse();
                last_key = kNoKey;
            }
        } else if (is_character_beyond_ascii(last_key)) {
            refuse();  // no column holds it, on either screen
            last_key = kNoKey;
        }
        act(s);
        set_cursor(0);
        score_line(s.do_math);
        highlight_cell(s.column, s.cursor_row, current_line, s.screen, 1);
    }
}

}  // namespace

int changed_book() {
    return sheet.open && sheet.save ? sheet.mark : -1;
}

void score_sheet(int mark) {
    // Closed again however the call ends.
    struct Visit {
        Visit() { sheet = Sheet{}; }
        ~Visit() { sheet = Sheet{}; }
    } visit;
    Sheet& s = sheet;
    s.open = true;
    s.mark = mark;
    wipe_screen();
    current_line = insert_line = at_most(last_used_line(), kLastLine);
    s.top = at_least_0(current_line - (kPage - 1));
    draw_sheet_bar(mark);
    redraw(s);
    for (;;) {
        edit(s);
        if (!s.save) return;
        draw_save();
        last_key = ask_yes_no();
        if (last_key != 'Y') return;
        FileResult saved = save_file(mark);
        if (saved.ok()) return;
        // The book could not be saved: the sheet stays open rather than lose the games, so
        // the user can try again or leave without saving.
        report_save_error(saved);
        s.quit = 0;
        last_key = kNoKey;
        wipe_screen();
        draw_sheet_bar(mark);
        redraw(s);
    }
}
