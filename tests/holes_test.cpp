// The hole-by-hole entry form and the rating chooser of the score sheet.
#include "scoresheet/holes.h"

#include <string>
#include <vector>

#include "conio/conio.h"
#include "records/book_state.h"
#include "records/course.h"
#include "records/game.h"
#include "tests/support/scripted_terminal.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace {

// Fixture for the tests of the stroke form and, through RateTest, of the rating chooser. A test
// queues keys on the scripted terminal, runs the form or chooser with run_script, then checks the
// game line, last_key() and the screen. The terminal keeps one snapshot for each key read, taken
// before that key acts, so snapshots[n] shows the screen after n keys.
class HolesTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        for (GameLine& g : open_book.lines) blank_game_line(g);
        open_book.current_line = open_book.insert_line = 0;
        open_course.record = CourseRecord{};
        open_course.number = kNoCourse;
    }
};

// Builds the 30 columns of a form row: 9 blanks, the label, the hole number padded to two places,
// " : " and a two-character value. The value therefore falls on columns 29 and 30.
std::string hole_line(int h, const char* value) {
    std::string n = h < 10 ? " " + std::to_string(h) : std::to_string(h);
    return "         Shots on Hole " + n + " : " + value;
}

TEST_F(HolesTest, FormShowsTheStoredStrokesOfEveryHole) {
    open_book.current_line = 4;
    // The remainder gives neighbouring holes different values, so a row showing the wrong hole is
    // noticed: hole 9 holds 2, hole 10 holds 3 and hole 18 holds 4.
    for (int h = 1; h <= 18; ++h) open_book.lines[4].hole[h] = static_cast<int16_t>(h % 7);
    term.key(kEsc);
    run_script([] { enter_hole_strokes(); });
    ASSERT_EQ(term.snapshots.size(), 1u);
    const Screen& s = term.snapshots[0];
    EXPECT_EQ(snapshot_row(s, 1).substr(25, 27), "Esc - or Enter 0-9,A,B,C...");
    EXPECT_EQ(s.cells[0][25].attr, 15);
    EXPECT_EQ(snapshot_row(s, 3).substr(0, 30), hole_line(1, " 1"));
    EXPECT_EQ(snapshot_row(s, 11).substr(0, 30), hole_line(9, " 2"));
    // Row 12 separates the nines: holes 1-9 stand on rows 3-11 and holes 10-18 on rows 13-21.
    EXPECT_EQ(snapshot_row(s, 12), std::string(80, ' '));
    EXPECT_EQ(snapshot_row(s, 13).substr(0, 30), hole_line(10, " 3"));
    EXPECT_EQ(snapshot_row(s, 21).substr(0, 30), hole_line(18, " 4"));
    // The cells count from 0 while snapshot_row and the cursor count from 1, so this is row 3,
    // column 10, the first letter of the label.
    EXPECT_EQ(s.cells[2][9].attr, 14);
    EXPECT_EQ(s.cells[20][29].attr, 14);
    // Waiting on hole 1: the cursor stands on the value's cell.
    EXPECT_EQ(s.cursor_x, 29);
    EXPECT_EQ(s.cursor_y, 3);
}

TEST_F(HolesTest, EighteenKeysAndYStoreTheHolesAndTheirTotal) {
    open_book.current_line = 2;
    // A stale total, which the confirmed sum must replace.
    open_book.lines[2].strokes = 99;
    // One key fills one hole, with no Enter between them. The front nine adds up to 37 and the
    // back nine to 36, hence 73.
    term.type("453455434").type("444444444").key('y');
    ASSERT_TRUE(run_script([] { enter_hole_strokes(); }));
    const int want[19] = {0, 4, 5, 3, 4, 5, 5, 4, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    for (int h = 1; h <= 18; ++h) EXPECT_EQ(open_book.lines[2].hole[h], want[h]) << "hole " << h;
    // Only elements 1 to 18 are holes; the elements on either side must stay zero.
    EXPECT_EQ(open_book.lines[2].hole[0], 0);
    EXPECT_EQ(open_book.lines[2].hole[19], 0);
    EXPECT_FLOAT_EQ(open_book.lines[2].strokes, 73);
    EXPECT_EQ(last_key(), 'Y');
    // The summary line as it stood while the answer was awaited.
    const Screen& asked = term.snapshots.back();
    EXPECT_EQ(snapshot_row(asked, 24).substr(17, 48),
              "Front 37   Back 36    Total 73    This ok Y/N : ");
    EXPECT_EQ(asked.cells[23][17].attr, 12);
    // The typed value kept the colour of its line.
    EXPECT_EQ(snapshot_row(asked, 3).substr(28, 2), " 4");
    EXPECT_EQ(asked.cells[2][29].attr, 14);
    // Confirmed: the form is wiped.
    EXPECT_EQ(screen_row(3), std::string(80, ' '));
}

// Letters of either case go on from 9: A is 10, c is 12, and z and Z are both 35. Enter, the space
// and Up leave the stored 2 and move on to the next hole.
TEST_F(HolesTest, LettersCountFromTenAndOtherKeysKeepTheValue) {
    for (int h = 1; h <= 18; ++h) open_book.lines[0].hole[h] = 2;
    term.keys({'A', 'c', 'z', 'Z', kEnter, ' ', kUp, '0', '9'});
    for (int h = 10; h <= 18; ++h) term.key(kEnter);
    term.key('Y');
    ASSERT_TRUE(run_script([] { enter_hole_strokes(); }));
    const int want[10] = {0, 10, 12, 35, 35, 2, 2, 2, 0, 9};
    int total = 0;
    for (int h = 1; h <= 9; ++h) {
        EXPECT_EQ(open_book.lines[0].hole[h], want[h]) << "hole " << h;
        total += want[h];
    }
    for (int h = 10; h <= 18; ++h) EXPECT_EQ(open_book.lines[0].hole[h], 2);
    // The front nine makes 107 and the back nine, nine kept 2s, makes 18, so the line gets 125.
    EXPECT_FLOAT_EQ(open_book.lines[0].strokes, total + 18);
}

TEST_F(HolesTest, EnterOnEveryHoleOfAnEmptyLineStoresZeros) {
    open_book.lines[0].strokes = 85;
    for (int h = 1; h <= 18; ++h) term.key(kEnter);
    term.key('Y');
    ASSERT_TRUE(run_script([] { enter_hole_strokes(); }));
    for (int h = 1; h <= 18; ++h) EXPECT_EQ(open_book.lines[0].hole[h], 0);
    EXPECT_FLOAT_EQ(open_book.lines[0].strokes, 0);
}

TEST_F(HolesTest, EscOnTheLastHoleStoresNothing) {
    for (int h = 1; h <= 18; ++h) open_book.lines[0].hole[h] = 4;
    open_book.lines[0].strokes = 72;
    // Seventeen digits bring the form to hole 18, where Esc drops them all: typed values reach the
    // game line only after the Y.
    term.type("55555555555555555").key(kEsc);
    ASSERT_TRUE(run_script([] { enter_hole_strokes(); }));
    for (int h = 1; h <= 18; ++h) EXPECT_EQ(open_book.lines[0].hole[h], 4);
    EXPECT_FLOAT_EQ(open_book.lines[0].strokes, 72);
    EXPECT_EQ(last_key(), kEsc);
    // Not wiped: the form stays with the typed values.
    EXPECT_EQ(screen_text(1, 19, 30), hole_line(16, " 5"));
}

// Answering N goes back to hole 1 with the typed values still in place. The second pass keeps 1 on
// 17 holes and puts 2 on the last: 9 + 10 = 19. Sums carried over from the first pass would add
// its 18 again.
TEST_F(HolesTest, NoRedisplaysTheTypedValuesAndCountsTheSumsAfresh) {
    term.type("111111111111111111").key('x').key('n');  // x only sounds the error tone
    for (int h = 1; h <= 17; ++h) term.key(kEnter);
    term.key('2').key('Y');
    ASSERT_TRUE(run_script([] { enter_hole_strokes(); }));
    EXPECT_EQ(term.error_tones(), 1);
    // The second pass started on hole 1 with the values of the first.
    const Screen& second = term.snapshots[20];
    EXPECT_EQ(second.cursor_y, 3);
    EXPECT_EQ(snapshot_row(second, 3).substr(0, 30), hole_line(1, " 1"));
    EXPECT_EQ(snapshot_row(second, 21).substr(0, 30), hole_line(18, " 1"));
    EXPECT_EQ(snapshot_row(term.snapshots.back(), 24).substr(17, 47),
              "Front 9   Back 10    Total 19    This ok Y/N : ");
    EXPECT_EQ(open_book.lines[0].hole[18], 2);
    EXPECT_FLOAT_EQ(open_book.lines[0].strokes, 19);
}

class RateTest : public HolesTest {
  protected:
    // Three different ratings, so that the text of an item tells which index it shows.
    void SetUp() override {
        HolesTest::SetUp();
        open_course.record.ratings[0] = 72.1f;
        open_course.record.ratings[1] = 70.5f;
        open_course.record.ratings[2] = 68.3f;
    }
};

TEST_F(RateTest, ChooserStartsOnTheMensRating) {
    // Leftover text in attribute 113 would spoil both the row comparison and the check of each
    // column's colour below.
    write_at(1, 1, 113, "a menu bar that the chooser clears");
    term.key(kEnter);
    run_script([] { pick_rating(); });
    const Screen& s = term.snapshots[0];
    EXPECT_EQ(snapshot_row(s, 1), std::string(8, ' ') + "  72.1    70.5    68.3  " +
                                      std::string(7, ' ') + "<\xC4\xC4\xC4 Select Course Rate" +
                                      std::string(18, ' '));
    for (int x = 1; x <= 80; ++x) {
        // Item i covers columns 9 + 8i to 16 + 8i, so the highlight on 17-24 means index 1.
        int want = x >= 17 && x <= 24 ? 113 : 14;
        EXPECT_EQ(s.cells[0][x - 1].attr, want) << "column " << x;
    }
    EXPECT_EQ(s.cursor, kCursorHidden);
}

// The pick starts at 1 and moves round 0, 1, 2: two Rights give 0, two Lefts give 2. Other keys
// are passed over without a tone. After Esc last_key() still reads as Enter, so a caller can tell
// a cancelled choice only by kNoRating.
TEST_F(RateTest, ArrowsWrapAndEscGivesNoRating) {
    struct Case {
        std::vector<int> keys;
        int pick;
    } cases[] = {
        {{kEnter}, 1},        {{kRight, kEnter}, 2},       {{kRight, kRight, kEnter}, 0},
        {{kLeft, kEnter}, 0}, {{kLeft, kLeft, kEnter}, 2}, {{'x', kUp, kDown, kEnter}, 1},
        {{kRight, kEsc}, kNoRating},
    };
    for (const Case& c : cases) {
        // A new terminal for each case keeps the keys and tones of one case out of the next.
        term = ScriptedTerminal{};
        install_device(&term);
        for (int k : c.keys) term.key(k);
        int pick = -1;
        ASSERT_TRUE(run_script([&] { pick = pick_rating(); }));
        EXPECT_EQ(pick, c.pick) << "after " << c.keys.size() << " keys";
        EXPECT_EQ(last_key(), kEnter);
        EXPECT_EQ(term.error_tones(), 0);
    }
}

TEST_F(RateTest, HighlightFollowsThePick) {
    term.keys({kRight, kRight, kEnter});
    run_script([] { pick_rating(); });
    // At the third key read rating 0 (columns 9-16) is highlighted.
    const Screen& s = term.snapshots[2];
    EXPECT_EQ(s.cells[0][8].attr, 113);
    EXPECT_EQ(s.cells[0][15].attr, 113);
    EXPECT_EQ(s.cells[0][16].attr, 14);
    EXPECT_EQ(s.cells[0][32].attr, 14);
}

// A shorter number is padded on the left, "   0.0  " against "  72.1  ", so each item keeps its 8
// columns and the highlight still fits.
TEST_F(RateTest, ZeroRatingsShowAsEightColumnItems) {
    open_course.record.ratings[0] = open_course.record.ratings[1] = open_course.record.ratings[2] = 0;
    term.key(kEnter);
    run_script([] { pick_rating(); });
    EXPECT_EQ(snapshot_row(term.snapshots[0], 1).substr(8, 24), "   0.0     0.0     0.0  ");
}

}  // namespace
