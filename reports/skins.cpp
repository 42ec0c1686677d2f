// The skins sheet: the selection of up to five players, and the printed card of the chosen
// course with each marked player's handicap strokes per hole.
#include "reports/skins.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "conio/conio.h"
#include "courses/picker.h"
#include "records/course.h"
#include "records/game.h"
#include "reports/printout.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

int skin[kPlayers];

namespace {

constexpr int kMaxMarked = 5;
constexpr int kFrontNine = 9;

// The selection screen's cursor and the number of marked players.
struct SkinsSelection {
    int count = 0;
    int mark = 0;
};

void put(const char* text) {
    prn_write(text, strlen(text));
}

void repeat(const char* text, int times) {
    for (int i = 0; i < times; ++i) put(text);
}

// The bytes of one kind of frame line: outer corners, tee over a single separator, tee over
// a double separator.
struct Frame {
    const char* left;
    const char* tee;
    const char* double_tee;
    const char* right;
};
constexpr Frame kTop{"\xC9", "\xD1", "\xCB", "\xBB"};
constexpr Frame kBottom{"\xC8", "\xCF", "\xCA", "\xBC"};

const char kLabelBlank[] = "         ";

// Nine hole cells of double lines with the tees between them.
void nine_rules(const Frame& f) {
    for (int h = 0; h < kFrontNine; ++h) {
        repeat("\xCD", 4);
        if (h < kFrontNine - 1) put(f.tee);
    }
}

// A frame line over both boxes with their sum cells.
void frame_line(const Frame& f) {
    put(kLabelBlank);
    put(f.left);
    nine_rules(f);
    put(f.double_tee);
    repeat("\xCD", 5);
    put(f.right);
    put(" ");
    put(f.left);
    nine_rules(f);
    put(f.double_tee);
    repeat("\xCD", 5);
    put(f.double_tee);
    repeat("\xCD", 5);
    put(f.double_tee);
    repeat("\xCD", 6);
    put(f.right);
    put("\n");
}

// A text row: label, the 18 hole cells (index 1..18) and the four sum cells.
void grid_row(const char* label, const char (*cell)[12], const char* const sum[4]) {
    put(label);
    put("\xBA");
    for (int h = 1; h <= kHoles; ++h) {
        put(cell[h]);
        if (h == kFrontNine) {
            prn_printf("\xBA%s\xBA \xBA", sum[0]);
        } else if (h < kHoles) {
            put("\xB3");
        }
    }
    prn_printf("\xBA%s\xBA%s\xBA%s\xBA\n", sum[1], sum[2], sum[3]);
}

void blank_cells(char (*cell)[12]) {
    for (int h = 1; h <= kHoles; ++h) strcpy(cell[h], "    ");
}

const char* const kBlankSums[4] = {"     ", "     ", "     ", "      "};

void blank_row(const char* label) {
    char cell[kHoles + 1][12];
    blank_cells(cell);
    grid_row(label, cell, kBlankSums);
}

void course_box() {
    char cell[kHoles + 1][12];
    frame_line(kTop);
    for (int h = 1; h <= kHoles; ++h) snprintf(cell[h], sizeof cell[h], " %2d ", h);
    const char* const hole_sums[4] = {" F9T ", " B9T ", " F9T ", " Total"};
    grid_row("    Hole ", cell, hole_sums);
    for (int h = 1; h <= kHoles; ++h) snprintf(cell[h], sizeof cell[h], " %2d ", corse.hc[h]);
    grid_row("    H.C. ", cell, kBlankSums);
    int front = 0, back = 0;
    for (int h = 1; h <= kHoles; ++h) {
        snprintf(cell[h], sizeof cell[h], " %2d ", corse.par[h]);
        (h <= kFrontNine ? front : back) += corse.par[h];
    }
    char sums[4][16];
    snprintf(sums[0], sizeof sums[0], "  %2d ", front);
    snprintf(sums[1], sizeof sums[1], "  %2d ", back);
    snprintf(sums[2], sizeof sums[2], "  %2d ", front);
    snprintf(sums[3], sizeof sums[3], "  %2d  ", front + back);
    const char* const par_sums[4] = {sums[0], sums[1], sums[2], sums[3]};
    grid_row("    Par  ", cell, par_sums);
    frame_line(kBottom);
}

// The frame line of the bottom box, which has no sum cells.
void short_frame_line(const Frame& f) {
    put(kLabelBlank);
    put(f.left);
    nine_rules(f);
    put(f.right);
    put("       ");
    put(f.left);
    nine_rules(f);
    put(f.right);
    put("\n");
}

void short_blank_row() {
    put(kLabelBlank);
    for (int box = 0; box < 2; ++box) {
        put("\xBA");
        for (int h = 0; h < kFrontNine; ++h) {
            put("    ");
            if (h < kFrontNine - 1) put("\xB3");
        }
        put("\xBA");
        if (box == 0) put("       ");
    }
    put("\n");
}

void empty_box() {
    short_frame_line(kTop);
    for (int row = 0; row < 3; ++row) short_blank_row();
    short_frame_line(kBottom);
}

// The running handicap a player's strokes are given from. A player without a scored game has
// no line before the first free one, and is given strokes as a scratch player.
int truncated_handicap() {
    int last = get_last_line();
    if (last == 0) return 0;
    float nh = field[last - 1].nh;
    // A damaged score file may hold any bit pattern; keep the conversion defined.
    if (std::isnan(nh)) return 0;
    if (nh > 1e6f) return 1000000;
    if (nh < -1e6f) return -1000000;
    return static_cast<int>(nh);
}

void print_stroke(int hole, int minus, int cap, int& sum) {
    sum += minus;
    if (corse.hc[hole] > cap) {
        prn_printf("%d ", minus);
    } else {
        prn_printf("%d ", minus + 1);
        ++sum;
    }
}

// A copy of a stored name in exactly 8 characters whatever the file held: one that ends
// early is padded with blanks, so its bar keeps its width.
void name_text(int slot, char (&text)[9]) {
    size_t n = strnlen(p_name[slot], 8);
    memcpy(text, p_name[slot], n);
    memset(text + n, ' ', 8 - n);
    text[8] = '\0';
}

void on_space(SkinsSelection& s) {
    if (p_name[s.mark][0] == ' ') {
        ErrorSound();
    } else if (skin[s.mark]) {
        skin[s.mark] = 0;
        --s.count;
    } else if (s.count == kMaxMarked) {
        ErrorSound();
    } else {
        skin[s.mark] = 1;
        ++s.count;
    }
}

void on_key(SkinsSelection& s) {
    switch (key) {
        case kUp: s.mark = s.mark == 0 ? kPlayers - 1 : s.mark - 1; break;
        case kDown: s.mark = s.mark == kPlayers - 1 ? 0 : s.mark + 1; break;
        case kLeft:
            if (s.mark - 20 >= 0) s.mark -= 20;
            break;
        case kRight:
            if (s.mark + 20 <= kPlayers - 1) s.mark += 20;
            break;
        case kSpace: on_space(s); break;
        case kEnter:
            find_load();
            doskinprint(Get96());
            ClearVell();
            break;
        default: break;
    }
}

void draw_key_line() {
    Color(113);
    gotoxy(1, 1);
    clreol();
    Write(2, 1, 113,
          "Press Space bar to select up to 5 players.     Enter to Print     Esc to exit");
    Write(8, 1, 116, "Space");
    Write(49, 1, 116, "Enter");
    Write(68, 1, 116, "Esc");
}

}  // namespace

void doskins() {
    for (int& flag : skin) flag = 0;
    SkinsSelection s;
    ClearVell();
    key = kEnter;
    while (key != kEsc) {
        draw_key_line();
        listp_skin(s.mark);
        IsKeyHit();
        on_key(s);
    }
    ClearVell();
}

void listp_skin(int mark) {
    const int half = kPlayers / 2;
    for (int r = 0; r < half; ++r) {
        char name[9];
        Write(7, r + 3, 15, skin[r] ? "\xC4\xC4>" : "   ");
        name_text(r, name);
        Write(10, r + 3, r == mark ? 113 : 14, name);
        Write(47, r + 3, 15, skin[r + half] ? "\xC4\xC4>" : "   ");
        name_text(r + half, name);
        Write(50, r + 3, r + half == mark ? 113 : 14, name);
    }
}

void doskinprint(int dd) {
    begin_print_job(nullptr, "skins", dd == 1);
    if (dd == 0) put("\x1B\x0F");
    prn_printf("    %.14s %d\n", corse.cname, corse.parc);
    course_box();
    for (int j = 0; j < kPlayers; ++j) {
        if (skin[j] != 1) continue;
        FileResult loaded = load_file(j);
        if (!loaded.ok()) ReportReadError(loaded);
        frame_line(kTop);
        blank_row("   Score ");
        doplayerline(j);
        blank_row("   Skins ");
        frame_line(kBottom);
    }
    empty_box();
    put(dd == 0 ? "\x12\x0C" : "\x0C");
    end_print_job();
}

void doplayerline(int name) {
    char label[9];
    name_text(name, label);
    prn_printf("%s \xBA -", label);
    int cap = truncated_handicap();
    int minus = 0, bb = 0, cc = 0;
    // One stroke on every hole for each full 18 of handicap; the rest go by hole rank.
    if (cap > 17) {
        minus = cap / 18;
        cap %= 18;
    }
    ++cap;
    for (int hole = 1; hole <= kFrontNine; ++hole) {
        print_stroke(hole, minus, cap, bb);
        if (hole < kFrontNine) put("\xB3 -");
    }
    prn_printf("\xBA -%2d \xBA \xBA -", bb);
    for (int hole = kFrontNine + 1; hole <= kHoles; ++hole) {
        print_stroke(hole, minus, cap, cc);
        if (hole < kHoles) put("\xB3 -");
    }
    prn_printf("\xBA -%2d \xBA -%2d \xBA  -%2d \xBA\n", cc, bb, bb + cc);
}
