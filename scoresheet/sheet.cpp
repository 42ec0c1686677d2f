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

constexpr int kLastLine = kGameLines - 1;
constexpr float kFullRound = 18;  // holes played offered for a new line
constexpr int kEditBuffer = 17;   // the field editor's buffer: the widest column and its NUL

constexpr bool every_column_fits_the_buffer() {
    for (const SheetColumnSpec& c : kSheetColumns)
        if (c.width + 1 > kEditBuffer) return false;
    return true;
}
static_assert(every_column_fits_the_buffer());

// The state of one visit to the sheet.
struct Sheet {
    bool open = false;                        // the sheet is open (score_sheet runs)
    int player_slot = 0;                      // the player whose book is open
    int top = 0;                              // first game line of the page
    int cursor_row = kSheetFirstRow;          // screen row of the current line
    SheetColumn column = SheetColumn::kDate;  // the column of the editing cursor
    SheetPage page = SheetPage::kEntered;     // the page on the screen
    bool ask_before_leaving = false;          // a change was begun: leaving asks whether to save
    bool quit = false;                        // the sheet closes after this pass
    bool do_math = false;                     // a scoring of the current line is pending
};
// The visit under way, at namespace scope so that a hang-up's rescue sees a changed book.
Sheet sheet;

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
    s.cursor_row = draw_page(s.page, s.top);
}

// Redraws the current line, plain or highlighted, with the cell under the cursor.
void redraw_current(const Sheet& s, bool highlighted) {
    redraw_line(s.page, s.cursor_row, book().current_line, highlighted, s.column);
}

void refuse() {
    error_tone();
}

// The book may change: the folder is this copy's and the book as it was read, under the name
// it was read by (a twin's book, whose name differs only in case, is not this one's).
bool book_may_change(const Sheet& s) {
    char name[kMaxFileName];
    bool on_disk = score_file_on_disk(s.player_slot, name, sizeof name);
    return may_change({on_disk ? name : nullptr, nullptr, [](const char* file) {
                           return file_unchanged_since_read(file, NameMatch::kExact);
                       }});
}

// The current line as a copy to change, and the changed copy handed back to the book.
GameLine current_game() {
    return book().lines[book().current_line];
}

void keep_current_game(const GameLine& g) {
    put_game_line(book().current_line, g);
}

// The carry-forward memory of a column: the last text or number entered in it in this run, or
// null for a column that carries nothing forward.
char* carried_text(SheetColumn column) {
    switch (column) {
        case SheetColumn::kDate: return carry.date;
        case SheetColumn::kWeather: return carry.weather;
        case SheetColumn::kPlace: return carry.place;
        default: return nullptr;
    }
}

float* carried_number(SheetColumn column) {
    switch (column) {
        case SheetColumn::kPar: return &carry.par;
        case SheetColumn::kRating: return &carry.rating;
        default: return nullptr;
    }
}

// Offers the value last entered in this run for the column, when the line's field is empty.
void carry_forward(const Sheet& s) {
    GameLine g = current_game();
    const SheetColumnSpec& c = column_spec(s.column);
    if (c.text) {
        const char* memory = carried_text(s.column);
        if (!memory || !blank(c.text->read(g)) || blank(memory)) return;
        copy_text(c.text->write(g), memory, static_cast<size_t>(c.width + 1));
        return keep_current_game(g);
    }
    float& value = g.*c.number;
    if (value != 0) return;
    const float* memory = carried_number(s.column);
    if (memory && *memory > c.offered_above) value = *memory;
    if (s.column == SheetColumn::kPlayed) value = kFullRound;
    keep_current_game(g);
}

// The field editor's buffer for the column: a copy of a text field, or blanks as wide as the
// number.
void prepare_buffer(const SheetColumnSpec& c, char* field_text) {
    if (c.text) {
        copy_text(field_text, c.text->read(book().lines[book().current_line]),
                  static_cast<size_t>(c.width + 1));
        return;
    }
    memset(field_text, ' ', static_cast<size_t>(c.width));
    field_text[c.width] = '\0';
}

// A typed text is kept in the line and in the carry-forward memory.
void store_text(const SheetColumnSpec& c, const char* field_text) {
    size_t size = static_cast<size_t>(c.width + 1);
    if (char* memory = carried_text(c.column)) copy_text(memory, field_text, size);
    GameLine g = current_game();
    copy_text(c.text->write(g), field_text, size);
    keep_current_game(g);
}

// A typed number is kept only inside its column's range; a kept one makes the line due for
// scoring.
void store_number(Sheet& s, const SheetColumnSpec& c, const char* field_text) {
    float typed_value = typed_number(field_text);
    if (!field_keeps(*c.kept, typed_value)) return;
    GameLine g = current_game();
    g.*c.number = typed_value;
    keep_current_game(g);
    if (float* memory = carried_number(c.column)) *memory = typed_value;
    s.do_math = true;
}

// At a hang-up, the field being typed goes into its line as typed, for the rescue: a text
// as it stands, a number when its column would keep it.
void keep_typed_field(const char* field_text) {
    const SheetColumnSpec& c = column_spec(sheet.column);
    GameLine g = current_game();
    if (c.text) {
        copy_text(c.text->write(g), field_text, static_cast<size_t>(c.width + 1));
    } else {
        float typed_value = static_cast<float>(atof(field_text));
        if (blank(field_text) || !field_keeps(*c.kept, typed_value)) return;
        g.*c.number = typed_value;
    }
    keep_current_game(g);
}

// A printable key on screen 1 starts the field editor on the current column with that key.
void type_into_column(Sheet& s) {
    s.ask_before_leaving = true;
    const SheetColumnSpec& c = column_spec(s.column);
    char field_text[kEditBuffer];
    prepare_buffer(c, field_text);
    gotoxy(c.x, s.cursor_row);
    if (edit_field(c.field_type, field_text, keep_typed_field) == EditEnd::kAccepted) {
        if (c.text)
            store_text(c, field_text);
        else
            store_number(s, c, field_text);
    }
    redraw_current(s, true);
    gotoxy(c.x, s.cursor_row);
    // Anything but Esc ends the field as Enter would: the cursor goes on to the next column.
    pass_key_on(last_key() == kEsc ? kNoKey : kEnter);
}

void choose_course(Sheet& s) {
    s.ask_before_leaving = true;
    int chosen = pick_course();
    if (chosen >= kNoCourse || loaded_course().number >= kNoCourse) return;
    GameLine g = current_game();
    s.do_math = true;
    copy_text(carry.place, courses().names[chosen], sizeof carry.place);
    copy_text(g.place, carry.place, sizeof g.place);
    g.par = carry.par = loaded_course().record.total_par;
    g.rating = carry.rating = loaded_course().record.ratings[1];
    keep_current_game(g);
}

void choose_rating(Sheet& s) {
    choose_course_named(book().lines[book().current_line].place);
    load_course_record();
    if (loaded_course().number >= kNoCourse) return;
    s.do_math = true;
    int pick = pick_rating();
    if (pick >= kNoRating) return;
    carry.rating = loaded_course().record.ratings[pick];
    GameLine g = current_game();
    g.rating = carry.rating;
    keep_current_game(g);
    s.ask_before_leaving = true;
}

// Alt-S on screen 1: the sub-screen that belongs to the column.
void selection(Sheet& s) {
    switch (s.column) {
        case SheetColumn::kDate:
        case SheetColumn::kWeather:
            choose_course_named(book().lines[book().current_line].place);
            load_course_record();
            s.do_math = true;
            carry.par = loaded_course().record.total_par;
            course_card();
            break;
        case SheetColumn::kPlace:
            if (book_may_change(s)) choose_course(s);
            break;
        case SheetColumn::kRating:
            if (book_may_change(s)) choose_rating(s);
            break;
        case SheetColumn::kStrokes:
            if (!book_may_change(s)) break;
            s.ask_before_leaving = true;
            s.do_math = true;
            enter_hole_strokes();
            break;
        default: break;
    }
    draw_sheet_bar(s.player_slot);
    s.cursor_row = draw_page(SheetPage::kEntered, s.top);
}

// Alt-D on line 0: every line moves up one place and the freed last slot is emptied.
void delete_oldest(Sheet& s) {
    drop_oldest_game_line();
    s.page = SheetPage::kEntered;
    s.ask_before_leaving = true;
    set_insertion_line(at_most(first_free_line(), kLastLine));
    s.cursor_row = draw_page(s.page, s.top);
}

void move_up(Sheet& s) {
    if (book().current_line == 0) return refuse();
    redraw_current(s, false);
    set_current_line(book().current_line - 1);
    --s.cursor_row;
    if (book().current_line < s.top) {
        --s.top;
        redraw(s);
    }
    redraw_current(s, true);
}

void move_down(Sheet& s) {
    if (book().current_line >= book().insert_line || book().current_line >= kLastLine)
        return refuse();
    redraw_current(s, false);
    set_current_line(book().current_line + 1);
    ++s.cursor_row;
    if (book().current_line > s.top + kSheetPageRows - 1) {
        ++s.top;
        redraw(s);
    }
    redraw_current(s, true);
}

void show_page(Sheet& s, SheetPage page) {
    if (s.page == page) return refuse();
    s.page = page;
    if (page == SheetPage::kDerived) set_cursor(0);
    wipe_screen();
    draw_sheet_bar(s.player_slot);
    redraw(s);
}

void act(Sheet& s) {
    switch (last_key()) {
        case kEnter: s.column = next_column(s.column); break;
        case kBackspace: s.column = previous_column(s.column); break;
        case kEsc: s.quit = true; break;
        case kHome:
            set_current_line(0);
            s.top = 0;
            redraw(s);
            break;
        case kEnd:
            set_current_line(book().insert_line);
            s.top = at_least_0(book().insert_line - (kSheetPageRows - 1));
            redraw(s);
            break;
        case kPgUp:
            if (s.top == 0) return refuse();
            set_current_line(at_least_0(book().current_line - kSheetPageRows));
            s.top = at_least_0(s.top - kSheetPageRows);
            redraw(s);
            break;
        case kPgDn:
            set_current_line(at_most(book().current_line + kSheetPageRows, book().insert_line));
            s.top = at_most(s.top + kSheetPageRows, book().insert_line);
            redraw(s);
            break;
        case kUp: move_up(s); break;
        case kDown: move_down(s); break;
        case kAlt1: show_page(s, SheetPage::kEntered); break;
        case kAlt2: show_page(s, SheetPage::kDerived); break;
        case kAltS:
            if (s.page == SheetPage::kEntered) selection(s);
            break;
        case kAltP:
            do_printout(s.player_slot);
            draw_sheet_bar(s.player_slot);
            redraw(s);
            report_print_failure();  // over the sheet drawn again; its key acts on nothing
            break;
        case kAltD:
            if (book().current_line != 0) return refuse();
            if (book_may_change(s)) delete_oldest(s);
            break;
        default: break;
    }
}

// The loop of key passes, until Esc.
void edit(Sheet& s) {
    while (!s.quit) {
        const int x = column_spec(s.column).x;
        gotoxy(x, s.cursor_row);
        carry_forward(s);
        redraw_current(s, true);
        gotoxy(x, s.cursor_row);
        if (s.page == SheetPage::kEntered) set_cursor(1);
        next_key();
        if (last_key() >= 32 && last_key() <= 126) {
            if (s.page == SheetPage::kEntered && book_may_change(s)) {
                type_into_column(s);
            } else if (s.page == SheetPage::kEntered) {
                forget_key();
            } else {
                refuse();
                forget_key();
            }
        } else if (is_character_beyond_ascii(last_key())) {
            refuse();  // no column holds it, on either screen
            forget_key();
        }
        act(s);
        set_cursor(0);
        score_line(s.do_math);
        redraw_current(s, true);
    }
}

}  // namespace

int changed_book() {
    return sheet.open && sheet.ask_before_leaving ? sheet.player_slot : -1;
}

void score_sheet(int player_slot) {
    // Closed again however the call ends.
    struct Visit {
        Visit() { sheet = Sheet{}; }
        ~Visit() { sheet = Sheet{}; }
    } visit;
    Sheet& s = sheet;
    s.open = true;
    s.player_slot = player_slot;
    wipe_screen();
    set_current_line(at_most(first_free_line(), kLastLine));
    set_insertion_line(book().current_line);
    s.top = at_least_0(book().current_line - (kSheetPageRows - 1));
    draw_sheet_bar(player_slot);
    redraw(s);
    for (;;) {
        edit(s);
        if (!s.ask_before_leaving) return;
        draw_save();
        const bool yes = ask_yes_no();
        pass_key_on(answer_key(yes));
        if (!yes) return;
        FileResult saved = save_file(player_slot);
        if (saved.ok()) return;
        // The book could not be saved: the sheet stays open rather than lose the games, so
        // the user can try again or leave without saving.
        report_save_error(saved);
        s.quit = false;
        forget_key();
        wipe_screen();
        draw_sheet_bar(player_slot);
        redraw(s);
    }
}
