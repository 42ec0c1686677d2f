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

void draw_holes(const int* nEw) {
    gotoxy(1, 3);
    for (int h = 1; h <= kHoles; ++h) {
        cprintf("         Shots on Hole %2d : %2d\r\n", h, nEw[h]);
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
bool enter_holes(int* nEw) {
    nEw[19] = nEw[20] = 0;
    draw_holes(nEw);
    for (int h = 1; h <= kHoles; ++h) {
        gotoxy(29, hole_row(h));
        if (IsKeyHit() == kEsc) return false;
        nEw[h] = hole_value(key, nEw[h]);
        tty_printf("%2d", nEw[h]);
        nEw[h <= 9 ? 19 : 20] += nEw[h];
    }
    return true;
}

}  // namespace

void input_shots() {
    int nEw[21] = {};
    ga& g = field[line];
    ClearVell();
    Write(81, 1, 15, "Esc - or Enter 0-9,A,B,C...");
    Color(14);
    for (int h = 1; h <= kHoles; ++h) nEw[h] = g.hole[h];
    for (;;) {
        if (!enter_holes(nEw)) return;
        Color(12);
        gotoxy(18, 24);
        cprintf("Front %d   Back %d    Total %d    This ok Y/N : ", nEw[19], nEw[20],
                nEw[19] + nEw[20]);
        key = GetYesNo();
        if (key == 'Y') break;
        Color(14);
    }
    for (int h = 1; h <= kHoles; ++h) g.hole[h] = static_cast<int16_t>(nEw[h]);
    g.scr = static_cast<float>(nEw[19] + nEw[20]);
    ClearVell();
}

int get_rate() {
    MakeCursor(0);
    int pick = 1;
    key = 10;
    gotoxy(1, 1);
    Color(14);
    clreol();
    Write(40, 1, 14, "<\xC4\xC4\xC4 Select Course Rate");
    while (key != kEnter) {
        gotoxy(9, 1);
        for (int i = 0; i < 3; ++i) {
            Color(i == pick ? 113 : 14);
            cprintf("  %4.1f  ", corse.rate[i]);
        }
        switch (IsKeyHit()) {
            case kEsc:
                pick = 3;
                key = kEnter;
                break;
            case kLeft: pick = (pick + 2) % 3; break;
            case kRight: pick = (pick + 1) % 3; break;
            default: break;
        }
    }
    return pick;
}
