// The score-sheet editing loop driven by whole key scripts: entering games,
// carry-forward, moving and paging with their limits, Delete, the sub-screens
// and the save question.
#include "scoresheet/sheet.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "conio/conio.h"
#include "courses/picker.h"
#include "records/book_state.h"
#include "terminal/key_parser.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "tests/support/fields.h"
#include "tests/support/scripted_terminal.h"
#include "ui/keys.h"

namespace {

std::string text_of(const char *field_text) {
    return std::string(field_text);
}

class SheetTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        for (GameLine &g : open_book.lines) blank_game_line(g);
        open_book.current_line = open_book.insert_line = 0;
        carry = CarryForward{};
        picker = PickerState{};
        for (int i = 0; i < kCourses; ++i) {
            set_text(course_directory.names[i], "");
            course_directory.numbers[i] = 0;
        }
        open_course.record = CourseRecord{};
        open_course.number = kNoCourse;
        for (auto &name : player_directory.names) set_text(name, "");
        set_text(player_directory.names[0], "JOHN");
        set_text(player_directory.names[1], "MARY");
    }

    // The course Oak Hills in directory slot 0, record 0 of the course file: hole
    // pars 4 4 3 5 4 4 3 5 4 on both nines, no pro rating, men's 70.5,
    // women's 68.0.
    void add_course() {
        set_text(course_directory.names[0], "Oak Hills");
        course_directory.numbers[0] = 0;
        std::string file;
        for (int k = 0; k < kCourses; ++k) {
            CourseRecord c;
            blank_course(c);
            if (k == 0) {
                set_text(c.name, "Oak Hills");
                const int pars[9] = {4, 4, 3, 5, 4, 4, 3, 5, 4};
                for (int h = 1; h <= 18; ++h) c.par[h] = static_cast<int16_t>(pars[(h - 1) % 9]);
                c.total_par = 72;
                c.ratings[1] = 70.5f;
                c.ratings[2] = 68.0f;
            }
            file.append(reinterpret_cast<const char *>(&c), sizeof c);
        }
        write_whole("places.rnd", file);
    }

    // n scored lines, told apart by their dates L000, L001, ...
    void book(int n) {
        for (GameLine &g : open_book.lines) blank_game_line(g);
        for (int i = 0; i < n; ++i) {
            char date[13];
            snprintf(date, sizeof date, "L%03d", i);
            set_text(open_book.lines[i].date, date);
            set_text(open_book.lines[i].weather, "Dry");
            set_text(open_book.lines[i].place, "Oak Hills");
            open_book.lines[i].par = 72;
            open_book.lines[i].rating = 70.5f;
            open_book.lines[i].holes_played = 18;
            open_book.lines[i].strokes = 80 + i % 10;
            open_book.lines[i].running_handicap = 10 + i % 7;
        }
    }

    // Runs the sheet of player mark; true when it closed by itself.
    bool sheet(int mark) {
        return run_script([mark] { score_sheet(mark); });
    }

    // Opens the player as the menu does: the score file first.
    bool open_player(int mark) {
        return run_script([mark] {
            load_file(mark);
            score_sheet(mark);
        });
    }

    const Screen &at_key(size_t n) { return term.snapshots.at(n); }

    void restart() {
        term = ScriptedTerminal{};
        install_device(&term);
        con_reset();
    }
};

bool asks_to_save(const Screen &s) {
    return snapshot_row(s, 12).substr(26, 25) == "   Save this File  Y/N   ";
}

// The worked example of the scoring typed in full: par, rating, holes and
// strokes typed, the strokes of the first game hole by hole, the rating of the
// third chosen on the course.
TEST_F(SheetTest, WorkedExampleEnteredThroughTheKeyboard) {
    add_course();
    term.type("12/05/1993").key(kEnter).type("Sunny").key(kEnter);
    term.type("Oak Hills").key(kEnter).type("72").key(kEnter).type("70.5").key(kEnter);
    term.type("18").key(kEnter);
    term.key(kAltS).type("343544354").type("554655578").key('Y');
    term.key(kEnter).key(kDown);
    // Line 1: date, weather, place, par and rating offered; 9 holes and 44
    // strokes typed.
    term.keys({kEnter, kEnter, kEnter, kEnter, kEnter}).type("9").key(kEnter);
    term.type("44").key(kEnter).key(kDown);
    // Line 2: par 70 typed, the course's missing pro rating chosen, 80 strokes.
    term.keys({kEnter, kEnter, kEnter}).type("70").key(kEnter);
    term.keys({kAltS, kLeft, kEnter}).keys({kEnter, kEnter}).type("80").key(kEnter);
    term.keys({kAlt2, kEsc, 'Y'});
    ASSERT_TRUE(open_player(0));
    EXPECT_TRUE(term.script_empty());
    EXPECT_EQ(open_book.current_line, 2);
    EXPECT_EQ(open_book.insert_line, 3);

    std::string file = read_whole("JOHN.seq");
    ASSERT_EQ(file.size(), 14880u);
    GameLine stored[3];
    memcpy(stored, file.data(), sizeof stored);
    struct Want {
        const char *weather;
        float par, rating, holes_played, strokes, over_par_per_hole, over_par, handicap_percent,
            running_handicap, against_handicap, score_types;
    } want[3] = {
        {"Sunny", 72, 70.5f, 18, 85, 0.7222222f, 13, 19.333332f, 13.726665f, -0.726666f, 18.6201f},
        {"Sunny", 72, 70.5f, 9, 44, 0.8888889f, 16, 23.333334f, 15.146666f, 2.273335f, 0},
        {"Sunny", 70, 0, 18, 80, 0.5555556f, 10, 14.285715f, 13.478729f, -5.146665f, 0},
    };
    for (int i = 0; i < 3; ++i) {
        const GameLine &g = stored[i];
        const Want &w = want[i];
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(text_of(g.date), "12/05/1993  ");
        EXPECT_EQ(text_of(g.weather), "Sunny          ");
        EXPECT_EQ(text_of(g.place), "Oak Hills     ");
        EXPECT_FLOAT_EQ(g.par, w.par);
        EXPECT_FLOAT_EQ(g.rating, w.rating);
        EXPECT_FLOAT_EQ(g.holes_played, w.holes_played);
        EXPECT_FLOAT_EQ(g.strokes, w.strokes);
        EXPECT_NEAR(g.over_par_per_hole, w.over_par_per_hole, 1e-6);
        EXPECT_NEAR(g.over_par, w.over_par, 1e-5);
        EXPECT_NEAR(g.handicap_percent, w.handicap_percent, 1e-5);
        EXPECT_NEAR(g.running_handicap, w.running_handicap, 1e-5);
        EXPECT_NEAR(g.against_handicap, w.against_handicap, 1e-5);
        EXPECT_NEAR(g.score_types, w.score_types, 1e-4);
    }
    const int holes[19] = {0, 3, 4, 3, 5, 4, 4, 3, 5, 4, 5, 5, 4, 6, 5, 5, 5, 7, 8};
    for (int h = 1; h <= 18; ++h) EXPECT_EQ(stored[0].hole[h], holes[h]) << "hole " << h;
    for (int h = 1; h <= 18; ++h) EXPECT_EQ(stored[1].hole[h], 0);
    EXPECT_EQ(stored[0].hole[0], 0);
    // The second screen as it stood when Esc was pressed.
    const Screen &two = term.snapshots[term.snapshots.size() - 2];
    EXPECT_EQ(snapshot_row(two, 4),
              "\xB3 Oak Hills      72 \xB3   13 \xB3 18 "
              "\xB3  85 \xB3 0.722 \xB3 19.333 "
              "\xB3   -1 \xB3 14 \xB3   18.6201 \xBA");
    EXPECT_TRUE(asks_to_save(term.snapshots.back()));
}

TEST_F(SheetTest, EnteringAGameMovesTheInsertionLineAndEnterReturnsToTheDate) {
    add_course();
    term.type("1/1").key(kEnter).type("Dry").key(kEnter).type("Oak Hills").key(kEnter);
    term.type("72").key(kEnter).key(kEnter).key(kEnter).type("90").key(kEnter);
    term.key(kEsc).key('N');
    ASSERT_TRUE(open_player(0));
    EXPECT_EQ(open_book.current_line, 0);
    EXPECT_EQ(open_book.insert_line, 1);
    EXPECT_FLOAT_EQ(open_book.lines[0].holes_played, 18);  // offered when the cursor reached Play
    EXPECT_NE(open_book.lines[0].running_handicap, 0);
    // After the strokes the cursor stood on the date column of the same line.
    const Screen &after = term.snapshots[term.snapshots.size() - 2];
    EXPECT_EQ(after.cursor_x, 3);
    EXPECT_EQ(after.cursor_y, 4);
    EXPECT_EQ(after.cursor, kCursorThin);
    EXPECT_EQ(read_whole("JOHN.seq"), "");  // answered N
}

TEST_F(SheetTest, TypedValuesOutsideTheirRangeAreDropped) {
    struct Case {
        int enters;         // Enter presses from the date column
        const char *typed;  // ends with Enter unless the first key abandons the field
        float GameLine::*number;
        float kept;
        int tones;
    } cases[] = {
        {3, "50\r", &GameLine::par, 0, 0},
        {3, "51\r", &GameLine::par, 51, 0},
        {4, "50\r", &GameLine::rating, 0, 0},
        {4, "50.1\r", &GameLine::rating, 50.1f, 0},
        {5, "0\r", &GameLine::holes_played, 18, 0},
        {5, "19\r", &GameLine::holes_played, 18, 0},
        {5, "1\r", &GameLine::holes_played, 1, 0},
        {6, "0\r", &GameLine::strokes, 0, 0},
        {3, "a", &GameLine::par, 0, 1},
        {6, "7x\r", &GameLine::strokes, 7, 1},
    };
    const int columns[] = {3, 18, 36, 51, 56, 63, 68, 3};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("typed ") + c.typed);
        restart();
        book(0);
        carry = CarryForward{};
        for (int i = 0; i < c.enters; ++i) term.key(kEnter);
        term.type(c.typed).key(kEsc).key('N');
        ASSERT_TRUE(sheet(0));
        EXPECT_FLOAT_EQ(open_book.lines[0].*c.number, c.kept);
        EXPECT_EQ(term.error_tones(), c.tones);
        // Kept or not, the cursor went on to the next column; the save question
        // followed.
        const Screen &next = term.snapshots[term.snapshots.size() - 2];
        EXPECT_EQ(next.cursor_x, columns[c.enters + 1]);
        EXPECT_TRUE(asks_to_save(term.snapshots.back()));
    }
}

TEST_F(SheetTest, EscInTheFieldEditorKeepsTheFieldAndTheColumn) {
    book(1);
    term.key(kUp).type("XYZ").key(kEsc).key(kEsc).key('N');
    ASSERT_TRUE(sheet(0));
    EXPECT_EQ(text_of(open_book.lines[0].date), "L000        ");
    const Screen &back = term.snapshots[term.snapshots.size() - 2];
    EXPECT_EQ(back.cursor_x, 3);
    EXPECT_EQ(back.cursor_y, 4);
    EXPECT_TRUE(asks_to_save(term.snapshots.back()));  // a key was typed on screen 1
}

TEST_F(SheetTest, RefusedKeysSoundTheErrorToneAndChangeNothing) {
    struct Case {
        int lines;
        std::vector<int> keys;
        int tones;
        int line;
    } cases[] = {
        {0, {kUp}, 1, 0},
        {0, {kDown}, 1, 0},
        {0, {kPgUp}, 1, 0},
        {0, {kAlt1}, 1, 0},
        {0, {kAlt2, kAlt2}, 1, 0},
        {0, {kAlt2, 'x', '7'}, 2, 0},
        {0, {kAlt2, kBackspace, kAltS, kLeft, kRight}, 0, 0},
        {3, {kAltD}, 1, 3},
        {3, {kHome, kUp, kDown, kDown, kDown, kDown}, 2, 3},
        {3, {kPgDn, kPgDn, kEnd}, 0, 3},
        {25, {kHome, kPgUp, kEnd, kPgUp}, 1, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines, " + std::to_string(c.keys.size()) +
                     " keys");
        restart();
        book(c.lines);
        for (int k : c.keys) term.key(k);
        term.key(kEsc);
        ASSERT_TRUE(sheet(0));
        EXPECT_TRUE(term.script_empty());  // no save question
        EXPECT_EQ(term.error_tones(), c.tones);
        EXPECT_EQ(open_book.current_line, c.line);
        EXPECT_EQ(open_book.insert_line, c.lines);
    }
}

// The last values typed on one player's sheet are offered column by column on
// the next player's empty line, and offering them alone asks nothing on
// leaving.
TEST_F(SheetTest, CarryForwardReachesTheNextPlayerWithoutTheSaveQuestion) {
    term.type("01/02/2024").key(kEnter).type("Windy").key(kEnter).type("Pine").key(kEnter);
    term.type("71").key(kEnter).type("69.5").key(kEnter).key(kEsc).key('N');
    ASSERT_TRUE(open_player(0));
    EXPECT_TRUE(asks_to_save(term.snapshots.back()));

    restart();
    term.keys({kEnter, kEnter, kEnter, kEnter, kEnter, kEnter, kEsc});
    ASSERT_TRUE(open_player(1));
    EXPECT_TRUE(term.script_empty());
    EXPECT_EQ(read_whole("MARY.seq"), "");
    // The date shows at once, highlighted under the cursor.
    EXPECT_EQ(snapshot_row(at_key(0), 4).substr(2, 12), "01/02/2024  ");
    EXPECT_EQ(at_key(0).cells[3][2].attr, 113);
    EXPECT_EQ(snapshot_row(at_key(0), 4).substr(17, 5),
              "     ");  // weather not yet
    EXPECT_EQ(snapshot_row(at_key(1), 4).substr(17, 5), "Windy");
    EXPECT_EQ(snapshot_row(at_key(2), 4).substr(35, 4), "Pine");
    EXPECT_EQ(snapshot_row(at_key(3), 4).substr(50, 2), "71");
    EXPECT_EQ(snapshot_row(at_key(4), 4).substr(55, 4), "69.5");
    EXPECT_EQ(snapshot_row(at_key(5), 4).substr(62, 2), "18");
    EXPECT_EQ(text_of(open_book.lines[0].weather), "Windy          ");
    EXPECT_FLOAT_EQ(open_book.lines[0].rating, 69.5f);
    EXPECT_EQ(open_book.lines[0].running_handicap, 0);  // offered values are not scored
}

TEST_F(SheetTest, DownOntoTheInsertionLineOffersTheLastParAboveFifty) {
    struct Case {
        float par, offered;
    } cases[] = {{68, 68}, {50, 0}};
    for (const Case &c : cases) {
        restart();
        book(2);
        carry.par = c.par;
        term.keys({kUp, kEnter, kEnter, kEnter, kDown, kEsc});
        ASSERT_TRUE(sheet(0));
        EXPECT_TRUE(term.script_empty());
        EXPECT_FLOAT_EQ(open_book.lines[1].par, 72);
        EXPECT_FLOAT_EQ(open_book.lines[2].par, c.offered);
    }
}

TEST_F(SheetTest, PageDownStopsAtTheInsertionLine) {
    book(30);
    term.keys({kUp, kUp, kUp, kUp, kUp, kPgDn, kUp, kEsc});
    ASSERT_TRUE(sheet(0));
    // line 25, top 11 -> line 30, top 30: the page begins with the insertion
    // line.
    const Screen &paged = at_key(6);
    EXPECT_EQ(paged.cursor_y, 4);
    EXPECT_EQ(snapshot_row(paged, 4).substr(2, 12), std::string(12, ' '));
    EXPECT_EQ(paged.cells[3][2].attr, 113);
    // Up from the top row scrolls the page by one line.
    const Screen &up = at_key(7);
    EXPECT_EQ(up.cursor_y, 4);
    EXPECT_EQ(snapshot_row(up, 4).substr(2, 4), "L029");
    EXPECT_EQ(open_book.current_line, 29);
}

TEST_F(SheetTest, PageUpFromAPartPageGoesToTheFirstLine) {
    book(24);
    for (int i = 0; i < 12; ++i) term.key(kUp);
    term.keys({kPgUp, kPgUp, kEsc});
    ASSERT_TRUE(sheet(0));
    // line 12, top 5 -> both 0; the second Page Up is refused.
    const Screen &paged = at_key(13);
    EXPECT_EQ(paged.cursor_y, 4);
    EXPECT_EQ(snapshot_row(paged, 4).substr(2, 4), "L000");
    EXPECT_EQ(snapshot_row(paged, 23).substr(2, 4), "L019");
    EXPECT_EQ(term.error_tones(), 1);
    EXPECT_EQ(open_book.current_line, 0);
}

TEST_F(SheetTest, PageDownInAFullBookShowsBlankRowsPastTheTable) {
    book(120);
    term.keys({kPgDn, kDown, kEsc});
    ASSERT_TRUE(sheet(0));
    const Screen &paged = at_key(1);
    EXPECT_EQ(paged.cursor_y, 4);
    EXPECT_EQ(snapshot_row(paged, 4).substr(0, 6), "\xBA L119");
    for (int y = 5; y <= 23; ++y) EXPECT_EQ(snapshot_row(paged, y), std::string(80, ' '));
    EXPECT_EQ(term.error_tones(), 1);  // Down on the last line
    EXPECT_EQ(open_book.current_line, 119);
    EXPECT_EQ(open_book.insert_line, 119);
}

TEST_F(SheetTest, UpAndDownScrollThePageAtItsEdges) {
    book(25);
    // Opened on line 25 with top 6 (row 23); Down is refused, Up 19 times reaches
    // row 4, once more scrolls.
    term.key(kDown);
    for (int i = 0; i < 20; ++i) term.key(kUp);
    term.keys({kDown, kEsc});
    ASSERT_TRUE(sheet(0));
    EXPECT_EQ(at_key(0).cursor_y, 23);
    EXPECT_EQ(at_key(20).cursor_y, 4);
    EXPECT_EQ(snapshot_row(at_key(20), 4).substr(2, 4), "L006");
    EXPECT_EQ(snapshot_row(at_key(21), 4).substr(2, 4), "L005");
    EXPECT_EQ(at_key(22).cursor_y, 5);
    EXPECT_EQ(snapshot_row(at_key(22), 4).substr(2, 4), "L005");
}

TEST_F(SheetTest, DeleteMovesEveryLineUpAndTheMarkerWithThem) {
    book(11);
    term.keys({kAlt2, kHome, kAltD, kEsc, 'N'});
    ASSERT_TRUE(sheet(0));
    EXPECT_EQ(text_of(open_book.lines[0].date).substr(0, 4), "L001");
    EXPECT_EQ(text_of(open_book.lines[9].date).substr(0, 4), "L010");
    EXPECT_EQ(open_book.lines[10].date[0], ' ');
    EXPECT_FLOAT_EQ(open_book.lines[0].strokes, 81);  // moved, not rescored
    EXPECT_EQ(open_book.insert_line, 10);
    EXPECT_EQ(open_book.current_line, 0);
    // Back on screen 1; the "*" moved from line 1 to line 0.
    EXPECT_EQ(snapshot_row(at_key(2), 5).substr(0, 2), "\xB3*");
    const Screen &deleted = at_key(3);
    EXPECT_EQ(snapshot_row(deleted, 2).substr(6, 4), "Date");
    EXPECT_EQ(snapshot_row(deleted, 4).substr(0, 6), "\xBA*L001");
    EXPECT_EQ(snapshot_row(deleted, 5).substr(1, 1), " ");
    EXPECT_TRUE(asks_to_save(term.snapshots.back()));
    EXPECT_EQ(term.error_tones(), 0);
}

TEST_F(SheetTest, DeleteInAFullBookEmptiesTheLastSlot) {
    book(120);
    term.keys({kHome, kAltD, kEsc, 'Y'});
    ASSERT_TRUE(sheet(0));
    EXPECT_EQ(text_of(open_book.lines[118].date).substr(0, 4), "L119");
    EXPECT_EQ(text_of(open_book.lines[119].date), std::string(12, ' '));
    EXPECT_EQ(text_of(open_book.lines[119].place), std::string(14, ' '));
    EXPECT_EQ(open_book.lines[119].running_handicap, 0);
    EXPECT_EQ(open_book.lines[119].strokes, 0);
    EXPECT_EQ(open_book.insert_line, 119);
    std::string file = read_whole("JOHN.seq");
    ASSERT_EQ(file.size(), 14880u);
    GameLine last;
    memcpy(&last, file.data() + 119 * 124, sizeof last);
    EXPECT_EQ(text_of(last.weather), std::string(15, ' '));
    EXPECT_EQ(last.par, 0);
}

// The key code of one character as a UTF-8 terminal sends it, through the key parser.
int typed_in_utf8(const std::string &bytes) {
    KeyParser p;
    key_parser_reset(p, true);
    for (unsigned char b : bytes) key_feed(p, b);
    EXPECT_EQ(p.count, 1) << bytes;
    return key_take(p);
}

// Letters a German, Danish or Swedish keyboard types as plain keys, which xterm also sends for
// Alt-D, Alt-X, Alt-E and Alt-1: typed on line 1, in every column and on both screens, each is
// refused with the error tone and deletes, changes and asks nothing.
TEST_F(SheetTest, ACharacterBeyondAsciiOnLineOneIsRefusedAndDeletesNothing) {
    for (const char *typed : {"\xc3\xa4", "\xc3\xb8", "\xc3\xa5", "\xc2\xb1", "\xe2\x82\xac"}) {
        SCOPED_TRACE(typed);
        restart();
        book(3);
        int code = typed_in_utf8(typed);
        term.key(kHome);
        for (int column = 0; column < 7; ++column) term.keys({code, kEnter});
        term.keys({kAlt2, code, kEsc, 'N'});
        ASSERT_TRUE(sheet(0));
        EXPECT_EQ(term.error_tones(), 8);
        EXPECT_EQ(open_book.insert_line, 3);
        for (int i = 0; i < 3; ++i) {
            char date[5];
            snprintf(date, sizeof date, "L%03d", i);
            EXPECT_EQ(text_of(open_book.lines[i].date).substr(0, 4), date);
            EXPECT_EQ(open_book.lines[i].strokes, 80 + i);
        }
        // Screen 1 as the last column was left: line 1 still the oldest game.
        EXPECT_EQ(snapshot_row(at_key(15), 4).substr(0, 6), "\xBA L000");
        EXPECT_FALSE(term.script_empty());  // no save question took the 'N'
        EXPECT_EQ(read_whole("JOHN.seq"), "");
    }
}

TEST_F(SheetTest, OnlyAChangeLeadsToTheSaveQuestion) {
    struct Case {
        const char *what;
        std::vector<int> keys;
        bool asked;
    } cases[] = {
        {"nothing", {}, false},
        {"moving", {kUp, kHome, kEnd, kPgDn, kEnter, kBackspace, kBackspace}, false},
        {"switching screens", {kAlt2, kAlt1}, false},
        {"refused Delete", {kAltD}, false},
        {"abandoned number", {kEnter, kEnter, kEnter, 'x'}, true},
        {"abandoned text", {'Q', kEsc}, true},
        {"Delete", {kHome, kAltD}, true},
        {"strokes hole by hole, Esc", {kBackspace, kAltS, kEsc}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        book(3);
        for (int k : c.keys) term.key(k);
        term.key(kEsc).key('N');
        ASSERT_TRUE(sheet(0));
        EXPECT_EQ(term.script_empty(), c.asked);
        EXPECT_EQ(asks_to_save(term.snapshots.back()), c.asked);
        EXPECT_EQ(read_whole("JOHN.seq"), "");
    }
}

TEST_F(SheetTest, CourseChosenInThePickerSetsPlaceParAndMensRating) {
    add_course();
    term.keys({kEnter, kEnter, kAltS, kEnter, kEsc, 'N'});
    ASSERT_TRUE(open_player(0));
    EXPECT_EQ(snapshot_row(at_key(3), 2).substr(0, 13), "Course Names:");
    EXPECT_EQ(text_of(open_book.lines[0].place), "Oak Hills     ");
    EXPECT_FLOAT_EQ(open_book.lines[0].par, 72);
    EXPECT_FLOAT_EQ(open_book.lines[0].rating, 70.5f);
    EXPECT_EQ(text_of(carry.place), "Oak Hills     ");
    EXPECT_FLOAT_EQ(carry.par, 72);
    EXPECT_FLOAT_EQ(carry.rating, 70.5f);
    // Back on the sheet with the menu bar and the chosen course on the line.
    const Screen &back = at_key(4);
    EXPECT_EQ(snapshot_row(back, 1).substr(0, 4), "JOHN");
    EXPECT_EQ(snapshot_row(back, 4).substr(35, 17), "Oak Hills      72");
    EXPECT_TRUE(asks_to_save(term.snapshots.back()));
}

TEST_F(SheetTest, EscInThePickerChangesNothingButStillAsksToSave) {
    add_course();
    term.keys({kEnter, kEnter, kAltS, kEsc, kEsc, 'N'});
    ASSERT_TRUE(open_player(0));
    EXPECT_EQ(text_of(open_book.lines[0].place), std::string(14, ' '));
    EXPECT_FLOAT_EQ(open_book.lines[0].par, 0);
    EXPECT_TRUE(asks_to_save(term.snapshots.back()));
}

TEST_F(SheetTest, CardOfTheLinesCourseOpensFromTheDateColumn) {
    add_course();
    book(1);
    term.keys({kUp, kAltS, kEsc, kDown, kEnter, kEnter, kEnter, kEsc});
    ASSERT_TRUE(sheet(0));
    EXPECT_EQ(snapshot_row(at_key(2), 2).substr(0, 20), "  Oak Hills      72 ");
    EXPECT_EQ(open_course.number, 0);
    // The card's par is offered on the next empty line; nothing asks to be saved.
    EXPECT_FLOAT_EQ(carry.par, 72);
    EXPECT_FLOAT_EQ(open_book.lines[1].par, 72);
    EXPECT_TRUE(term.script_empty());
}

TEST_F(SheetTest, RatingChoiceNeedsALoadedCourse) {
    add_course();
    book(1);
    set_text(open_book.lines[1].place, "Nowhere");
    // On a course outside the directory nothing opens; on Oak Hills the chooser
    // does.
    term.keys({kEnter, kEnter, kEnter, kEnter, kAltS, kEsc});
    ASSERT_TRUE(sheet(0));
    EXPECT_TRUE(term.script_empty());
    EXPECT_EQ(snapshot_row(at_key(5), 1).substr(0, 4), "JOHN");

    restart();
    set_text(open_book.lines[1].place, "Oak Hills");
    open_book.lines[1].rating = 0;
    term.keys({kEnter, kEnter, kEnter, kEnter, kAltS, kRight, kEnter, kEsc, 'N'});
    ASSERT_TRUE(sheet(0));
    EXPECT_EQ(snapshot_row(at_key(5), 1).substr(39, 23), "<\xC4\xC4\xC4 Select Course Rate");
    EXPECT_FLOAT_EQ(open_book.lines[1].rating, 68.0f);
    EXPECT_FLOAT_EQ(carry.rating, 68.0f);
    EXPECT_EQ(snapshot_row(at_key(7), 1).substr(0, 4),
              "JOHN");  // the menu bar is back
    EXPECT_TRUE(asks_to_save(term.snapshots.back()));
}

TEST_F(SheetTest, PrintSendsTheBookAndRedrawsTheSheet) {
    book(3);
    term.key(kAltP).type("3").key(kEnter).key('a').keys({kEsc});
    ASSERT_TRUE(sheet(0));
    EXPECT_NE(term.printer.find("L002"), std::string::npos);
    const Screen &back = term.snapshots.back();
    EXPECT_EQ(snapshot_row(back, 1).substr(0, 4), "JOHN");
    EXPECT_EQ(snapshot_row(back, 4).substr(2, 4), "L000");
    EXPECT_EQ(back.cursor_y, 7);
}

}  // namespace

// A book that cannot be saved keeps the sheet open with its games, so nothing typed is lost.
TEST_F(SheetTest, ABookThatCannotBeSavedKeepsTheSheetOpen) {
    book(2);
    ASSERT_EQ(mkdir("JOHN.seq", 0755), 0);  // a directory stands where the file goes
    // A date typed on the empty line; Esc, Y fails ('x' closes the message); the sheet is
    // still there; Esc again and N leaves.
    term.type("5/5").key(kEnter).key(kEsc).key('Y').key('x').key(kEsc).key('N');
    EXPECT_TRUE(sheet(0));
    ASSERT_GE(term.snapshots.size(), 2u);
    const Screen &after = term.snapshots[term.snapshots.size() - 2];  // at the second Esc
    EXPECT_EQ(snapshot_row(after, 1).substr(0, 4), "JOHN");
    EXPECT_EQ(snapshot_row(after, 6).substr(2, 3), "5/5");
    EXPECT_GE(term.error_tones(), 1);
    EXPECT_EQ(std::string(open_book.lines[2].date, 3), "5/5");
}
