// The averages by par: yardage bands and score rows over several courses, band averages and
// the Best and Worst marks, switching par, the view with no hole counted, and the loaded
// course put back on leaving.
#include "courses/average.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "conio/conio.h"
#include "records/book_state.h"
#include "records/course.h"
#include "records/game.h"
#include "tests/support/fields.h"
#include "tests/support/scripted_terminal.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace {

// 80 blanks with the given texts placed at their columns.
std::string row(std::initializer_list<std::pair<int, std::string>> parts) {
    std::string r(80, ' ');
    for (const auto& [x, text] : parts) r.replace(x - 1, text.size(), text);
    return r;
}

int snap_attr(const Screen& s, int x, int y) {
    return s.cells[y - 1][x - 1].attr;
}

class AverageTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        for (GameLine& g : open_book.lines) blank_game_line(g);
        for (int i = 0; i < kCourses; ++i) {
            set_text(course_directory.names[i], "");
            course_directory.numbers[i] = 0;
        }
        memset(&open_course.record, 0, sizeof open_course.record);
        open_course.number = kCourses;
        open_book.current_line = open_book.insert_line = 0;
    }

    // Holes 1..18 given as 18 values each.
    void add_course(int slot, int record, const char* name, const std::vector<int>& pars,
                    const std::vector<int>& yards) {
        open_course.number = record;
        load_course_record();
        blank_course(open_course.record);
        set_text(open_course.record.name, name);
        for (int h = 1; h <= 18; ++h) {
            open_course.record.par[h] = static_cast<int16_t>(pars[h - 1]);
            open_course.record.yards[h] = static_cast<int16_t>(yards[h - 1]);
        }
        save_course_record();
        set_text(course_directory.names[slot], name);
        course_directory.numbers[slot] = record;
    }

    void add_game(int j, const char* name, const std::vector<int>& strokes) {
        set_text(open_book.lines[j].place, name);
        for (int h = 1; h <= 18; ++h)
            open_book.lines[j].hole[h] = static_cast<int16_t>(strokes[h - 1]);
        open_book.lines[j].running_handicap = 1;
    }

    // Pine (directory slot 0, record 5): hole 1 a par 3 of 115 yards, the rest par 4 of 0
    // yards. Oak (slot 1, record 0): holes 1-7 par 3 of 115, 229, 230, 289, 290, 0 and 110
    // yards, holes 8-18 par 4 of 350. Games at Oak, Pine, Elm (not a course) and Oak.
    void seed_two_courses() {
        std::vector<int> pine_par(18, 4), pine_yards(18, 0);
        pine_par[0] = 3;
        pine_yards[0] = 115;
        add_course(0, 5, "Pine", pine_par, pine_yards);
        add_course(1, 0, "Oak", {3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
                   {115, 229, 230, 289, 290, 0, 110, 350, 350, 350, 350, 350, 350, 350, 350, 350,
                    350, 350});
        add_game(0, "Oak", {3, 2, 7, 8, 3, 4, 0, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4});
        add_game(1, "Pine", {4, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4});
        add_game(2, "Elm", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        add_game(3, "Oak", {3, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        open_course.number = kCourses;
        blank_course(open_course.record);
    }
};

const char kBar[] = "\xC4\xC4\xC4\xC4";
const char kLongBar[] = "\xC4\xC4\xC4\xC4\xC4";

// Par 3: band 1 (below 110) holds the 0-yard bogey; band 2 (110-119) the 115- and 110-yard
// holes of both courses; band 13 (220-229) the 229-yard hole; band 14 (230-289) the 230-yard
// hole played 4 over. Not counted: 289 yards played 5 over, 290 yards, holes not entered and
// the game at Elm.
TEST_F(AverageTest, Par3CountsBandsAndRowsOverEveryCourse) {
    seed_two_courses();
    term.key(kEsc);
    ASSERT_TRUE(run_script([] { par_averages(); }));
    ASSERT_EQ(term.snapshots.size(), 1u);
    const Screen& s = term.snapshots[0];

    EXPECT_EQ(snapshot_row(s, 1), row({{26, "Esc  or  View par 3, 4 or 5"}}));
    EXPECT_EQ(snap_attr(s, 1, 1), 113);
    EXPECT_EQ(snap_attr(s, 80, 1), 113);
    for (int x : {26, 27, 28, 44, 47, 52}) EXPECT_EQ(snap_attr(s, x, 1), 116) << x;
    EXPECT_EQ(snap_attr(s, 30, 1), 113);
    EXPECT_EQ(snapshot_row(s, 2), row({{4, "Average for par 3 holes ALL COURSES."}}));
    EXPECT_EQ(snap_attr(s, 4, 2), 14);
    EXPECT_EQ(snap_attr(s, 20, 2), 15);
    EXPECT_EQ(snapshot_row(s, 4),
              row({{1,
                    "Yards    110  120  130  140  150  160  170  180  190  200  210  220  230"
                    "  290"}}));
    EXPECT_EQ(snap_attr(s, 77, 4), 10);

    EXPECT_EQ(snapshot_row(s, 5), row({{1, "Other"}, {75, "  1"}}));
    EXPECT_EQ(snapshot_row(s, 6), row({{1, "T Bog"}}));
    EXPECT_EQ(snapshot_row(s, 7), row({{1, "D Bog"}}));
    EXPECT_EQ(snapshot_row(s, 8), row({{1, "Boggie"}, {10, "  1"}, {15, "  2"}}));
    EXPECT_EQ(snapshot_row(s, 9), row({{1, "Par"}, {15, "  2"}, {70, "  1"}}));
    EXPECT_EQ(snapshot_row(s, 10), row({{1, "Birdie"}, {70, "  1"}}));
    EXPECT_EQ(snapshot_row(s, 11), row({{1, "Eagle"}}));
    EXPECT_EQ(snapshot_row(s, 12), row({{1, "D Eagl"}}));
    EXPECT_EQ(snap_attr(s, 1, 5), 10);
    EXPECT_EQ(snap_attr(s, 77, 5), 14);
    EXPECT_EQ(snap_attr(s, 12, 8), 14);
    // The Par row is a white-on-light-grey band with its counts in blue.
    EXPECT_EQ(snap_attr(s, 1, 9), 127);
    EXPECT_EQ(snap_attr(s, 80, 9), 127);
    EXPECT_EQ(snap_attr(s, 17, 9), 113);
    EXPECT_EQ(snap_attr(s, 72, 9), 113);

    // Averages: 4/1, (4+4+3+3)/4, (2+3)/2, 7/1; 30 strokes over 8 holes.
    EXPECT_EQ(snapshot_row(s, 13),
              row({{1, "Avg."}, {9, "4.00"}, {14, "3.50"}, {69, "2.50"}, {74, "7.00"}}));
    EXPECT_EQ(snap_attr(s, 9, 13), 15);
    EXPECT_EQ(snapshot_row(s, 14), row({{69, kBar}, {73, kLongBar}}));
    EXPECT_EQ(snapshot_row(s, 15), row({{69, "Best"}, {73, "Worst"}}));
    EXPECT_EQ(snap_attr(s, 69, 14), 11);
    EXPECT_EQ(snap_attr(s, 72, 15), 11);
    EXPECT_EQ(snap_attr(s, 73, 14), 12);
    EXPECT_EQ(snap_attr(s, 77, 15), 12);
    EXPECT_EQ(snapshot_row(s, 17), row({{30, "Total holes averaged = 8"}}));
    EXPECT_EQ(snapshot_row(s, 18), row({{30, "Total Average = 3.750"}}));
    EXPECT_EQ(snap_attr(s, 30, 17), 7);
}

// Every key but Esc builds the view again; a key other than 3, 4, 5 or Esc sounds the error
// tone. Par 4: Pine's 0-yard holes (16 pars and a hole in one) in band 1, Oak's 350-yard
// holes (11 pars) in band 7. Par 5 has no hole: no marks and no division.
TEST_F(AverageTest, SwitchingParRebuildsTheViewAndAnEmptyViewHasNoMarks) {
    seed_two_courses();
    term.keys({'4', 'x', '5', kEsc});
    ASSERT_TRUE(run_script([] { par_averages(); }));
    ASSERT_EQ(term.snapshots.size(), 4u);
    EXPECT_EQ(term.error_tones(), 1);

    const Screen& p4 = term.snapshots[1];
    EXPECT_EQ(snapshot_row(p4, 2), row({{4, "Average for par 4 holes ALL COURSES."}}));
    EXPECT_EQ(snapshot_row(p4, 4),
              row({{1,
                    "Yards    300  310  320  330  340  350  360  370  380  390  400  410  420"
                    "  480"}}));
    EXPECT_EQ(snapshot_row(p4, 5), row({{1, "Other"}}));
    EXPECT_EQ(snapshot_row(p4, 8), row({{1, "Boggie"}}));
    EXPECT_EQ(snapshot_row(p4, 9), row({{1, "Par"}, {10, " 16"}, {40, " 11"}}));
    EXPECT_EQ(snapshot_row(p4, 10), row({{1, "Birdie"}}));
    EXPECT_EQ(snapshot_row(p4, 12), row({{1, "D Eagl"}, {10, "  1"}}));
    // (16 * 4 + 1) / 17 = 3.8235; 44 / 11; 109 strokes over 28 holes.
    EXPECT_EQ(snapshot_row(p4, 13), row({{1, "Avg."}, {9, "3.82"}, {39, "4.00"}}));
    EXPECT_EQ(snapshot_row(p4, 14), row({{9, kBar}, {38, kLongBar}}));
    EXPECT_EQ(snapshot_row(p4, 15), row({{9, "Best"}, {38, "Worst"}}));
    EXPECT_EQ(snapshot_row(p4, 17), row({{30, "Total holes averaged = 28"}}));
    EXPECT_EQ(snapshot_row(p4, 18), row({{30, "Total Average = 3.893"}}));
    EXPECT_EQ(snapshot_row(term.snapshots[2], 9), snapshot_row(p4, 9));

    const Screen& p5 = term.snapshots[3];
    EXPECT_EQ(snapshot_row(p5, 2), row({{4, "Average for par 5 holes ALL COURSES."}}));
    EXPECT_EQ(snapshot_row(p5, 4),
              row({{1,
                    "Yards    450  460  470  480  490  500  510  520  530  540  550  560  570"
                    "  630"}}));
    EXPECT_EQ(snapshot_row(p5, 9), row({{1, "Par"}}));
    EXPECT_EQ(snapshot_row(p5, 12), row({{1, "D Eagl"}}));
    EXPECT_EQ(snapshot_row(p5, 13), row({{1, "Avg."}}));
    EXPECT_EQ(snapshot_row(p5, 14), row({}));
    EXPECT_EQ(snapshot_row(p5, 15), row({}));
    // The shorter count leaves no digit of the one before behind.
    EXPECT_EQ(snapshot_row(p5, 17), row({{30, "Total holes averaged = 0"}}));
    EXPECT_EQ(snapshot_row(p5, 18), row({{30, "Total Average = 0.000"}}));
}

// With one band only, Worst is drawn over Best one column further left. Par 5 of 455 yards:
// a bogey and a 4-over count; a 1 (4 under) does not; 630 yards is in no band.
TEST_F(AverageTest, OneBandShowsOnlyWorstAndRowsEndAtFourOver) {
    std::vector<int> pars(18, 5), yards(18, 455);
    yards[3] = 630;
    add_course(0, 0, "Dune", pars, yards);
    add_game(0, "Dune", {6, 1, 9, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    term.keys({'5', kEsc});
    ASSERT_TRUE(run_script([] { par_averages(); }));
    ASSERT_EQ(term.snapshots.size(), 2u);
    const Screen& s = term.snapshots[1];
    EXPECT_EQ(snapshot_row(s, 5), row({{1, "Other"}, {15, "  1"}}));
    EXPECT_EQ(snapshot_row(s, 8), row({{1, "Boggie"}, {15, "  1"}}));
    EXPECT_EQ(snapshot_row(s, 12), row({{1, "D Eagl"}}));
    EXPECT_EQ(snapshot_row(s, 13), row({{1, "Avg."}, {14, "7.50"}}));
    EXPECT_EQ(snapshot_row(s, 14), row({{13, kLongBar}}));
    EXPECT_EQ(snapshot_row(s, 15), row({{13, "Worst"}}));
    for (int x = 13; x <= 17; ++x) EXPECT_EQ(snap_attr(s, x, 15), 12) << x;
    EXPECT_EQ(snapshot_row(s, 17), row({{30, "Total holes averaged = 2"}}));
    EXPECT_EQ(snapshot_row(s, 18), row({{30, "Total Average = 7.500"}}));
}

// Equal band averages keep both marks on the band further left.
TEST_F(AverageTest, TiesKeepTheMarksOnTheBandFurtherLeft) {
    std::vector<int> pars(18, 4), yards(18, 400);
    pars[0] = pars[1] = 3;
    yards[0] = 100;
    yards[1] = 125;
    add_course(0, 0, "Moor", pars, yards);
    add_game(0, "Moor", {3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    term.key(kEsc);
    ASSERT_TRUE(run_script([] { par_averages(); }));
    const Screen& s = term.snapshots[0];
    EXPECT_EQ(snapshot_row(s, 13), row({{1, "Avg."}, {9, "3.00"}, {19, "3.00"}}));
    EXPECT_EQ(snapshot_row(s, 14), row({{8, kLongBar}}));
    EXPECT_EQ(snapshot_row(s, 15), row({{8, "Worst"}}));
}

// The card's course comes back with its unsaved edits and its record number, though the
// screen loaded every other record; nothing is written and the screen is wiped.
TEST_F(AverageTest, PutsBackTheLoadedCourseAndLeavesEscInKey) {
    seed_two_courses();
    const std::string places = read_whole("places.rnd");
    open_course.number = 0;
    load_course_record();
    open_course.record.yards[1] = 999;
    open_course.record.ratings[0] = 71.5f;
    const CourseRecord edited = open_course.record;
    term.keys({'3', kEsc});
    ASSERT_TRUE(run_script([] { par_averages(); }));
    EXPECT_EQ(open_course.number, 0);
    EXPECT_EQ(memcmp(&open_course.record, &edited, sizeof open_course.record), 0);
    EXPECT_EQ(last_key(), kEsc);
    EXPECT_EQ(read_whole("places.rnd"), places);
    for (int y = 1; y <= 25; ++y) ASSERT_EQ(screen_row(y), row({})) << y;

    // No course loaded on entry: none afterwards either.
    open_course.number = kCourses;
    blank_course(open_course.record);
    open_course.record.name[0] = 'Z';
    const CourseRecord none = open_course.record;
    term.key(kEsc);
    ASSERT_TRUE(run_script([] { par_averages(); }));
    EXPECT_EQ(open_course.number, kCourses);
    EXPECT_EQ(memcmp(&open_course.record, &none, sizeof open_course.record), 0);
}

// The screen reads the records without loading them: the card's unsaved edit stays noted for
// a hang-up's rescue, and a record another copy changed meanwhile still refuses the card's
// save (loading every record made it this copy's read again).
TEST_F(AverageTest, ReadingTheCoursesLeavesTheCardsRecordAsItWas) {
    seed_two_courses();
    open_course.number = 0;
    load_course_record();
    note_course_record_changed(true);
    open_course.record.yards[1] = 999;
    std::string places = read_whole("places.rnd");
    places[offsetof(CourseRecord, yards) + 2] ^= 1;  // another copy changes record 0's hole 1
    write_whole("places.rnd", places);
    term.keys({'4', kEsc});
    ASSERT_TRUE(run_script([] { par_averages(); }));
    EXPECT_TRUE(unsaved_course_changes().record);
    EXPECT_EQ(int{open_course.record.yards[1]}, 999);  // a packed field, read by value
    EXPECT_FALSE(course_record_unchanged());
    EXPECT_EQ(save_course_record().error, kChangedSinceRead);
    EXPECT_EQ(read_whole("places.rnd"), places);
}

}  // namespace
