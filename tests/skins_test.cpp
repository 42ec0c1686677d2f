// The skins sheet: the selection screen and its keys, the printed sheet byte for byte, and the
// handicap strokes per hole.
#include "reports/skins.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "courses/picker.h"
#include "records/book_state.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "tests/support/fields.h"
#include "tests/support/scripted_terminal.h"
#include "ui/keys.h"

namespace {

// Columns of the sheet grid, counted from 1 on the printed line.
int hole_column(int hole) {
    // A hole takes five columns, four for its cell and one for the line after it: hole 1 starts at
    // 11 and hole 9 at 51, then the back nine starts afresh at 64 and ends with hole 18 at 104.
    return hole <= 9 ? 11 + (hole - 1) * 5 : 64 + (hole - 10) * 5;
}
// First columns of the front, back, repeated front and total sums. The first three have room for
// five characters and the last for six, so the texts placed here must have just those widths.
const int kSumColumns[4] = {56, 109, 115, 121};
// Double vertical lines of a full box. Column 62, between the edges at 61 and 63, stays blank and
// parts the two halves.
const int kEdges[] = {10, 55, 61, 63, 108, 114, 120, 127};
const int kShortEdges[] = {10, 55, 63, 108};
// Where an inner double line meets the frame. The remaining entries of kEdges (10, 61, 63 and 127)
// are corners.
const int kDoubleTees[] = {55, 108, 114, 120};

// Eight lines part the nine holes of each half, at 15, 20 and so on to 50, and at 68 to 103. After
// holes 9 and 18 comes a double edge instead, at 55 and 108.
bool single_separator(int col) {
    return (col >= 15 && col <= 50 && (col - 15) % 5 == 0) ||
           (col >= 68 && col <= 103 && (col - 68) % 5 == 0);
}

// Overwrites instead of inserting, so a row keeps its length and its grid as long as the text ends
// within it. An empty text changes nothing.
void at(std::string& row, int col, const std::string& text) {
    row.replace(col - 1, text.size(), text);
}

// A frame line over the full boxes: top (true) or bottom.
std::string frame(bool top) {
    std::string r(127, ' ');
    // The order matters: the plain line goes down first, the joints then replace it at their
    // columns, and the corners fill 61 and 63, which this loop skips.
    for (int c = 11; c <= 126; ++c)
        if (c != 61 && c != 62 && c != 63) r[c - 1] = '\xCD';
    for (int c = 11; c <= 126; ++c)
        if (single_separator(c)) r[c - 1] = top ? '\xD1' : '\xCF';
    for (int c : kDoubleTees) r[c - 1] = top ? '\xCB' : '\xCA';
    for (int c : {10, 63}) r[c - 1] = top ? '\xC9' : '\xC8';
    for (int c : {61, 127}) r[c - 1] = top ? '\xBB' : '\xBC';
    return r + "\n";
}

std::string short_frame(bool top) {
    // Without sum boxes a line ends at column 108, and 56 to 62 stay blank between the two nines.
    std::string r(108, ' ');
    for (int c = 11; c <= 107; ++c)
        if (c < 55 || c > 63) r[c - 1] = single_separator(c) ? (top ? '\xD1' : '\xCF') : '\xCD';
    for (int c : {10, 63}) r[c - 1] = top ? '\xC9' : '\xC8';
    for (int c : {55, 108}) r[c - 1] = top ? '\xBB' : '\xBC';
    return r + "\n";
}

using Cells = std::array<std::string, 19>;  // index 1..18
using Sums = std::array<std::string, 4>;

// The label should have nine characters, to stop just before the edge at 10. Cells go in after the
// grid, so one wider than four characters would cover the line to its right.
std::string text_row(const std::string& label, const Cells& cells, const Sums& sums) {
    std::string r(127, ' ');
    at(r, 1, label);
    for (int c = 1; c <= 127; ++c)
        if (single_separator(c)) r[c - 1] = '\xB3';
    for (int c : kEdges) r[c - 1] = '\xBA';
    for (int h = 1; h <= 18; ++h) at(r, hole_column(h), cells[h]);
    for (int i = 0; i < 4; ++i) at(r, kSumColumns[i], sums[i]);
    return r + "\n";
}

std::string blank_row(const std::string& label) {
    return text_row(label, Cells{}, Sums{});
}

std::string short_blank_row() {
    std::string r(108, ' ');
    for (int c = 1; c <= 108; ++c)
        if (single_separator(c)) r[c - 1] = '\xB3';
    for (int c : kShortEdges) r[c - 1] = '\xBA';
    return r + "\n";
}

std::string empty_box() {
    return short_frame(true) + short_blank_row() + short_blank_row() + short_blank_row() +
           short_frame(false);
}

// Pads a single digit, so 7 gives " 7" and 12 gives "12"; a negative number is not padded.
std::string two_wide(int v) {
    return v < 10 && v >= 0 ? " " + std::to_string(v) : std::to_string(v);
}

// The strokes row of a player from the strokes on holes 1..18.
std::string strokes_row(const std::string& label, const std::array<int, 19>& strokes) {
    Cells cells;
    int front = 0, back = 0;
    for (int h = 1; h <= 18; ++h) {
        // Fills the four columns of a cell exactly, provided the strokes have one digit.
        cells[h] = " -" + std::to_string(strokes[h]) + " ";
        (h <= 9 ? front : back) += strokes[h];
    }
    // The third sum repeats the front nine. For kHc12, with 7 strokes in front and 6 behind, the
    // four read "- 7", "- 6", "- 7" and "-13" between their blanks.
    Sums sums = {" -" + two_wide(front) + " ", " -" + two_wide(back) + " ",
                 " -" + two_wide(front) + " ", "  -" + two_wide(front + back) + " "};
    return text_row(label, cells, sums);
}

// Ranks with the odd ones on the front nine, as clubs usually give them.
const int kRanks[19] = {0, 7, 15, 1, 11, 3, 17, 9, 13, 5, 8, 16, 2, 12, 4, 18, 10, 14, 6};
// Each nine adds up to 36, which course_box prints as fixed text, so a change here needs one there
// too.
const int kPars[19] = {0, 4, 4, 3, 5, 4, 4, 3, 4, 5, 4, 4, 3, 5, 4, 4, 3, 4, 5};

CourseRecord course(const char* name, int total_par, bool ranked) {
    CourseRecord c;
    blank_course(c);
    set_text(c.name, name);
    // Set apart from the hole pars, so that a test can give the heading a par other than the sum
    // of the holes.
    c.total_par = static_cast<int16_t>(total_par);
    for (int h = 1; h <= 18; ++h) {
        c.par[h] = static_cast<int16_t>(kPars[h]);
        c.handicap_rank[h] = static_cast<int16_t>(ranked ? kRanks[h] : 0);
    }
    return c;
}

// The course box of a course with kPars and the given ranks (0 when none were entered).
std::string course_box(bool ranked) {
    Cells holes, ranks, pars;
    for (int h = 1; h <= 18; ++h) {
        holes[h] = " " + two_wide(h) + " ";
        ranks[h] = " " + two_wide(ranked ? kRanks[h] : 0) + " ";
        pars[h] = " " + two_wide(kPars[h]) + " ";
    }
    return frame(true) + text_row("    Hole ", holes, {" F9T ", " B9T ", " F9T ", " Total"}) +
           text_row("    H.C. ", ranks, {}) +
           text_row("    Par  ", pars, {"  36 ", "  36 ", "  36 ", "  72  "}) + frame(false);
}

// The name must come padded to eight characters; the blank added below makes it a nine-character
// label.
std::string player_box(const std::string& name, const std::array<int, 19>& strokes) {
    return frame(true) + blank_row("   Score ") + strokes_row(name + " ", strokes) +
           blank_row("   Skins ") + frame(false);
}

// Strokes per hole, index 1..18.
using Strokes = std::array<int, 19>;
// The expected strokes are the whole part of the handicap plus one, handed out by rank: 12.4 gives
// 13, so ranks 14 to 18 (holes 17, 2, 11, 6 and 15) get none.
const Strokes kHc12 = {0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 0, 1};  // ranks 1..13
const Strokes kHc18 = {0, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};  // rank 1 twice
const Strokes kRank1 = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

Strokes all(int n) {
    // Index 0 stays 0 as in the tables above, since comparing two Strokes with == covers all 19
    // elements.
    Strokes s{};
    for (int h = 1; h <= 18; ++h) s[h] = n;
    return s;
}

class SkinsTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // The tables reset here are globals that outlive a test; without this, marks, names or a
        // course from one test would reach the next.
        for (int& flag : skins_marked) flag = 0;
        for (auto& name : player_directory.names) set_text(name, "");
        for (GameLine& g : open_book.lines) blank_game_line(g);
        for (auto& name : course_directory.names) set_text(name, "");
        for (auto& n : course_directory.numbers) n = 0;
        memset(&open_course.record, 0, sizeof open_course.record);
        open_course.number = kNoCourse;
        picker = PickerState{};
    }
    // Course record 0, named in directory slot 0, so Enter in the picker loads it.
    void put_course(const CourseRecord& c) {
        // The file has the length of 120 records, with zeros after the first.
        std::string file(120 * sizeof(CourseRecord), '\0');
        memcpy(file.data(), &c, sizeof c);
        write_whole("places.rnd", file);
        memcpy(course_directory.names[0], c.name, 15);
        course_directory.numbers[0] = 0;
    }
    // A player in slot with a score file whose last scored line has the given running handicap.
    void put_player(int slot, const char* name, float running_handicap) {
        set_text(player_directory.names[slot], name);
        GameLine lines[kGameLines];
        for (GameLine& g : lines) blank_game_line(g);
        // Three games are played and only the last has the wanted handicap. The 30 on the others
        // would give 31 strokes, so taking the wrong line shows at once. The open book is not
        // touched here: the screen has to load the file.
        for (int i = 0; i < 3; ++i) {
            set_text(lines[i].place, "Oak Hills");
            lines[i].running_handicap = i == 2 ? running_handicap : 30.0f;
        }
        std::string file(sizeof lines, '\0');
        memcpy(file.data(), lines, sizeof lines);
        write_whole(std::string(name) + ".seq", file);
    }
    // The highlighted slot, read from the screen.
    int highlighted() {
        // Slots 0 to 19 stand at column 10 and 20 to 39 at column 50, both from row 3 down, so
        // slot 21 is at column 50, row 4. The result is -1 when no slot has the bar's attribute
        // 113.
        int found = -1;
        for (int slot = 0; slot < kPlayers; ++slot)
            if (screen_attr(slot < 20 ? 10 : 50, 3 + slot % 20) == 113) found = slot;
        return found;
    }
};

TEST_F(SkinsTest, SheetPrintsMarkedPlayersInSlotOrder) {
    put_course(course("Oak Hills", 72, true));
    put_player(2, "ANN", 18.0f);
    put_player(7, "JOHN", 12.4f);
    for (int i = 0; i < 7; ++i) term.key(kDown);
    term.key(kSpace);  // JOHN first
    // From slot 7 up to slot 2, so ANN is marked second but must print first.
    for (int i = 0; i < 5; ++i) term.key(kUp);
    // Space marks ANN, the first Enter opens the picker and the second takes its slot 0. The reply
    // 'a' puts 1B 0F before the sheet and 12 near its end; with 'm', in the next test, these bytes
    // are absent.
    term.keys({kSpace, kEnter, kEnter, 'a', kEsc});
    EXPECT_TRUE(run_script(skins_screen));
    const std::string expected =
        "\x1B\x0F"
        "    Oak Hills      72\n" +
        course_box(true) + player_box("ANN     ", kHc18) + player_box("JOHN    ", kHc12) +
        empty_box() + "\x12\x0C";
    EXPECT_EQ(term.printer, expected);
    EXPECT_EQ(open_book.lines[2].running_handicap, 12.4f)
        << "the last marked player's lines stay in the table";
}

TEST_F(SkinsTest, NoPlayerMarkedManualAndEscAsTheAnyKey) {
    put_course(course("Oak Hills", 72, true));
    // ANN has a score file but no mark, so the sheet must go from the course box straight to the
    // empty box.
    put_player(0, "ANN", 18.0f);
    term.keys({kEnter, kEnter, 'm', kEsc});
    EXPECT_TRUE(run_script(skins_screen)) << "Esc after Manual leaves the selection screen";
    EXPECT_EQ(term.printer, "    Oak Hills      72\n" + course_box(true) + empty_box() + "\x0C");
}

TEST_F(SkinsTest, EscInThePickerPrintsTheCourseHeldWithoutRanks) {
    put_course(course("Oak Hills", 72, true));
    // The heading prints this record's total of 70 while the course box still shows 72, the sum of
    // the hole pars. Oak Hills, offered by the picker, must not appear because Esc leaves the held
    // course in place.
    open_course.record = course("Pine Ridge", 70, false);
    put_player(4, "KEN", 5.0f);
    term.keys({kDown, kDown, kDown, kDown, kSpace, kEnter, kEsc, 'a', kEsc});
    EXPECT_TRUE(run_script(skins_screen));
    const std::string expected =
        "\x1B\x0F"
        "    Pine Ridge     70\n" +
        course_box(false) + player_box("KEN     ", all(1)) + empty_box() + "\x12\x0C";
    EXPECT_EQ(term.printer, expected);
}

TEST_F(SkinsTest, StrokesFollowTheHandicap) {
    struct Case {
        const char* what;
        float running_handicap;
        bool ranked;
        Strokes strokes;
    };
    // With ranks, 18.0 gives 19 strokes, one per hole and a second on rank 1, and 36.0 gives 37.
    // Without ranks each hole has rank 0 and gets the highest count of any hole: 5.0 gives one
    // everywhere and 20.0 gives two.
    const Case cases[] = {
        {"12.4: ranks 1 to 13", 12.4f, true, kHc12},
        {"12.9 truncates", 12.9f, true, kHc12},
        {"17.9: every hole", 17.9f, true, all(1)},
        {"18.0: every hole, rank 1 twice", 18.0f, true, kHc18},
        {"36.0: two on every hole, rank 1 three", 36.0f, true,
         [] {
             Strokes s = all(2);
             s[3] = 3;
             return s;
         }()},
        {"0.5: rank 1 only", 0.5f, true, kRank1},
        {"-2.0: none", -2.0f, true, all(0)},
        {"no ranks, 5.0", 5.0f, false, all(1)},
        {"no ranks, 20.0", 20.0f, false, all(2)},
    };
    set_text(player_directory.names[9], "JOHN");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        term.printer.clear();
        open_course.record = course("Oak Hills", 72, c.ranked);
        for (GameLine& g : open_book.lines) blank_game_line(g);
        open_book.lines[0].running_handicap = 30;
        open_book.lines[1].running_handicap = c.running_handicap;
        open_book.lines[3].running_handicap = 30;  // after the first free line: not the latest game
        print_skins_player_line(9);
        EXPECT_EQ(term.printer, strokes_row("JOHN     ", c.strokes));
    }
}

TEST_F(SkinsTest, HandicapLineAtTheEdgesOfTheBook) {
    set_text(player_directory.names[0], "ANN");
    open_course.record = course("Oak Hills", 72, true);
    print_skins_player_line(0);  // no game yet: no handicap, so no stroke on any hole
    EXPECT_EQ(term.printer, strokes_row("ANN      ", all(0)));
    term.printer.clear();
    // With no free line left, the search has to end at index 119. Any earlier line would give 6
    // strokes instead of 19.
    for (GameLine& g : open_book.lines) g.running_handicap = 5;
    open_book.lines[119].running_handicap = 18;  // a full book takes its last line
    print_skins_player_line(0);
    EXPECT_EQ(term.printer, strokes_row("ANN      ", kHc18));
}

// A player without a handicap gets no stroke, whatever the ranks: a book without games, a
// first game begun but not scored, a running handicap that is no number (a damaged file).
// A scratch player (a handicap under 1) still gets the stroke on rank 1.
TEST_F(SkinsTest, NoHandicapNoStrokes) {
    struct Case {
        const char* what;
        bool begun;      // line 0 holds a game not yet scored
        float handicap;  // the running handicap of line 0
        Strokes strokes;
    };
    const Case cases[] = {
        {"no games", false, 0, all(0)},
        {"no handicap yet", true, 0, all(0)},
        {"no number", false, std::nanf(""), all(0)},
        {"scratch", false, 0.4f, kRank1},
    };
    set_text(player_directory.names[0], "ANN");
    for (bool ranked : {true, false}) {
        open_course.record = course("Oak Hills", 72, ranked);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (ranked ? "" : ", no ranks"));
            term.printer.clear();
            for (GameLine& g : open_book.lines) blank_game_line(g);
            // The game has a place and a score, but its running handicap is still 0.
            if (c.begun)
                set_text(open_book.lines[0].place, "Oak Hills"), open_book.lines[0].strokes = 80;
            open_book.lines[0].running_handicap = c.handicap;
            open_book.lines[1].running_handicap = c.handicap;
            print_skins_player_line(0);
            // Without ranks the scratch player's stroke falls on every hole, while a player with
            // no handicap still gets none.
            Strokes expected = ranked || c.strokes == all(0) ? c.strokes : all(1);
            EXPECT_EQ(term.printer, strokes_row("ANN      ", expected));
        }
    }
}

// On the sheet a marked player without a score file has a box like any other, every hole -0.
TEST_F(SkinsTest, SheetOfAPlayerWithoutGames) {
    put_course(course("Oak Hills", 72, true));
    set_text(player_directory.names[0], "NEW");
    // KEN prints after NEW, so his strokes must come from his own file and not from the empty book
    // before it.
    put_player(1, "KEN", 5.0f);
    term.keys({kSpace, kDown, kSpace, kEnter, kEnter, 'a', kEsc});
    EXPECT_TRUE(run_script(skins_screen));
    const Strokes kHc5 = {0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 1};  // ranks 1..6
    EXPECT_EQ(term.printer,
              "\x1B\x0F"
              "    Oak Hills      72\n" +
                  course_box(true) + player_box("NEW     ", all(0)) + player_box("KEN     ", kHc5) +
                  empty_box() + "\x12\x0C");
}

TEST_F(SkinsTest, MarkingKeysAndTheFivePlayerLimit) {
    const char* names[] = {"ANN", "BOB", "CY", "DI", "ED", "FAY", "GUS"};
    for (int i = 0; i < 7; ++i) set_text(player_directory.names[i], names[i]);
    term.key(kSpace);
    // The fifth Space here asks for a sixth mark and is refused with the first error tone; the
    // cursor stays on slot 5.
    for (int i = 0; i < 5; ++i) term.keys({kDown, kSpace});  // slots 1..4, then 5 refused
    term.keys({kUp, kUp, kSpace});                           // unmark 3
    term.keys({kDown, kDown, kSpace});                       // now 5 fits
    term.keys({kDown, kDown, kSpace});                       // empty slot 7 refused
    // The keys run out with the screen still open, which run_script reports as false; it returns
    // true once Esc has left the screen.
    EXPECT_FALSE(run_script(skins_screen));
    // The slots not listed are 0. Five marks remain: 0, 1, 2, 4 and 5.
    const int expected[kPlayers] = {1, 1, 1, 0, 1, 1};
    for (int i = 0; i < kPlayers; ++i) EXPECT_EQ(skins_marked[i], expected[i]) << "slot " << i;
    EXPECT_EQ(term.error_tones(), 2);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(screen_text(7, 3 + i, 3), expected[i] ? "\xC4\xC4>" : "   ");
        EXPECT_EQ(screen_attr(7, 3 + i), 15);
    }
}

TEST_F(SkinsTest, MarksAreClearedOnEntryAndKeptAfterLeaving) {
    set_text(player_directory.names[0], "ANN");
    term.keys({kSpace, kEsc});
    EXPECT_TRUE(run_script(skins_screen));
    EXPECT_EQ(skins_marked[0], 1);
    // No keys are queued, so the screen only opens and draws before the script ends. That alone
    // must clear the mark.
    EXPECT_FALSE(run_script(skins_screen));
    EXPECT_EQ(skins_marked[0], 0);
    EXPECT_EQ(screen_text(7, 3, 3), "   ");
}

TEST_F(SkinsTest, CursorMovesAndWraps) {
    struct Case {
        std::vector<int> keys;
        int mark;
    };
    // Each run starts again at slot 0. Up and Down wrap between 0 and 39, while Left and Right
    // move by 20 and do nothing at the outer columns: 39 goes left to 19. No names are set, so the
    // cursor also stops on empty slots.
    const Case cases[] = {
        {{kUp}, 39},
        {{kUp, kDown}, 0},
        {{kUp, kDown, kDown}, 1},
        {std::vector<int>(19, kDown), 19},
        {std::vector<int>(20, kDown), 20},
        {{kRight}, 20},
        {{kRight, kRight}, 20},
        {{kRight, kLeft}, 0},
        {{kLeft}, 0},
        {{kUp, kLeft}, 19},
    };
    for (const Case& c : cases) {
        for (int k : c.keys) term.key(k);
        run_script(skins_screen);
        EXPECT_EQ(highlighted(), c.mark);
    }
}

TEST_F(SkinsTest, SelectionScreenCells) {
    set_text(player_directory.names[0], "ANN");
    set_text(player_directory.names[19], "TOM");
    set_text(player_directory.names[21], "VIC");
    // Right and Down reach slot 21, Space marks VIC, and Up leaves the bar on the empty slot 20.
    // So VIC shows the arrow in its normal colour, and the bar lies on blanks.
    term.keys({kRight, kDown, kSpace, kUp});
    run_script(skins_screen);
    EXPECT_EQ(screen_row(1),
              " Press Space bar to select up to 5 players.     Enter to Print     Esc to exit  ");
    for (int x = 1; x <= 80; ++x) {
        bool hot = (x >= 8 && x <= 12) || (x >= 49 && x <= 53) || (x >= 68 && x <= 70);
        EXPECT_EQ(screen_attr(x, 1), hot ? 116 : 113) << "column " << x;
    }
    EXPECT_EQ(screen_text(10, 3, 8), "ANN     ");
    EXPECT_EQ(screen_attr(10, 3), 14);
    EXPECT_EQ(screen_text(10, 22, 8), "TOM     ");
    EXPECT_EQ(screen_text(50, 3, 8), std::string(8, ' '));
    EXPECT_EQ(screen_attr(50, 3), 113) << "slot 20 is highlighted";
    EXPECT_EQ(screen_text(50, 4, 8), "VIC     ");
    EXPECT_EQ(screen_attr(50, 4), 14);
    EXPECT_EQ(screen_text(47, 4, 3), "\xC4\xC4>");
    EXPECT_EQ(screen_attr(47, 4), 15);
    EXPECT_EQ(screen_text(1, 2, 80), std::string(80, ' '));
}

}  // namespace
