// The title screen shown once at start-up: random shaded bands, three raised plates, the
// title in large letters, the credits with a shimmering author line, and "Press any key".
#include "ui/title.h"

#include <cstring>

#include "conio/conio.h"
#include "ui/screen_kit.h"

namespace {

constexpr int kBands = 11;
constexpr int kTitleWidth = 64;
constexpr int kShimmerMs = 40;  // between the two colours of the author line

// The large letters, drawn with the letters of the VT100 line-drawing set: l k m j corners
// (top-left, top-right, bottom-left, bottom-right), q horizontal, x vertical, t u tees.
const char* const kTitle[3] = {
    " qqk    lqq   lqqqqqqqqk   lqqqqqqqk    x            lqqqqqqqqk ",
    "   mk  lj     tqqqqqqqqu   tqqwqqqqj    x            x        x ",
    "    mqqj      x        x   x  mqqqqk    mqqqqqqqqq   mqqqqqqqqj ",
};

char line_drawing(char c) {
    switch (c) {
        case 'l': return '\xDA';
        case 'k': return '\xBF';
        case 'm': return '\xC0';
        case 'j': return '\xD9';
        case 'q': return '\xC4';
        case 'x': return '\xB3';
        case 't': return '\xC3';
        case 'u': return '\xB4';
        case 'w': return '\xC2';
        default: return c;
    }
}

void draw_title_row(int y, const char* pattern) {
    char row[kTitleWidth + 1];
    for (int i = 0; i < kTitleWidth; ++i) row[i] = line_drawing(pattern[i]);
    row[kTitleWidth] = '\0';
    write_at(kCentred, y, kTitleLetters, row);
}

// One blank, `width` half blocks, one blank.
void edge(int y, int width, char half_block) {
    char line[kTitleWidth + 3];
    line[0] = ' ';
    memset(line + 1, half_block, width);
    line[width + 1] = ' ';
    line[width + 2] = '\0';
    write_at(kCentred, y, kTitlePlateEdge, line);
}

// A black frame of `width` + 2 blanks over rows top to bottom.
void frame(int top, int bottom, int width) {
    char blanks[kTitleWidth + 3];
    memset(blanks, ' ', width + 2);
    blanks[width + 2] = '\0';
    for (int y = top; y <= bottom; ++y) write_at(kCentred, y, kTitlePlateFrame, blanks);
}

void title_plate() {
    frame(3, 7, kTitleWidth);
    edge(3, kTitleWidth, '\xDC');
    for (int i = 0; i < 3; ++i) draw_title_row(4 + i, kTitle[i]);
    edge(7, kTitleWidth, '\xDF');
}

void key_plate() {
    frame(22, 24, 15);
    edge(22, 15, '\xDC');
    write_at(kCentred, 23, kTitlePressKey, " Press any key ");
    edge(24, 15, '\xDF');
}

void credits_plate() {
    frame(11, 19, 36);
    edge(11, 36, '\xDC');
    char blanks[37];
    memset(blanks, ' ', 36);
    blanks[36] = '\0';
    for (int y = 12; y <= 18; ++y) write_at(kCentred, y, kTitleCredits, blanks);
    edge(19, 36, '\xDF');
    write_at(kCentred, 13, kTitleVersion, "Program  V-2.3  By");
    write_at(kCentred, 17, kTitleRevised, "Revised June 6, 1993");
}

}  // namespace

void draw_title_backdrop() {
    con_srand(static_cast<unsigned>(clock_seconds()));
    int attr[kBands];
    for (int& a : attr) {
        int b = con_random(8);
        int f = con_random(8) + 8;
        a = b * 16 + f;
    }
    for (int y = 1; y <= kLastRow; ++y) {
        gotoxy(2, y);
        for (int a : attr) {
            textattr(a);
            cputs("\xB0\xB1\xB2\xDB\xB2\xB1\xB0");
        }
    }
}

void title_screen() {
    clrscr();
    draw_title_backdrop();
    title_plate();
    key_plate();
    credits_plate();
    // The author line shimmers between two colours until a key waits; each colour stays a
    // moment, so the wait sleeps instead of spinning.
    for (bool blue = true;; blue = !blue) {
        write_at(kCentred, 15, blue ? kTitleAuthor : kTitleAuthorShimmer, "Vell Parn");
        if (wait_key(kShimmerMs)) break;
    }
    if (getch() == 0) getch();
}
