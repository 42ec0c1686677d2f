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
#include "ui/roster.h"
#include "ui/screen_kit.h"

int skins_marked[kPlayers];

namespace {

constexpr int kMaxMarked = 5;
constexpr int kFrontNine = 9;

// The selection screen's cursor and the number of marked players.
struct SkinsSelection {
    int count = 0;
    int player_slot = 0;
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
    for (int h = 1; h <= kHoles; ++h)
        snprintf(cell[h], sizeof cell[h], " %2d ", loaded_course().record.handicap_rank[h]);
    grid_row("    H.C. ", cell, kBlankSums);
    int front = 0, back = 0;
    for (int h = 1; h <= kHoles; ++h) {
        snprintf(cell[h], sizeof cell[h], " %2d ", loaded_course().record.par[h]);
        (h <= kFrontNine ? front : back) += loaded_course().record.par[h];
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

// The running handicap a player's strokes are given from, truncated: that of the line before
// the first free one. False when the player has none (no scored game, or a figure that is no
// number in a damaged file): such a player is given no strokes.
bool truncated_handicap(int* handicap) {
    int last = first_free_line();
    if (last == 0) return false;
    float running = book().lines[last - 1].running_handicap;
    if (std::isnan(running)) return false;
    // A damaged score file may hold any bit pattern; keep the conversion defined.
    if (running > 1e6f) running = 1e6f;
    if (running < -1e6f) running = -1e6f;
    *handicap = static_cast<int>(running);
    return true;
}

// given: false for a player without a handicap, who gets no stroke on any hole.
void print_stroke(int hole, int minus, int cap, bool given, int& sum) {
    int strokes = minus + (given && loaded_course().record.handicap_rank[hole] <= cap ? 1 : 0);
    prn_printf("%d ", strokes);
    sum += strokes;
}

void on_space(SkinsSelection& s) {
    if (players().names[s.player_slot][0] == ' ') {
        error_tone();
    } else if (skins_marked[s.player_slot]) {
        skins_marked[s.player_slot] = 0;
        --s.count;
    } else if (s.count == kMaxMarked) {
        error_tone();
    } else {
        skins_marked[s.player_slot] = 1;
        ++s.count;
    }
}

void draw_key_line();

void on_key(SkinsSelection& s) {
    switch (last_key()) {
        case kUp:
        case kDown:
        case kLeft:
        case kRight: s.player_slot = roster_move(s.player_slot, last_key(), kPlayers); break;
        case kSpace: on_space(s); break;
        case kEnter:
            pick_course();
            print_skins_card(ask_print_mode());
            wipe_screen();
            // The selection screen at once, with the reason when the PDF was not drawn.
            draw_key_line();
            draw_skins_players(s.player_slot);
            report_print_failure();
            break;
        default: break;
    }
}

void draw_key_line() {
    draw_command_bar(
        kCommandBar,
        {{2,
          "Press ~Space~ bar to select up to 5 players.     ~Enter~ to Print     ~Esc~ to exit"}});
}

}  // namespace

void skins_screen() {
    for (int& flag : skins_marked) flag = 0;
    SkinsSelection s;
    wipe_screen();
    pass_key_on(kEnter);
    while (last_key() != kEsc) {
        draw_key_line();
        draw_skins_players(s.player_slot);
        next_key();
        on_key(s);
    }
    wipe_screen();
}

// Each slot as the menu draws it, an arrow before the name of a chosen player.
void draw_skins_players(int player_slot) {
    for (int i = 0; i < kPlayers; ++i) {
        char name[kPlayerNameLength + 1];
        const int x = roster_column(i), y = roster_row(i);
        write_at(x - 3, y, kSkinsChosen, skins_marked[i] ? "\xC4\xC4>" : "   ");
        padded_player_name(i, name);
        write_at(x, y, i == player_slot ? kHighlight : kText, name);
    }
}

void print_skins_card(bool manual) {
    begin_print_job({}, "skins", manual);
    if (!manual) put("\x1B\x0F");
    prn_printf("    %.14s %d\n", loaded_course().record.name, loaded_course().record.total_par);
    course_box();
    for (int j = 0; j < kPlayers; ++j) {
        if (skins_marked[j] != 1) continue;
        FileResult loaded = load_file(j);
        if (!loaded.ok()) report_read_error(loaded);
        frame_line(kTop);
        blank_row("   Score ");
        print_skins_player_line(j);
        blank_row("   Skins ");
        frame_line(kBottom);
    }
    empty_box();
    put(manual ? "\x0C" : "\x12\x0C");
    end_print_job();
}

void print_skins_player_line(int slot) {
    char label[9];
    padded_player_name(slot, label);
    prn_printf("%s \xBA -", label);
    int cap = 0;
    bool given = truncated_handicap(&cap);
    int minus = 0, front = 0, back = 0;  // strokes given on the front and back nine
    // One stroke on every hole for each full 18 of handicap; the rest go by hole rank.
    if (cap > 17) {
        minus = cap / 18;
        cap %= 18;
    }
    ++cap;
    for (int hole = 1; hole <= kFrontNine; ++hole) {
        print_stroke(hole, minus, cap, given, front);
        if (hole < kFrontNine) put("\xB3 -");
    }
    prn_printf("\xBA -%2d \xBA \xBA -", front);
    for (int hole = kFrontNine + 1; hole <= kHoles; ++hole) {
        print_stroke(hole, minus, cap, given, back);
        if (hole < kHoles) put("\xB3 -");
    }
    prn_printf("\xBA -%2d \xBA -%2d \xBA  -%2d \xBA\n", back, front, front + back);
}
