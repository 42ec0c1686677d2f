// The scoring of a game line: the worked three-line book, the trigger, the ten-line handicap,
// the rating rule, the packed score types, the course looked up by name and the insertion line.
#include "records/scoring.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "records/book_state.h"
#include "records/course.h"
#include "records/game.h"
#include "tests/support/fields.h"
#include "tests/support/scripted_terminal.h"

namespace {

// Hole pars 4 4 3 5 4 4 3 5 4 on both nines: 72.
constexpr int kPars[19] = {0, 4, 4, 3, 5, 4, 4, 3, 5, 4, 4, 4, 3, 5, 4, 4, 3, 5, 4};

std::string fmt(const char* format, float value) {
    char text[64];
    snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

class ScoringTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        for (GameLine& g : open_book.lines) blank_game_line(g);
        open_book.current_line = 0;
        open_book.insert_line = 0;
        for (int i = 0; i < kCourses; ++i) {
            set_text(course_directory.names[i], "");
            course_directory.numbers[i] = 0;
        }
        // The line's course is the loaded one, so no lookup reaches the disk.
        blank_course(open_course.record);
        set_text(open_course.record.name, "Oak");
        for (int h = 1; h <= 18; ++h) open_course.record.par[h] = static_cast<int16_t>(kPars[h]);
        open_course.number = 0;
    }

    // Puts the inputs on line i and runs one pass of scoring with a change pending.
    GameLine& score(int i, float par, float rating, float holes_played, float strokes) {
        open_book.current_line = i;
        GameLine& g = open_book.lines[i];
        set_text(g.place, "Oak");
        g.par = par;
        g.rating = rating;
        g.holes_played = holes_played;
        g.strokes = strokes;
        bool do_math = true;
        score_line(do_math);
        EXPECT_FALSE(do_math);
        return g;
    }

    // Strokes on each hole: the hole's par plus the difference given.
    void holes(int i, const int (&over)[19]) {
        for (int h = 1; h <= 18; ++h)
            open_book.lines[i].hole[h] = static_cast<int16_t>(kPars[h] + over[h]);
    }
};

TEST_F(ScoringTest, WorkedBookOfThreeLines) {
    // One birdie, eight pars, six bogeys, two double bogeys and one four over: 85.
    holes(0, {0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 4});
    const GameLine& g0 = score(0, 72, 70.5f, 18, 85);
    const GameLine& g1 = score(1, 72, 70.5f, 9, 44);
    const GameLine& g2 = score(2, 70, 0, 18, 80);

    struct Row {
        const GameLine& g;
        const char *over_par_per_hole, *over_par, *handicap_percent, *running_handicap,
            *against_handicap, *score_types;
    } rows[] = {
        {g0, "0.7222222", "13.000000", "19.333332", "13.726665", "-0.726666", "18.6201"},
        {g1, "0.8888889", "16.000000", "23.333334", "15.146666", "2.273335", "0.0000"},
        {g2, "0.5555556", "10.000000", "14.285715", "13.478729", "-5.146665", "0.0000"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(fmt("%.7f", r.g.over_par_per_hole), r.over_par_per_hole);
        EXPECT_EQ(fmt("%f", r.g.over_par), r.over_par);
        EXPECT_EQ(fmt("%f", r.g.handicap_percent), r.handicap_percent);
        EXPECT_EQ(fmt("%f", r.g.running_handicap), r.running_handicap);
        EXPECT_EQ(fmt("%f", r.g.against_handicap), r.against_handicap);
        EXPECT_EQ(fmt("%.4f", r.g.score_types), r.score_types);
    }
    // Line 0 as the second screen of the sheet prints it.
    EXPECT_EQ(fmt("%4.0f", g0.over_par), "  13");
    EXPECT_EQ(fmt("%6.3f", g0.over_par_per_hole), " 0.722");
    EXPECT_EQ(fmt("%7.3f", g0.handicap_percent), " 19.333");
    EXPECT_EQ(fmt("%4.0f", g0.against_handicap), "  -1");
    EXPECT_EQ(fmt("%2.0f", g0.running_handicap), "14");
    EXPECT_EQ(fmt("%9.4f", g0.score_types), "  18.6201");
    EXPECT_EQ(open_book.insert_line, 3);
}

TEST_F(ScoringTest, IncompleteLinesAreNotScoredAndTheChangeStaysPending) {
    struct Case {
        float par, holes_played, strokes;
        bool do_math;
    } cases[] = {{50, 18, 85, true}, {72, 0, 85, true}, {72, 18, 3, true}, {72, 18, 85, false}};
    for (const Case& c : cases) {
        blank_game_line(open_book.lines[0]);
        open_book.lines[0].par = c.par;
        open_book.lines[0].holes_played = c.holes_played;
        open_book.lines[0].strokes = c.strokes;
        bool do_math = c.do_math;
        score_line(do_math);
        EXPECT_EQ(do_math, c.do_math);
        EXPECT_EQ(open_book.lines[0].running_handicap, 0);
        EXPECT_EQ(open_book.lines[0].over_par_per_hole, 0);
        EXPECT_EQ(open_book.insert_line, 0);
    }
    // Just inside every bound: par 50.1, 1 hole, 3.1 strokes.
    open_book.lines[0].par = 50.1f;
    open_book.lines[0].holes_played = 1;
    open_book.lines[0].strokes = 3.1f;
    bool do_math = true;
    score_line(do_math);
    EXPECT_FALSE(do_math);
    EXPECT_EQ(open_book.insert_line, 1);
}

TEST_F(ScoringTest, FirstLineMeasuresAgainstItsOwnHandicap) {
    const GameLine& g = score(0, 72, 0, 18, 85);
    EXPECT_EQ(fmt("%.4f", g.against_handicap), fmt("%.4f", 13 * (1 - 71.0f / 72)));  // 0.1806
    EXPECT_EQ(fmt("%4.0f", g.against_handicap), "   0");
}

TEST_F(ScoringTest, RatingOfFiftyOrLessCountsAsNone) {
    struct Case {
        float rating;
        const char* handicap_percent;
    } cases[] = {
        {0, "18.056"},      // 13 / 72 * 100
        {50.0f, "18.056"},  // still no rating
        {50.1f, "46.533"},  // (13 + 72 - 50.1) * 0.96 / 72 * 100
        {70.5f, "19.333"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fmt("%.3f", score(0, 72, c.rating, 18, 85).handicap_percent), c.handicap_percent);
}

TEST_F(ScoringTest, UnderParGivesNegativeFigures) {
    const GameLine& g = score(0, 72, 0, 18, 68);
    EXPECT_EQ(fmt("%.4f", g.over_par_per_hole), "-0.2222");
    EXPECT_EQ(fmt("%.4f", g.over_par), "-4.0000");
    EXPECT_EQ(fmt("%.4f", g.handicap_percent), "-5.5556");  // -4 / 72 * 100
    EXPECT_EQ(fmt("%.4f", g.running_handicap), "-3.9444");  // * 71 / 100
}

TEST_F(ScoringTest, HandicapAveragesUpToTheLastTenLines) {
    // Line 0 stands out; every later line is 18 over on a par 72 without rating: 25 %.
    open_book.lines[0].handicap_percent = 1000;
    open_book.lines[0].running_handicap = 1;
    for (int i = 1; i <= 10; ++i) {
        open_book.lines[i].handicap_percent = 25;
        open_book.lines[i].running_handicap = 1;
    }
    open_book.insert_line = 11;
    struct Case {
        int line;
        double mean;
    } cases[] = {
        {1, (1000 + 25) / 2.0},
        {8, (1000 + 8 * 25) / 9.0},
        {9, (1000 + 9 * 25) / 10.0},
        {10, 25.0},  // lines 1..10: line 0 has left the window
    };
    for (const Case& c : cases) {
        const GameLine& g = score(c.line, 72, 0, 18, 90);
        EXPECT_EQ(g.handicap_percent, 25);
        EXPECT_EQ(fmt("%.4f", g.running_handicap),
                  fmt("%.4f", static_cast<float>(c.mean / 100 * 71)))
            << "line " << c.line;
    }
    EXPECT_EQ(open_book.insert_line, 11);  // older lines rescored: the insertion line stays
}

TEST_F(ScoringTest, EachHoleAddsTheWeightOfItsScoreType) {
    struct Case {
        int strokes, par;
        const char* score_types;
    } cases[] = {
        {1, 4, "1000.0000"}, {2, 4, "100.0000"}, {3, 4, "10.0000"},
        {4, 4, "1.0000"},    {5, 4, "0.1000"},   {6, 4, "0.0100"},
        {7, 4, "0.0010"},    {8, 4, "0.0001"},   {1, 5, "0.0001"},  // four under
        {11, 3, "0.0001"},
    };
    for (const Case& c : cases) {
        memset(open_book.lines[0].hole, 0, sizeof open_book.lines[0].hole);
        open_course.record.par[7] = static_cast<int16_t>(c.par);
        open_book.lines[0].hole[7] = static_cast<int16_t>(c.strokes);
        EXPECT_EQ(fmt("%.4f", score(0, 72, 0, 18, 80).score_types), c.score_types)
            << c.strokes << " on a par " << c.par;
    }
}

TEST_F(ScoringTest, TenOfAKindCarryIntoTheNextDigit) {
    // Ten pars and eight bogeys, whatever the number of holes played says.
    holes(0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(fmt("%9.4f", score(0, 72, 0, 9, 40).score_types), "  10.8000");
}

TEST_F(ScoringTest, ALevelGameWithoutRatingLeavesTheLineLookingEmpty) {
    const GameLine& g = score(0, 72, 0, 18, 72);
    EXPECT_EQ(g.running_handicap, 0);
    EXPECT_EQ(open_book.insert_line, 1);
    EXPECT_EQ(first_free_line(), 0);
}

TEST_F(ScoringTest, RescoringAnOlderLineChangesThatLineOnly) {
    score(0, 72, 70.5f, 18, 85);
    score(1, 72, 70.5f, 9, 44);
    const GameLine before = score(2, 70, 0, 18, 80);
    const GameLine& g1 = score(1, 72, 70.5f, 9, 50);
    EXPECT_EQ(fmt("%.4f", g1.over_par_per_hole), "1.5556");  // (50 - 36) / 9
    EXPECT_EQ(memcmp(&open_book.lines[2], &before, sizeof before), 0);
    EXPECT_EQ(open_book.insert_line, 3);
}

TEST_F(ScoringTest, PendingChangeScoresWhicheverLineIsCurrent) {
    score(0, 72, 0, 18, 85);
    const GameLine scored = score(1, 72, 0, 18, 90);
    // A par typed on the empty line 2, which has no strokes yet.
    open_book.current_line = 2;
    set_text(open_book.lines[2].place, "Oak");
    open_book.lines[2].par = 70;
    bool do_math = true;
    score_line(do_math);
    EXPECT_TRUE(do_math);
    EXPECT_EQ(open_book.insert_line, 2);
    // Up onto line 1: the same pass scores line 1 again.
    open_book.lines[1].strokes = 80;
    open_book.current_line = 1;
    score_line(do_math);
    EXPECT_FALSE(do_math);
    EXPECT_NE(open_book.lines[1].over_par_per_hole, scored.over_par_per_hole);
    EXPECT_EQ(open_book.lines[2].running_handicap, 0);
    EXPECT_EQ(open_book.insert_line, 2);
}

TEST_F(ScoringTest, TheLastSlotCanBeScoredAgainAndAgain) {
    open_book.insert_line = 119;
    score(119, 72, 0, 18, 85);
    EXPECT_EQ(open_book.insert_line, 119);
    score(119, 72, 0, 18, 86);
    EXPECT_EQ(open_book.insert_line, 119);
    EXPECT_EQ(fmt("%.4f", open_book.lines[119].over_par_per_hole), "0.7778");
}

TEST_F(ScoringTest, TheCourseIsLookedUpByNameBeforeScoring) {
    // "places.rnd" with "Pine" as record 5 (pars 3) and again as record 7 (pars 5).
    std::string places;
    for (int k = 0; k < kCourses; ++k) {
        std::string rec(489, '\0');
        if (k == 5 || k == 7) {
            rec.replace(0, 15, std::string("Pine          ") + '\0');
            for (int h = 1; h <= 18; ++h) rec[71 + 2 * h] = k == 5 ? 3 : 5;
        }
        places += rec;
    }
    write_whole("places.rnd", places);
    set_text(course_directory.names[2], "Pine");
    course_directory.numbers[2] = 5;
    set_text(course_directory.names[4], "Pine");
    course_directory.numbers[4] = 7;

    open_book.current_line = 0;
    set_text(open_book.lines[0].place, "Pine");
    for (int h = 1; h <= 18; ++h) open_book.lines[0].hole[h] = 4;
    open_book.lines[0].par = 72;
    bool do_math = true;
    score_line(do_math);  // not complete yet, but the course is already looked up
    EXPECT_TRUE(do_math);
    EXPECT_EQ(open_course.number, 7);  // the last entry of that name wins
    EXPECT_EQ(std::string(open_course.record.name), "Pine          ");

    open_book.lines[0].holes_played = 18;
    open_book.lines[0].strokes = 72;
    score_line(do_math);
    EXPECT_EQ(fmt("%.4f", open_book.lines[0].score_types),
              "180.0000");  // eighteen birdies on par 5s

    // A place missing from the directory keeps the course that is loaded.
    set_text(open_book.lines[0].place, "Nowhere");
    do_math = true;
    score_line(do_math);
    EXPECT_EQ(open_course.number, 7);
    EXPECT_EQ(fmt("%.4f", open_book.lines[0].score_types), "180.0000");
    EXPECT_EQ(read_whole("places.rnd"), places);  // scoring never writes the course file
}
