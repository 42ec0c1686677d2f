// The two small dialogs of the score sheet: the strokes of a game typed hole by hole, one key
// per hole, and the choice of one of the loaded course's three ratings on row 1.
#include "scoresheet/holes.h"

#include "conio/conio.h"
#include "records/course.h"
#include "records/field_rules.h"
#include "records/game.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace {

// The strokes typed in the form: a copy of the line's until the user confirms them.
struct HoleEntry {
    int strokes[kHoles + 1] = {};  // per hole, index 1..18
    int front = 0;                 // the sum of holes 1-9 in this pass
    int back = 0;                  // the sum of holes 10-18 in this pass
};

void draw_holes(const HoleEntry& e) {
    for (int h = 1; h <= kHoles; ++h) {
        gotoxy(1, hole_row(h));
        cprintf("         Shots on Hole %2d : %2d", h, e.strokes[h]);
    }
}

// A hole's strokes from one key: a digit is 0-9, a letter 10 and up (A or a = 10), as far as
// the hole entry's field keeps; any other key keeps the value.
int hole_value(int k, int old) {
    int value = old;
    if (k >= '0' && k <= '9') value = k - '0';
    if (k >= 'A' && k <= 'Z') value = k - 'A' + 10;
    if (k >= 'a' && k <= 'z') value = k - 'a' + 10;
    return field_keeps(kEntryHoleStrokes, static_cast<float>(value)) ? value : old;
}

// One pass over the 18 holes; false when left with Esc.
bool enter_holes(HoleEntry& e) {
    e.front = e.back = 0;
    draw_holes(e);
    for (int h = 1; h <= kHoles; ++h) {
        gotoxy(kHoleValueColumn, hole_row(h));
        if (next_key() == kEsc) return false;
        e.strokes[h] = hole_value(last_key(), e.strokes[h]);
        tty_printf("%2d", e.strokes[h]);
        (h <= 9 ? e.front : e.back) += e.strokes[h];
    }
    return true;
}

}  // namespace

void enter_hole_strokes() {
    HoleEntry e;
    GameLine g = book().lines[book().current_line];
    wipe_screen();
    draw_command_bar(kKeepRow, {{kCentred, "Esc - or Enter 0-9,A,B,C...", kNotice}});
    set_colour(kText);
    for (int h = 1; h <= kHoles; ++h) e.strokes[h] = g.hole[h];
    for (;;) {
        if (!enter_holes(e)) return;
        set_colour(kConfirm);
        gotoxy(kHoleSummaryColumn, kHoleSummaryRow);
        cprintf("Front %d   Back %d    Total %d    This ok Y/N : ", e.front, e.back,
                e.front + e.back);
        const bool yes = ask_yes_no();
        pass_key_on(answer_key(yes));
        if (yes) break;
        set_colour(kText);
    }
    for (int h = 1; h <= kHoles; ++h) g.hole[h] = static_cast<int16_t>(e.strokes[h]);
    g.strokes = static_cast<float>(e.front + e.back);
    put_game_line(book().current_line, g);
    wipe_screen();
}

int pick_rating() {
    set_cursor(0);
    int pick = 1;
    forget_key();
    draw_command_bar(kText, {{kRatingPromptColumn, "<\xC4\xC4\xC4 Select Course Rate", kText}});
    while (last_key() != kEnter) {
        gotoxy(kRatingsColumn, kCommandRow);
        for (int i = 0; i < 3; ++i) {
            set_colour(i == pick ? kHighlight : kText);
            cprintf("  %4.1f  ", loaded_course().record.ratings[i]);
        }
        switch (next_key()) {
            case kEsc:
                pick = kNoRating;
                pass_key_on(kEnter);
                break;
            case kLeft: pick = (pick + 2) % 3; break;
            case kRight: pick = (pick + 1) % 3; break;
            default: break;
        }
    }
    return pick;
}
