// The averages by par: over every course of the directory, how the open player played the
// holes of par 3, 4 or 5, by score class and yardage band, with band averages and marks.
#include "courses/average.h"

#include <cstdint>
#include <cstring>

#include "conio/conio.h"
#include "records/course.h"
#include "records/game.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace {

constexpr int kBands = 14;
constexpr int kScoreRows = 8;
constexpr int kParRow = 5;
constexpr int kBandTotal = 9;
const char* const kRowLabels[kScoreRows + 1] = {"",    "Other",  "T Bog", "D Bog", "Boggie",
                                                "Par", "Birdie", "Eagle", "D Eagl"};

// grid row 0: band bounds; column 0: the strokes of each score row; row 9: holes per band.
struct ParView {
    int hole_par = 3;
    int grid[10][kBands + 1] = {};
    float band_averages[kBands + 1] = {};
};

struct Summary {
    int cc = 0;
    float total = 0;
    int gc = 0, gr = 0;  // columns of the Best and Worst marks; 0 while no band has holes
};

int band_start(int hole_par) {
    return hole_par == 3 ? 110 : hole_par == 4 ? 300 : 450;
}

void draw_title() {
    draw_command_bar(kCommandBar, {{26, "~Esc~  or  View par ~3~, ~4~ or ~5~"}});
    write_at(4, 2, kText, "Average for par x holes ALL COURSES.");
}

void draw_frame(ParView& v) {
    const char digit[2] = {static_cast<char>('0' + v.hole_par), '\0'};
    write_at(20, 2, kValue, digit);
    write_at(1, 4, kAverageLabel, "Yards  ");
    int start = band_start(v.hole_par);
    for (int b = 1; b <= kBands; ++b) {
        cprintf("  %3d", start);
        v.grid[0][b] = start;
        start += b == 13 ? 60 : 10;
    }
    for (int r = 1; r <= kScoreRows; ++r) v.grid[r][0] = v.hole_par + 5 - r;
    for (int r = 1; r <= kScoreRows; ++r) {
        write_at(1, r + 4, r == kParRow ? kAverageParLabel : kAverageLabel, kRowLabels[r]);
        clreol();
    }
    write_at(1, 13, kNotice, "Avg.");
    clreol();
    gotoxy(1, 14);
    clreol();
    gotoxy(1, 15);
    clreol();
}

int band_of(const ParView& v, int yards) {
    for (int b = 1; b <= kBands; ++b)
        if (v.grid[0][b] > yards) return b;
    return 0;
}

int row_of(const ParView& v, int strokes) {
    for (int r = 1; r <= kScoreRows; ++r)
        if (v.grid[r][0] == strokes) return r;
    return 0;
}

void count_hole(ParView& v, int yards, int strokes) {
    int gc = band_of(v, yards);
    if (gc == 0 || strokes == 0) return;
    int gr = row_of(v, strokes);
    if (gr == 0) return;
    ++v.grid[gr][gc];
    ++v.grid[kBandTotal][gc];
    gotoxy((gc - 1) * 5 + 10, gr + 4);
    set_colour(gr == kParRow ? kAverageParCount : kText);
    cprintf("%3d", v.grid[gr][gc]);
}

// Walks the whole directory, reading each course record in turn; the loaded course (the
// card's, with its edits) stays as it is.
void count_all_courses(ParView& v) {
    CourseRecord c;
    for (int i = 0; i < kCourses && courses().names[i][0] != ' '; ++i) {
        read_course_record(courses().numbers[i], c);
        for (int j = 0; j < kGameLines && book().lines[j].place[0] != ' '; ++j) {
            const GameLine& g = book().lines[j];
            if (strncmp(g.place, c.name, sizeof g.place) != 0) continue;
            for (int h = 1; h <= kHoles; ++h)
                if (c.par[h] == v.hole_par) count_hole(v, c.yards[h], g.hole[h]);
        }
    }
}

// Ties keep the band further left.
void draw_band_averages(ParView& v, Summary& s) {
    set_colour(kValue);
    float best = 100.0f, worst = 0.0f;
    for (int b = 1; b <= kBands; ++b) {
        s.cc += v.grid[kBandTotal][b];
        if (v.grid[kBandTotal][b] != 0) {
            for (int r = 1; r <= kScoreRows; ++r)
                v.band_averages[b] += static_cast<float>(v.grid[r][b] * v.grid[r][0]);
            s.total += v.band_averages[b];
            v.band_averages[b] = v.band_averages[b] / static_cast<float>(v.grid[kBandTotal][b]);
        }
        if (v.band_averages[b] == 0) continue;
        gotoxy((b - 1) * 5 + 9, 13);
        cprintf("%4.2f", v.band_averages[b]);
        if (v.band_averages[b] < best) {
            best = v.band_averages[b];
            s.gc = (b - 1) * 5 + 9;
        }
        if (v.band_averages[b] > worst) {
            worst = v.band_averages[b];
            s.gr = (b - 1) * 5 + 8;
        }
    }
}

// With no hole counted there is no band for the marks and no divisor: the marks are left
// out and the average reads 0.000. Each total line is cleared to its end so that a longer
// figure of the view before leaves no digits behind.
void draw_summary(const Summary& s) {
    if (s.gc != 0) {
        write_at(s.gc, 14, kAverageBest, "\xC4\xC4\xC4\xC4");
        write_at(s.gc, 15, kAverageBest, "Best");
    }
    if (s.gr != 0) {
        write_at(s.gr, 14, kAverageWorst, "\xC4\xC4\xC4\xC4\xC4");
        write_at(s.gr, 15, kAverageWorst, "Worst");
    }
    gotoxy(30, 17);
    set_colour(kAverageTotals);
    cprintf("Total holes averaged = %d", s.cc);
    clreol();
    gotoxy(30, 18);
    float average = s.cc > 0 ? s.total / static_cast<float>(s.cc) : 0.0f;
    cprintf("Total Average = %5.3f", average);
    clreol();
}

void show_view(int hole_par) {
    ParView v;
    v.hole_par = hole_par;
    draw_frame(v);
    count_all_courses(v);
    Summary s;
    draw_band_averages(v, s);
    draw_summary(s);
}

}  // namespace

void par_averages() {
    wipe_screen();
    draw_title();
    int hole_par = 3;
    bool quit = false;
    while (!quit) {
        show_view(hole_par);
        switch (next_key()) {
            case kEsc: quit = true; break;
            case '3': hole_par = 3; break;
            case '4': hole_par = 4; break;
            case '5': hole_par = 5; break;
            default: error_tone(); break;
        }
    }
    wipe_screen();
}
