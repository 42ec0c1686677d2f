// The course history: score classes per hole (4 and 5 over in "Other", holes not entered in
// none), the exact course-name match, highs and lows with the nine rules, hole averages over
// the games with strokes on the hole, the screen with no game, and the key that closed it left
// in last_key().
#include "courses/history.h"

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

std::string row(std::initializer_list<std::pair<int, std::string>> parts) {
    std::string r(80, ' ');
    for (const auto& [x, text] : parts) r.replace(x - 1, text.size(), text);
    return r;
}

// Columns 1-74 of a grid row with its label: a double line at column 1, four columns per
// hole ("%2d" and a blank, or three blanks, then a single line), double lines at 37 and 38
// and at 74.
std::string grid_row(const std::vector<int>& counts, const std::string& label) {
    std::string r = "\xBA";
    for (int h = 1; h <= 18; ++h) {
        int n = counts[h - 1];
        r += n > 0 ? (n < 10 ? " " : "") + std::to_string(n) + " \xB3" : "   \xB3";
        if (h == 9) r.back() = '\xBA', r += "\xBA";
    }
    r.back() = '\xBA';
    return r + label;
}

const char kBottomBox[] =
    "\xC8\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCF\xCD"
    "\xCD\xCD\xCF\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xBC";

class HistoryTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        for (GameLine& g : open_book.lines) blank_game_line(g);
        for (int i = 0; i < kCourses; ++i) {
            set_text(course_directory.names[i], "");
            course_directory.numbers[i] = 0;
        }
        // Oak: hole 1 par 3, hole 10 par 5, the rest par 4.
        blank_course(open_course.record);
        set_text(open_course.record.name, "Oak");
        for (int h = 1; h <= 18; ++h) open_course.record.par[h] = 4;
        open_course.record.par[1] = 3;
        open_course.record.par[10] = 5;
        open_course.record.total_par = 72;
        open_course.number = 0;
        open_book.current_line = 119;  // the card shows a line with no strokes
        open_book.insert_line = 0;
    }

    void add_game(int j, const char* name, float over_par_per_hole,
                  const std::vector<int>& strokes) {
        set_text(open_book.lines[j].place, name);
        open_book.lines[j].par = 72;
        open_book.lines[j].over_par_per_hole = over_par_per_hole;
        open_book.lines[j].running_handicap = 1;
        for (int h = 1; h <= 18; ++h)
            open_book.lines[j].hole[h] = static_cast<int16_t>(strokes[h - 1]);
    }
};

// Two games at Oak. The first: par, birdie, 4 over, 5 over, 3 under, 2 under, bogey, 2 over
// and 3 over on the front; par on the back. The second: a bogey on hole 1, hole 5 not
// entered, a birdie on hole 10 and bogeys after it. A game at Pine and one whose course name
// lacks the trailing blanks are not played at Oak.
TEST_F(HistoryTest, CountsClassesFiguresAndAveragesOverTheGamesAtTheCourse) {
    add_game(0, "Oak", 0.5f, {3, 3, 8, 9, 1, 2, 5, 6, 7, 5, 4, 4, 4, 4, 4, 4, 4, 4});
    add_game(1, "Oak", 0.3f, {4, 4, 4, 4, 0, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5});
    add_game(2, "Pine", 3.0f, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    add_game(3, "Oak", 5.0f, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
    memset(open_book.lines[3].place, 0, sizeof open_book.lines[3].place);
    strcpy(open_book.lines[3].place, "Oak");
    term.key('x');
    ASSERT_TRUE(run_script([] { course_history(); }));
    EXPECT_EQ(last_key(), 'x');

    const std::vector<int> none(18, 0);
    std::vector<int> degl = none, eagle = none, bird = none, par = none, bogie = none, dbog = none,
                     tbog = none, other = none;
    degl[4] = 1;
    eagle[5] = 1;
    bird[1] = 1, bird[9] = 1;
    par = {1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    bogie = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    dbog[7] = 1;
    tbog[8] = 1;
    other[2] = 1, other[3] = 1;
    EXPECT_EQ(screen_text(2, 13, 79), grid_row(degl, "D Egl").substr(1) + " ");
    EXPECT_EQ(screen_row(14), row({{1, grid_row(eagle, "Eagle")}}));
    EXPECT_EQ(screen_row(15), row({{1, grid_row(bird, "Bird")}}));
    EXPECT_EQ(screen_row(16), row({{1, grid_row(par, "Par")}}));
    EXPECT_EQ(screen_row(17), row({{1, grid_row(bogie, "Bogie")}}));
    EXPECT_EQ(screen_row(18), row({{1, grid_row(dbog, "D Bog")}}));
    EXPECT_EQ(screen_row(19), row({{1, grid_row(tbog, "T Bog")}}));
    EXPECT_EQ(screen_row(20), row({{1, grid_row(other, "Other")}}));
    EXPECT_EQ(screen_row(21), row({{1, kBottomBox}, {38, kBottomBox}}));

    // Colours: the Par row's count in 127, the rest of its cells in 126; other rows' counts in
    // 15 and their cells in 14; the box edges in 14 and the labels in 11.
    EXPECT_EQ(screen_attr(3, 16), 127);
    EXPECT_EQ(screen_attr(4, 16), 126);
    EXPECT_EQ(screen_attr(5, 16), 126);
    EXPECT_EQ(screen_attr(19, 16), 126);  // hole 5, not counted
    EXPECT_EQ(screen_attr(37, 16), 14);
    EXPECT_EQ(screen_attr(38, 16), 14);
    EXPECT_EQ(screen_attr(74, 16), 14);
    EXPECT_EQ(screen_attr(1, 16), 14);
    EXPECT_EQ(screen_attr(19, 13), 15);
    EXPECT_EQ(screen_attr(20, 13), 14);
    EXPECT_EQ(screen_attr(21, 13), 14);
    EXPECT_EQ(screen_attr(75, 13), 11);
    EXPECT_EQ(screen_attr(79, 20), 11);
    EXPECT_EQ(screen_attr(1, 21), 14);

    // Front: only the first game has all nine; back: 37 and 44. 72 + 0.5 * 18 = 81 and
    // 72 + 0.3 * 18 = 77.4, shown as 77.
    EXPECT_EQ(screen_text(5, 11, 74),
              "    Front high 44  Low 44                 Back High 44  Low 37            ");
    EXPECT_EQ(screen_attr(5, 11), 11);
    EXPECT_EQ(screen_text(1, 24, 22), "High = 81    Low = 77 ");
    EXPECT_EQ(screen_attr(1, 24), 11);

    // Hole averages over the games with strokes on the hole: hole 5 over the first game only.
    EXPECT_EQ(screen_row(22), row({{1,
                                    " 0.5-0.5 2.0 2.0-3.0-1.0 0.5 1.0 1.5 -0.5 0.5 0.5 0.5"
                                    " 0.5 0.5 0.5 0.5 0.5"}}));
    EXPECT_EQ(screen_attr(1, 22), 12);
    EXPECT_EQ(screen_attr(5, 22), 10);
    EXPECT_EQ(screen_attr(17, 22), 10);
    EXPECT_EQ(screen_attr(38, 22), 10);
    EXPECT_EQ(screen_attr(73, 22), 12);
    EXPECT_EQ(screen_row(23),
              row({{4, "Average strokes per hole above or below par."}, {50, "Overall = 0.36"}}));
    EXPECT_EQ(screen_attr(4, 23), 15);
    EXPECT_EQ(screen_attr(29, 23), 12);
    EXPECT_EQ(screen_attr(33, 23), 12);
    EXPECT_EQ(screen_attr(38, 23), 10);
    EXPECT_EQ(screen_attr(60, 23), 15);
    EXPECT_EQ(screen_text(50, 24, 31), "Games Played = 2               ");
    EXPECT_EQ(screen_attr(65, 24), 15);

    EXPECT_EQ(screen_row(1), row({{37, " Esc "}}));
    EXPECT_EQ(screen_attr(1, 1), 64);
    EXPECT_EQ(screen_attr(37, 1), 244);
    EXPECT_EQ(screen_attr(80, 1), 64);
    EXPECT_EQ(con_screen().cursor, kCursorHidden);
}

// A course with no game: no grid rows between the edges, no averages, the start figures.
// Blank lines of the book never count as games, also when the course's own name is blank.
TEST_F(HistoryTest, NoGameAtTheCourseShowsTheStartFigures) {
    add_game(0, "Pine", 1.0f, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4});
    for (const char* name : {"Oak", ""}) {
        set_text(open_course.record.name, name);
        term.key(kEsc);
        ASSERT_TRUE(run_script([] { course_history(); }));
        EXPECT_EQ(last_key(), kEsc);
        EXPECT_EQ(screen_text(2, 13, 79), std::string(79, ' ')) << name;
        for (int y = 14; y <= 20; ++y) EXPECT_EQ(screen_row(y), row({})) << name << y;
        EXPECT_EQ(screen_row(21), row({{1, kBottomBox}, {38, kBottomBox}}));
        EXPECT_EQ(screen_row(22), row({}));
        EXPECT_EQ(screen_text(5, 11, 72),
                  "    Front high 0  Low 99                 Back High 0  Low 99            ");
        EXPECT_EQ(screen_row(23), row({{4, "Average strokes per hole above or below par."},
                                       {50, "Overall = 0.00"}}));
        EXPECT_EQ(screen_row(24), row({{1, "High = 0    Low = 300 "}, {50, "Games Played = 0"}}));
    }
}

// A game entered as a total only, or without some holes, takes no part in those holes'
// averages, and a hole no game has strokes on takes no part in the overall figure; the games
// played still count every game at the course.
TEST_F(HistoryTest, AveragesLeaveOutTheGamesWithoutStrokesOnTheHole) {
    std::vector<int> pars(18, 4);
    pars[0] = 3, pars[9] = 5;
    std::vector<int> whole = pars, front_only = pars;
    whole[3] += 1, whole[11] += 2, whole[17] = 0;  // hole 4 one over, hole 12 two, 18 not entered
    front_only[3] += 1;
    for (int h = 9; h < 18; ++h) front_only[h] = 0;
    add_game(0, "Oak", 0.2f, whole);
    add_game(1, "Oak", 0.1f, front_only);
    add_game(2, "Oak", 0.7f, std::vector<int>(18, 0));  // the total only
    term.key(kEsc);
    ASSERT_TRUE(run_script([] { course_history(); }));
    // Hole 4: 2 over in the two games with strokes there, 1.0 (not 2 / 3); hole 12 over the
    // one game with the back nine, 2.0.
    EXPECT_EQ(screen_row(22), row({{1,
                                    " 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 0.0  0.0 0.0 2.0 0.0"
                                    " 0.0 0.0 0.0 0.0 0.0"}}));
    // 3 strokes over the 17 holes with strokes: 0.176.
    EXPECT_EQ(screen_text(50, 23, 14), "Overall = 0.18");
    EXPECT_EQ(screen_text(50, 24, 16), "Games Played = 3");
}

// A 5-over hole weighs 4, like a 4-over one, and a 4-under hole is in no class.
TEST_F(HistoryTest, FourAndFiveOverWeighFourAndFourUnderCountsNowhere) {
    // Hole 10 is par 5: 1 stroke is 4 under.
    add_game(0, "Oak", 0.0f, {7, 9, 4, 4, 4, 4, 4, 4, 4, 1, 4, 4, 4, 4, 4, 4, 4, 4});
    term.key(kEsc);
    ASSERT_TRUE(run_script([] { course_history(); }));
    EXPECT_EQ(screen_text(1, 22, 8), " 4.0 4.0");
    EXPECT_EQ(screen_text(38, 22, 4), " 0.0");
    std::vector<int> other(18, 0);
    other[0] = 1, other[1] = 1;
    EXPECT_EQ(screen_row(20), row({{1, grid_row(other, "Other")}}));
    for (int y = 13; y <= 19; ++y) EXPECT_EQ(screen_text(39, y, 4), "   \xB3") << y;
}

}  // namespace
