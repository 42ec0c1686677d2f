// The worked book of docs/figures.md, computed through the scoring, the course history and
// the skins sheet: every number that page prints is asserted here as the page prints it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "courses/history.h"
#include "records/book_state.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "records/scoring.h"
#include "reports/skins.h"
#include "tests/support/fields.h"
#include "tests/support/scripted_terminal.h"
#include "ui/keys.h"

namespace {

// Elm Park: par 72, men's rating 70.5, the ranks with the odd ones on the front nine.
constexpr int kPars[19] = {0, 4, 4, 3, 5, 4, 4, 3, 5, 4, 4, 4, 3, 5, 4, 4, 3, 5, 4};
constexpr int kRanks[19] = {0, 7, 15, 1, 11, 3, 17, 9, 13, 5, 8, 16, 2, 12, 4, 18, 10, 14, 6};

// One game of the book: the holes played and strokes, and the strokes against par on each hole
// when the holes were entered (empty: the total only).
struct Game {
    int holes_played;
    int strokes;
    std::vector<int> over;  // holes 1..18
};

// Line 6: a birdie on 3, bogeys on 4-9 and 13-15, doubles on 17 and 18 (84). Line 11: pars on
// 1-3 and 10-12, bogeys on 4-9 and 13-17, a double on 18 (85).
const Game kBook[] = {
    {18, 84, {}},
    {18, 78, {}},
    {9, 42, {}},
    {18, 81, {}},
    {18, 78, {}},
    {18, 84, {0, 0, -1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 2, 2}},
    {18, 78, {}},
    {18, 81, {}},
    {18, 75, {}},
    {18, 81, {}},
    {18, 85, {0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 2}},
};

std::string fmt(const char* format, double v) {
    char text[64];
    snprintf(text, sizeof text, format, v);
    return text;
}

class FiguresTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        open_book.reset();
        blank_course(open_course.record);
        set_text(open_course.record.name, "Elm Park");
        open_course.record.total_par = 72;
        open_course.record.ratings[1] = 70.5f;
        for (int h = 1; h <= kHoles; ++h) {
            open_course.record.par[h] = static_cast<int16_t>(kPars[h]);
            open_course.record.handicap_rank[h] = static_cast<int16_t>(kRanks[h]);
        }
        open_course.number = 0;
        for (int i = 0; i < static_cast<int>(std::size(kBook)); ++i) score(i, kBook[i]);
    }

    // Types the game on line i as the sheet would and scores it.
    void score(int i, const Game& game) {
        GameLine& g = open_book.lines[i];
        set_text(g.place, "Elm Park");
        g.par = 72;
        g.rating = 70.5f;
        g.holes_played = static_cast<float>(game.holes_played);
        g.strokes = static_cast<float>(game.strokes);
        for (size_t h = 0; h < game.over.size(); ++h)
            g.hole[h + 1] = static_cast<int16_t>(kPars[h + 1] + game.over[h]);
        open_book.current_line = i;
        bool do_math = true;
        score_line(do_math);
        ASSERT_FALSE(do_math) << "line " << i + 1 << " scored";
    }
};

// The book's table: screen 2's figures in its formats, NHC and +- with three decimals (the
// sheet rounds them to whole strokes).
TEST_F(FiguresTest, TheBookTable) {
    struct Row {
        const char *over, *over_par_per_hole, *handicap_percent, *running_handicap,
            *against_handicap, *score_types;
    };
    const Row rows[] = {
        {"12", "0.667", "18.000", "12.780", "-0.780", "0.0000"},
        {"6", "0.333", "10.000", "9.940", "-6.780", "0.0000"},
        {"12", "0.667", "18.000", "10.887", "2.060", "0.0000"},
        {"9", "0.500", "14.000", "10.650", "-1.887", "0.0000"},
        {"6", "0.333", "10.000", "9.940", "-4.650", "0.0000"},
        {"12", "0.667", "18.000", "10.413", "2.060", "16.9200"},
        {"6", "0.333", "10.000", "9.940", "-4.413", "0.0000"},
        {"9", "0.500", "14.000", "9.940", "-0.940", "0.0000"},
        {"3", "0.167", "6.000", "9.309", "-6.940", "0.0000"},
        {"9", "0.500", "14.000", "9.372", "-0.309", "0.0000"},
        {"13", "0.722", "19.333", "9.467", "3.628", "7.1100"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        const GameLine& g = open_book.lines[i];
        EXPECT_EQ(fmt("%.0f", g.over_par), rows[i].over);
        EXPECT_EQ(fmt("%.3f", g.over_par_per_hole), rows[i].over_par_per_hole);
        EXPECT_EQ(fmt("%.3f", g.handicap_percent), rows[i].handicap_percent);
        EXPECT_EQ(fmt("%.3f", g.running_handicap), rows[i].running_handicap);
        EXPECT_EQ(fmt("%.3f", g.against_handicap), rows[i].against_handicap);
        EXPECT_EQ(fmt("%.4f", g.score_types), rows[i].score_types);
    }
    // Line 11 on screen 2: NHC 9, +- 4.
    EXPECT_EQ(fmt("%2.0f", open_book.lines[10].running_handicap), " 9");
    EXPECT_EQ(fmt("%4.0f", open_book.lines[10].against_handicap), "   4");
    EXPECT_EQ(open_book.insert_line, 11);
}

// Without a rating (50.0 or less) the percentage is Over / Par x 100, with no 0.96.
TEST_F(FiguresTest, NoRating) {
    for (float rating : {0.0f, 50.0f}) {
        set_text(open_book.lines[11].place, "Elm Park");
        open_book.lines[11].rating = rating;
        open_book.lines[11].par = 72;
        open_book.lines[11].holes_played = 18;
        open_book.lines[11].strokes = 85;
        open_book.current_line = 11;
        bool do_math = true;
        score_line(do_math);
        EXPECT_EQ(fmt("%.3f", open_book.lines[11].handicap_percent), "18.056") << rating;
    }
}

// The score types of lines 6 and 11 one by one: the packed 7.1100 of line 11 is 6 pars, 11
// bogeys and a double, the eleventh bogey carried into the pars' digit.
TEST_F(FiguresTest, ScoreTypesCounted) {
    struct Counts {
        int line, eagles_or_better, birdies, pars, bogeys, doubles, worse;
    } const cases[] = {{6, 0, 1, 6, 9, 2, 0}, {11, 0, 0, 6, 11, 1, 0}};
    for (const Counts& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line));
        ScoreTypeCounts n = count_score_types(open_book.lines[c.line - 1], open_course.record);
        EXPECT_EQ(n.eagles_or_better, c.eagles_or_better);
        EXPECT_EQ(n.birdies, c.birdies);
        EXPECT_EQ(n.pars, c.pars);
        EXPECT_EQ(n.bogeys, c.bogeys);
        EXPECT_EQ(n.doubles, c.doubles);
        EXPECT_EQ(n.worse, c.worse);
        EXPECT_EQ(n.holes, 18);
    }
    EXPECT_EQ(count_score_types(open_book.lines[0], open_course.record).holes, 0);
}

// Handicap 9.467 gives 9: one stroke on each hole ranked 1 to 10.
TEST_F(FiguresTest, SkinsStrokes) {
    set_text(player_directory.names[0], "ANN");
    print_skins_player_line(0);
    EXPECT_EQ(
        term.printer,
        "ANN      \xBA -1 \xB3 -0 \xB3 -1 \xB3 -0 \xB3 -1 \xB3 -0 \xB3 -1 \xB3 -0 \xB3 -1 \xBA"
        " - 5 \xBA \xBA -1 \xB3 -0 \xB3 -1 \xB3 -0 \xB3 -1 \xB3 -0 \xB3 -1 \xB3 -0 \xB3 -1 "
        "\xBA - 5 \xBA - 5 \xBA  -10 \xBA\n");
}

// The course history over the eleven games, two of them with holes.
TEST_F(FiguresTest, CourseHistory) {
    term.key(kEsc);
    ASSERT_TRUE(run_script([] { course_history(); }));
    EXPECT_EQ(screen_text(1, 22, 73),
              " 0.0 0.0-0.5 1.0 1.0 1.0 1.0 1.0 1.0  0.0 0.0 0.0 1.0 1.0 1.0 0.5 1.5 2.0");
    EXPECT_EQ(screen_text(50, 23, 14), "Overall = 0.69");
    EXPECT_EQ(screen_text(1, 24, 22), "High = 85    Low = 75 ");
    EXPECT_EQ(screen_text(50, 24, 17), "Games Played = 11");
    EXPECT_EQ(screen_text(5, 11, 74),
              "    Front high 42  Low 41                 Back High 43  Low 43            ");
}

}  // namespace
