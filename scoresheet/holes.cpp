// The two small dialogs of the score sheet: the strokes of a game typed hole by hole, one key
// per hole, and the choice of one of the loaded course's three ratings on row 1.
#include "scoresheet/holes.h"

#include "conio/conio.h"
#include "records/course.h"
#include "records/game.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace {

// Screen row of hole h: holes 1-9 on rows 3-11, holes 10-18 on rows 13-21.
int hole_row(int h) {
    return h <= 9 ? h + 2 : h + 3;
}

void draw_holes(const int* entered) {
    gotoxy(1, 3);
    for (int h = 1; h <= kHoles; ++h) {
        cprintf("         Shots on Hole %2d : %2d\r\n", h, entered[h]);
        if (h == 9) tty_printf("\n");
    }
}

// A hole's strokes from one key: a digit is 0-9, a letter 10 and up (A or a = 10); any other
// key keeps the value.
int hole_value(int k, int old) {
    if (k >= '0' && k <= '9') return k - '0';
    if (k >= 'A' && k <= 'Z') return k - 'A' + 10;
    if (k >= 'a' && k <= 'z') return k - 'a' + 10;
    return old;
}

// One pass over the 18 holes; false when left with Esc.
bool enter_holes(int* entered) {
    entered[19] = entered[20] = 0;
    draw_holes(entered);
    for (int h = 1; h <= kHoles; ++h) {
        gotoxy(29, hole_row(h));
        if (next_key() == kEsc) return false;
        entered[h] = hole_value(last_key(), entered[h]);
        tty_printf("%2d", entered[h]);
        entered[h <= 9 ? 19 : 20] += entered[h];
    }
    return true;
}

}  // namespace

void enter_hole_strokes() {
    int entered[21] = {};
    GameLine g = book().lines[book().current_line];
    wipe_screen();
    draw_command_bar(kKeepRow, {{kCentred, "Esc - or Enter 0-9,A,B,C...", kNotice}});
    set_colour(kText);
    for (int h = 1; h <= kHoles; ++h) entered[h] = g.hole[h];
    for (;;) {
        if (!enter_holes(entered)) return;
        set_colour(kConfirm);
        gotoxy(18, 24);
        cprintf("Front %d   Back %d    Total %d    This ok Y/N : ", entered[19], entered[20],
                entered[19] + entered[20]);
        const bool yes = ask_yes_no();
        pass_key_on(answer_key(yes));
        if (yes) break;
        set_colour(kText);
    }
    for (int h = 1; h <= kHoles; ++h) g.hole[h] = static_cast<int16_t>(entered[h]);
    g.strokes = static_cast<float>(entered[19] + entered[20]);
    put_game_line(book().current_line, g);
    wipe_screen();
}

int pick_rating() {
    set_cursor(0);
    int pick = 1;
    forget_key();
    draw_command_bar(kText, {{40, "<\xC4\xC4\xC4 Select Course Rate", kText}});
    while (last_key() != kEnter) {
        gotoxy(9, 1);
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
