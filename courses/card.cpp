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
#include "records/field_rules.h"
#include "records/game.h"
#include "ui/folder_guard.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace {

// What the per-hole editor says it changes, by card row.
const char* editor_title(CardRow row) {
    switch (row) {
        case CardRow::kYards: return "YARDS ";
        case CardRow::kHandicapRank: return "HANDI CAP ";
        case CardRow::kPar: return "PAR ";
        default: return "";
    }
}

bool editable(CardRow row) {
    return row == CardRow::kYards || row == CardRow::kHandicapRank || row == CardRow::kPar;
}

void store_value(CardRow row, int h, int16_t value) {
    CourseRecord edited = loaded_course().record;
    switch (row) {
        case CardRow::kYards: edited.yards[h] = value; break;
        case CardRow::kHandicapRank: edited.handicap_rank[h] = value; break;
        case CardRow::kPar: edited.par[h] = value; break;
        default: return;
    }
    change_course_record(edited);
}

// Leading blanks skipped, reading stops at the first non-digit; blanks give 0.
int16_t field_number(const char* text) {
    while (*text == ' ') ++text;
    int n = 0;
    for (; *text >= '0' && *text <= '9'; ++text) n = n * 10 + (*text - '0');
    return static_cast<int16_t>(n);
}

// The per-hole editor's walk over the holes; its cell is the hole's on the card.
struct HoleCursor {
    int hole = 1;
    int column() const { return cell_column(hole); }
    void next() { ++hole; }
    void back() { --hole; }
};

void show_value(CardRow row, const HoleCursor& c, int colour) {
    gotoxy(c.column(), card_row_y(row));
    set_colour(colour);
    draw_card_value(row, c.hole);
}

// The par field has two positions, the second holding a line feed so that it shows nothing.
const char* blank_field(CardRow row) {
    switch (row) {
        case CardRow::kYards: return "   ";
        case CardRow::kHandicapRank: return "  ";
        default: return " \n";
    }
}

// The hole whose field is open in the per-hole editor, for a hang-up's rescue.
struct HoleTyped {
    CardRow row = CardRow::kYards;
    int hole = 1;
};
HoleTyped hole_typed;

// At a hang-up, the hole's field goes into the record as typed, for the rescue.
void keep_typed_hole(const char* field_text) {
    store_value(hole_typed.row, hole_typed.hole, field_number(field_text));
}

// A digit opens the hole's field with that digit as its first keystroke; true when a value
// was stored.
bool type_value(CardRow row, const HoleCursor& c) {
    char field_text[4];
    strcpy(field_text, blank_field(row));
    gotoxy(c.column(), card_row_y(row));
    hole_typed = HoleTyped{row, c.hole};
    if (edit_field(kFieldDigits, field_text, keep_typed_hole) == EditEnd::kAbandoned) return false;
    store_value(row, c.hole, field_number(field_text));
    show_value(row, c, kValue);
    return true;
}

void set_total_par() {
    CourseRecord edited = loaded_course().record;
    int sum = 0;
    for (int h = 1; h <= kHoles; ++h) sum += edited.par[h];
    edited.total_par = static_cast<int16_t>(sum);
    change_course_record(edited);
}

void clear_for_editor(CardRow row) {
    gotoxy(1, kCommandRow);
    clreol();
    window(1, kCardSumsRow, kLastColumn, kLastRow);
    clrscr();
    window(1, 1, kLastColumn, kLastRow);
    draw_command_bar(kKeepRow, {{5, " Esc or Enter changes for "}});
    cprintf("%s", editor_title(row));
    set_colour(kValue);
    for (int h = 1; h <= kHoles; ++h) {
        gotoxy(cell_column(h), card_row_y(row));
        draw_card_value(row, h);
    }
}

// The course may change: the folder is this copy's, and the record and the directory, which
// its save writes, are as they were read. No change of the directory is pending here: the
// picker's naming passed the same check, so a directory changed meanwhile is read again.
bool course_may_change() {
    return may_change(
        {kCourseRecordsFile, nullptr, [](const char*) { return course_record_unchanged(); }},
        {kCourseDirectoryFile, reload_course_names});
}

void on_card_key(bool& save) {
    switch (last_key()) {
        case kAltR:
        case kAltY:
        case kAltC:
        case kAltP:
            if (!course_may_change()) return;
            break;
        default: break;
    }
    switch (last_key()) {
        case kAltR:
            save = true;
            edit_ratings();
            forget_key();
            break;
        case kAltY:
            save = true;
            edit_card_row(CardRow::kYards);
            break;
        case kAltC:
            save = true;
            edit_card_row(CardRow::kHandicapRank);
            break;
        case kAltP:
            save = true;
            edit_card_row(CardRow::kPar);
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
    if (!saved.opened && saved.error > 0 && strcmp(saved.file, kCourseRecordsFile) == 0)
        cprintf("Can't print");
    report_save_error(saved);
    return false;
}

void course_card() {
    bool save = false;
    set_cursor(0);
    for (;;) {
        pass_key_on(kEnter);
        while (last_key() != kEsc) {
            draw_card_top();
            draw_card_grid();
            next_key();
            on_card_key(save);
        }
        if (!save) return;
        draw_save();
        const bool yes = ask_yes_no();
        pass_key_on(answer_key(yes));
        // Edits the user chose not to save are no change to rescue.
        if (!yes) note_course_record_changed(false);
        if (!yes) return;
        if (save_course()) return;
        // The course could not be saved: the card stays open with its edits rather than
        // lose them at the next course load.
    }
}

void edit_card_row(CardRow row) {
    note_course_record_changed(true);
    clear_for_editor(row);
    set_cursor(1);
    HoleCursor c;
    bool quit = false;
    while (!quit) {
        show_value(row, c, kHighlight);
        gotoxy(c.column(), card_row_y(row));
        switch (next_key()) {
            case kEnter:
                show_value(row, c, kValue);
                c.next();
                break;
            case kBackspace:
                if (c.hole == 1) {
                    error_tone();
                    quit = true;
                    break;
                }
                show_value(row, c, kValue);
                c.back();
                break;
            case kEsc: quit = true; break;
            default:
                if (last_key() >= '0' && last_key() <= '9' && type_value(row, c)) c.next();
                break;
        }
        if (c.hole == kHoles + 1) quit = true;
    }
    set_cursor(0);
    forget_key();
    if (row == CardRow::kPar) set_total_par();
}

void draw_card_value(CardRow row, int hole) {
    if (editable(row)) cprintf("%3d", cell_value(row, hole));
}

namespace {

// The rating editor's three prompts, each ending at the column before the field, on every
// other row.
struct RatingPrompt {
    int x;
    int y;
    const char* text;
};
constexpr RatingPrompt kRatingPrompts[3] = {
    {30, 5, "Pro HC :"}, {29, 7, "Mens HC :"}, {12, 9, "Women or Intermediate HC :"}};
constexpr int kRatingColumn = 39;

}  // namespace

namespace {

// The rating whose field is open in the rating editor, for a hang-up's rescue.
struct RatingTyped {
    int which = 0;  // 0 pro, 1 men's, 2 women's or intermediate
};
RatingTyped rating_typed;

// At a hang-up, the rating's field goes into the record as typed, for the rescue.
void keep_typed_rating(const char* text) {
    CourseRecord edited = loaded_course().record;
    edited.ratings[rating_typed.which] = typed_number(text);
    change_course_record(edited);
}

}  // namespace

void edit_ratings() {
    char string[5] = "    ";
    note_course_record_changed(true);
    wipe_screen();
    draw_command_bar(kKeepRow, {{kCentred, " Esc or Enter HC number "}});
    for (const RatingPrompt& p : kRatingPrompts) write_at(p.x, p.y, kText, p.text);
    for (int i = 0; i < 3; ++i) {
        const int y = kRatingPrompts[i].y;
        gotoxy(kRatingColumn, y);
        forget_key();
        strcpy(string, "    ");
        rating_typed.which = i;
        if (edit_field(kFieldNumber, string, keep_typed_rating) == EditEnd::kAbandoned) return;
        CourseRecord edited = loaded_course().record;
        edited.ratings[i] = typed_number(string);
        change_course_record(edited);
        if (i < 2) write_at(kRatingColumn, y, kValue, string);
    }
}
