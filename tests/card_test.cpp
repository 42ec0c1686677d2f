// The course card: the card and its score-type grid cell by cell, the per-hole editors with
// the par sum, the ratings editor, the save question only after an editor was opened, and the
// course kept through the history and averages screens.
#include "courses/card.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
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

const int kPars[18] = {4, 4, 3, 5, 4, 4, 3, 4, 5, 4, 4, 3, 5, 4, 4, 3, 4, 5};
// Front 37: par, bogey, par, birdie, not entered, 4 over, 5 over (no type), par, 4 under (no
// type). Back 36: birdie, eagle, 3 over, 3 under, 2 over, par, par, par, bogey.
const int kStrokes[18] = {4, 5, 3, 4, 0, 8, 8, 4, 1, 3, 2, 6, 2, 6, 4, 3, 4, 6};

const char kSaveText[] = "   Save this File  Y/N   ";

std::string row(std::initializer_list<std::pair<int, std::string>> parts) {
    std::string r(80, ' ');
    for (const auto& [x, text] : parts) r.replace(x - 1, text.size(), text);
    return r;
}

// Columns 1-74 of a row of cells: a double line, then each 3-column cell and a single line,
// the box edges after holes 9 and 18 being double lines.
std::string cells(const std::vector<std::string>& c) {
    std::string r = "\xBA";
    for (int h = 1; h <= 18; ++h) {
        r += c[h - 1];
        r += h == 9 ? "\xBA\xBA" : h == 18 ? "\xBA" : "\xB3";
    }
    return r;
}

// "%3d" of each hole's value; value(h) reads it by value, as the course record is packed.
template <typename Value>
std::vector<std::string> numbers(Value value) {
    std::vector<std::string> c;
    char text[8];
    for (int h = 1; h <= 18; ++h) {
        snprintf(text, sizeof text, "%3d", value(h));
        c.push_back(text);
    }
    return c;
}

// Columns 1-74 of an edge of both boxes.
std::string edge(char left, char joint, char right) {
    std::string box(1, left);
    for (int k = 0; k < 9; ++k) box += (k ? std::string(1, joint) : "") + "\xCD\xCD\xCD";
    box += right;
    return box + box;
}

// A grid row: a star in the middle column of each marked hole's cell.
std::string grid_row(const std::vector<int>& holes, const std::string& label) {
    std::vector<std::string> c(18, "   ");
    for (int h : holes) c[h - 1] = " * ";
    return row({{1, cells(c)}, {75, label}});
}

int cell_column(int h) {
    return h <= 9 ? 4 * h - 2 : 4 * h - 1;
}

std::string record_of(const std::string& places, int k) {
    return places.substr(static_cast<size_t>(k) * sizeof(CourseRecord), sizeof(CourseRecord));
}

class CardTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        for (GameLine& g : open_book.lines) blank_game_line(g);
        for (int i = 0; i < kCourses; ++i) {
            set_text(course_directory.names[i], "");
            course_directory.numbers[i] = 0;
        }
        set_text(course_directory.names[0], "Oak");
        blank_course(open_course.record);
        memcpy(open_course.record.name, course_directory.names[0], sizeof open_course.record.name);
        for (int h = 1; h <= 18; ++h) {
            open_course.record.yards[h] = static_cast<int16_t>(300 + h);
            open_course.record.handicap_rank[h] = static_cast<int16_t>(19 - h);
            open_course.record.par[h] = static_cast<int16_t>(kPars[h - 1]);
        }
        open_course.record.total_par = 72;
        open_course.record.ratings[0] = 70.1f;
        open_course.record.ratings[1] = 71.2f;
        open_course.record.ratings[2] = 72.3f;
        open_course.number = 0;
        open_book.current_line = 3;
        open_book.insert_line = 4;
        for (int h = 1; h <= 18; ++h)
            open_book.lines[3].hole[h] = static_cast<int16_t>(kStrokes[h - 1]);
        // The course file: Oak as record 0, blank records after it.
        CourseRecord blank;
        blank_course(blank);
        std::string places(reinterpret_cast<const char*>(&open_course.record),
                           sizeof open_course.record);
        for (int k = 1; k < kCourses; ++k)
            places.append(reinterpret_cast<const char*>(&blank), sizeof blank);
        write_whole("places.rnd", places);
        // The card opens on a course read from the file, as every caller loads it first.
        ASSERT_TRUE(load_course_record().ok());
    }

    // Runs the card to its end; false when the script ran out first.
    bool run() {
        return run_script([] { course_card(); });
    }
    bool save_box_shown(const Screen& s) { return snapshot_row(s, 12).substr(26, 25) == kSaveText; }
};

TEST_F(CardTest, CardShowsTheCourseTheGameAndItsScoreTypes) {
    term.key(kEsc);
    ASSERT_TRUE(run());
    EXPECT_EQ(last_key(), kEsc);

    EXPECT_EQ(screen_row(1), row({{7,
                                   "Esc to exit   History   Rates   Yards   Handi Cap   Par"
                                   "   Average"}}));
    for (int x : {1, 6, 72, 80}) EXPECT_EQ(screen_attr(x, 1), 112) << x;
    for (int x : {7, 9, 21, 31, 39, 53, 59, 65}) EXPECT_EQ(screen_attr(x, 1), 116) << x;
    for (int x : {10, 22, 47, 52, 54, 66, 71}) EXPECT_EQ(screen_attr(x, 1), 113) << x;

    EXPECT_EQ(screen_row(2), row({{1, "  Oak            72     Rates  70.1  71.2  72.3"}}));
    EXPECT_EQ(screen_attr(1, 2), 15);
    EXPECT_EQ(screen_attr(47, 2), 15);

    std::vector<std::string> holes;
    for (int h = 1; h <= 18; ++h)
        holes.push_back(h < 10 ? " " + std::to_string(h) + " " : " " + std::to_string(h));
    EXPECT_EQ(screen_row(3), row({{1, edge('\xC9', '\xD1', '\xBB')}}));
    EXPECT_EQ(screen_row(4), row({{1, cells(holes)}}));
    EXPECT_EQ(screen_row(5),
              row({{1, cells(numbers([](int h) { return int{open_course.record.yards[h]}; }))},
                   {75, "Yards"}}));
    EXPECT_EQ(
        screen_row(6),
        row({{1, cells(numbers([](int h) { return int{open_course.record.handicap_rank[h]}; }))},
             {75, "HC"}}));
    EXPECT_EQ(screen_row(7),
              row({{1, cells(numbers([](int h) { return int{open_course.record.par[h]}; }))},
                   {75, "Par"}}));
    EXPECT_EQ(screen_row(8), row({{1, edge('\xCC', '\xD8', '\xB9')}}));
    EXPECT_EQ(screen_row(9),
              row({{1, cells(numbers([](int h) { return int{open_book.lines[3].hole[h]}; }))}}));
    EXPECT_EQ(screen_row(10), row({{1, edge('\xC8', '\xCF', '\xBC')}}));
    EXPECT_EQ(screen_row(11), row({{34, " 37"}, {71, " 36   73"}}));
    EXPECT_EQ(screen_row(12), row({{1, edge('\xC9', '\xD1', '\xBB')}}));
    for (int y = 3; y <= 12; ++y) EXPECT_EQ(screen_attr(1, y), 14) << y;
    for (int y : {5, 6, 7}) {
        EXPECT_EQ(screen_attr(2, y), 14) << y;
        EXPECT_EQ(screen_attr(75, y), 9) << y;
    }
    EXPECT_EQ(screen_attr(73, 9), 14);
    EXPECT_EQ(screen_attr(76, 11), 14);

    EXPECT_EQ(screen_row(13), grid_row({13}, "D Egl"));
    EXPECT_EQ(screen_row(14), grid_row({11}, "Eagle"));
    EXPECT_EQ(screen_row(15), grid_row({4, 10}, "Bird"));
    EXPECT_EQ(screen_row(16), grid_row({1, 3, 8, 15, 16, 17}, "Par"));
    EXPECT_EQ(screen_row(17), grid_row({2, 18}, "Bogie"));
    EXPECT_EQ(screen_row(18), grid_row({14}, "D Bog"));
    EXPECT_EQ(screen_row(19), grid_row({12}, "T Bog"));
    EXPECT_EQ(screen_row(20), grid_row({6}, "Other"));
    EXPECT_EQ(screen_row(21), row({{1, edge('\xC8', '\xCF', '\xBC')}}));
    EXPECT_EQ(screen_row(22), row({}));

    // The Par row: a marked cell's first two columns in 127, the rest of its cells in 126.
    EXPECT_EQ(screen_attr(2, 16), 127);
    EXPECT_EQ(screen_attr(3, 16), 127);
    EXPECT_EQ(screen_attr(4, 16), 126);
    EXPECT_EQ(screen_attr(5, 16), 126);
    EXPECT_EQ(screen_attr(6, 16), 126);  // hole 2, not marked
    EXPECT_EQ(screen_attr(8, 16), 126);
    // Other rows: 15 and 14. Edges and the first column in 14, labels in 11.
    EXPECT_EQ(screen_attr(14, 15), 15);
    EXPECT_EQ(screen_attr(15, 15), 15);
    EXPECT_EQ(screen_attr(16, 15), 14);
    EXPECT_EQ(screen_attr(17, 15), 14);
    for (int x : {1, 37, 38, 74}) EXPECT_EQ(screen_attr(x, 16), 14) << x;
    EXPECT_EQ(screen_attr(75, 16), 11);
    EXPECT_EQ(screen_attr(79, 20), 11);
    EXPECT_EQ(screen_attr(1, 21), 14);
    EXPECT_EQ(con_screen().cursor, kCursorHidden);
}

// Hole 1 is par 4: each stroke count from 1 to 8 stars one row, 9 and 0 none.
// Row 2 is the stored name followed by the par: a name that ends early ends there, as on the
// zero-filled record the card starts with, so the par stands at column 4.
TEST_F(CardTest, RowTwoPutsTheParRightAfterAStoredNameThatEndsEarly) {
    memset(&open_course.record, 0, sizeof open_course.record);
    term.key(kEsc);
    ASSERT_TRUE(run());
    EXPECT_EQ(screen_row(2), row({{1, "   0     Rates   0.0   0.0   0.0"}}));
}

TEST_F(CardTest, GridStarsTheRowOfTheStrokesAgainstPar) {
    struct Case {
        int strokes;
        int row;  // 0: no star
    };
    const Case cases[] = {{1, 13}, {2, 14}, {3, 15}, {4, 16}, {5, 17},
                          {6, 18}, {7, 19}, {8, 20}, {9, 0},  {0, 0}};
    for (const Case& c : cases) {
        open_book.lines[3].hole[1] = static_cast<int16_t>(c.strokes);
        term.key(kEsc);
        ASSERT_TRUE(run());
        for (int y = 13; y <= 20; ++y)
            EXPECT_EQ(screen_text(2, y, 3), y == c.row ? " * " : "   ")
                << c.strokes << " strokes, row " << y;
    }
}

// Pars typed hole by hole give the total par on the card drawn next; the line feed of the
// par field draws nothing: the divider below the pars stays whole while a par is typed.
TEST_F(CardTest, ParEditorSumsTheParsAndTheSaveWritesRecordAndDirectory) {
    for (int h = 1; h <= 18; ++h) open_course.record.par[h] = 0;
    open_course.record.total_par = 0;
    term.key(kAltP);
    for (int p : kPars) term.keys({'0' + p, kEnter});
    term.keys({kEsc, 'Y'});
    ASSERT_TRUE(run());
    EXPECT_EQ(int{open_course.record.total_par}, 72);
    EXPECT_EQ(last_key(), 'Y');

    // While hole 1's field held "4": the digit in the editor's colour, the cursor on the
    // second position, row 8 as drawn.
    const Screen& typing = term.snapshots[2];
    EXPECT_EQ(snapshot_row(typing, 7).substr(1, 3), "4 0");
    EXPECT_EQ(typing.cells[6][1].attr, 32);
    EXPECT_EQ(typing.cursor_x, 3);
    EXPECT_EQ(typing.cursor_y, 7);
    EXPECT_EQ(snapshot_row(typing, 8), row({{1, edge('\xCC', '\xD8', '\xB9')}}));

    const Screen& card = term.snapshots[37];  // the Esc that ends the card
    EXPECT_EQ(snapshot_row(card, 2).substr(0, 20), "  " + padded("Oak", 14) + " 72 ");
    EXPECT_EQ(snapshot_row(card, 7),
              row({{1, cells(numbers([](int h) { return int{open_course.record.par[h]}; }))},
                   {75, "Par"}}));
    EXPECT_TRUE(save_box_shown(term.snapshots.back()));

    const std::string places = read_whole("places.rnd");
    ASSERT_EQ(places.size(), 120u * sizeof(CourseRecord));
    EXPECT_EQ(record_of(places, 0), std::string(reinterpret_cast<const char*>(&open_course.record),
                                                sizeof open_course.record));
    const std::string names = read_whole("co_names.seq");
    ASSERT_EQ(names.size(), 2280u);
    EXPECT_EQ(names.substr(0, 15), padded("Oak", 14) + '\0');
}

// Esc on hole 5 still sums all 18 pars.
TEST_F(CardTest, ParEditorLeftEarlyStillSumsThePars) {
    open_course.record.total_par = 0;
    term.keys({kAltP, '3', kEnter, '3', kEnter, '3', kEnter, '3', kEnter, kEsc, kEsc, 'N'});
    ASSERT_TRUE(run());
    EXPECT_EQ(int{open_course.record.total_par},
              68);  // 72 with holes 1-4 at par 3 instead of 4, 4, 3, 5
    EXPECT_EQ(snapshot_row(term.snapshots[10], 2).substr(16, 4), " 68 ");
    EXPECT_EQ(last_key(), 'N');
}

// The yards editor: its bar and the cleared rows, the selected hole in 113, typed values,
// Enter and Backspace moving across the gap after hole 9, a letter after a digit refused, an
// abandoned field keeping the value, and Backspace on hole 1 ending the editor.
TEST_F(CardTest, YardsEditorWalksTheHolesAndStoresTypedValues) {
    term.keys({kAltY, '3', '8', '5', kEnter, kEnter, kBackspace, '2', 'x', '9', kEnter, '7', kEsc});
    for (int i = 0; i < 6; ++i) term.key(kEnter);  // hole 3 to hole 9
    term.key(kEnter);                              // hole 10
    for (int i = 0; i < 9; ++i) term.key(kBackspace);
    term.keys({kBackspace, kEsc, 'N'});
    ASSERT_TRUE(run());
    EXPECT_EQ(int{open_course.record.yards[1]}, 385);
    EXPECT_EQ(int{open_course.record.yards[2]}, 29);
    EXPECT_EQ(int{open_course.record.yards[3]}, 303);
    EXPECT_EQ(term.error_tones(), 2);
    EXPECT_EQ(read_whole("co_names.seq"), "");

    const Screen& open = term.snapshots[1];
    EXPECT_EQ(snapshot_row(open, 1), row({{5, " Esc or Enter changes for YARDS "}}));
    EXPECT_EQ(open.cells[0][4].attr, 113);
    EXPECT_EQ(open.cells[0][35].attr, 113);
    for (int y = 11; y <= 25; ++y) EXPECT_EQ(snapshot_row(open, y), row({})) << y;
    std::vector<std::string> yards;
    for (int h = 1; h <= 18; ++h) yards.push_back(std::to_string(300 + h));
    EXPECT_EQ(snapshot_row(open, 5), row({{1, cells(yards)}, {75, "Yards"}}));
    EXPECT_EQ(open.cells[4][1].attr, 113);
    EXPECT_EQ(open.cells[4][5].attr, 15);
    EXPECT_EQ(open.cells[4][71].attr, 15);
    EXPECT_EQ(
        snapshot_row(open, 6),
        row({{1, cells(numbers([](int h) { return int{open_course.record.handicap_rank[h]}; }))},
             {75, "HC"}}));
    EXPECT_EQ(open.cursor_x, 2);
    EXPECT_EQ(open.cursor_y, 5);
    EXPECT_EQ(open.cursor, kCursorThin);

    // After 385 and Enter: hole 2 selected, hole 1 back in 15.
    const Screen& second = term.snapshots[5];
    EXPECT_EQ(snapshot_row(second, 5).substr(1, 3), "385");
    EXPECT_EQ(second.cells[4][1].attr, 15);
    EXPECT_EQ(second.cells[4][5].attr, 113);
    // On hole 10 after Enter on hole 9.
    const Screen& ten = term.snapshots[20];
    EXPECT_EQ(ten.cells[4][cell_column(10) - 1].attr, 113);
    EXPECT_EQ(ten.cells[4][cell_column(9) - 1].attr, 15);
    EXPECT_EQ(ten.cursor_x, 39);
    const Screen& nine = term.snapshots[21];
    EXPECT_EQ(nine.cells[4][cell_column(9) - 1].attr, 113);
    EXPECT_EQ(nine.cursor_x, 34);
    // Backspace on hole 1 ended the editor: the card is drawn again.
    EXPECT_EQ(snapshot_row(term.snapshots[30], 1).substr(6, 11), "Esc to exit");
}

// An entry on hole 18 ends the editor as Enter there would.
TEST_F(CardTest, EntryOnHole18EndsTheEditor) {
    term.key(kAltC);
    for (int i = 0; i < 17; ++i) term.key(kEnter);
    term.keys({'1', '2', kEnter, kEsc, 'N'});
    ASSERT_TRUE(run());
    EXPECT_EQ(int{open_course.record.handicap_rank[18]}, 12);
    EXPECT_EQ(int{open_course.record.handicap_rank[17]}, 2);
    EXPECT_EQ(snapshot_row(term.snapshots[21], 1).substr(6, 11), "Esc to exit");
}

// The ratings editor: its screen, each confirmed field stored at once, Enter on a blank field
// storing 0.0, and Esc or a refused first character stopping it with the rest kept.
TEST_F(CardTest, RatingsEditorStoresEachConfirmedField) {
    struct Case {
        std::vector<int> keys;
        float ratings[3];
        int error_tones;
    };
    const Case cases[] = {
        {{'7', '2', '.', '1', kEnter, '7', '1', kEnter, '6', '9', '.', '5', kEnter},
         {72.1f, 71.0f, 69.5f},
         0},
        {{kEnter, kEsc}, {0.0f, 71.2f, 72.3f}, 0},
        {{'7', '0', kEnter, 'x'}, {70.0f, 71.2f, 72.3f}, 1},
    };
    for (const Case& c : cases) {
        open_course.record.ratings[0] = 70.1f;
        open_course.record.ratings[1] = 71.2f;
        open_course.record.ratings[2] = 72.3f;
        term.tones.clear();
        term.snapshots.clear();
        term.key(kAltR);
        for (int k : c.keys) term.key(k);
        term.keys({kEsc, 'N'});
        ASSERT_TRUE(run());
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(float{open_course.record.ratings[i]}, c.ratings[i]) << i;
        EXPECT_EQ(term.error_tones(), c.error_tones);
        // After the ratings editor the card goes on.
        const Screen& after = term.snapshots[term.snapshots.size() - 2];
        EXPECT_EQ(snapshot_row(after, 1).substr(6, 11), "Esc to exit");
        EXPECT_TRUE(save_box_shown(term.snapshots.back()));
    }

    // The screen while the third rating waits.
    term.snapshots.clear();
    term.keys({kAltR, '7', '2', '.', '1', kEnter, '7', '1', kEnter, kEsc, kEsc, 'N'});
    ASSERT_TRUE(run());
    const Screen& s = term.snapshots[9];
    EXPECT_EQ(snapshot_row(s, 1), row({{28, " Esc or Enter HC number "}}));
    EXPECT_EQ(s.cells[0][27].attr, 113);
    EXPECT_EQ(snapshot_row(s, 5), row({{30, "Pro HC :"}, {39, "72.1"}}));
    EXPECT_EQ(snapshot_row(s, 7), row({{29, "Mens HC :"}, {39, "71  "}}));
    EXPECT_EQ(snapshot_row(s, 9), row({{12, "Women or Intermediate HC :"}}));
    EXPECT_EQ(s.cells[4][29].attr, 14);
    EXPECT_EQ(s.cells[8][11].attr, 14);
    EXPECT_EQ(s.cells[4][38].attr, 15);
    EXPECT_EQ(s.cells[6][41].attr, 15);
    EXPECT_EQ(s.cells[8][38].attr, 32);  // the third field, waiting
    EXPECT_EQ(s.cursor_x, 39);
    EXPECT_EQ(s.cursor_y, 9);
}

// The save question comes only after a value editor was opened, changed or not; a small y
// answers it as Y. Without it nothing is written and last_key() holds the Esc.
TEST_F(CardTest, SaveQuestionOnlyAfterAnEditorWasOpened) {
    struct Case {
        std::vector<int> keys;
        bool asked;
    };
    const Case cases[] = {
        {{}, false},           {{'q', kEnter}, false}, {{kAltH, 'x'}, false}, {{kAltY, kEsc}, true},
        {{kAltC, kEsc}, true}, {{kAltP, kEsc}, true},  {{kAltR, kEsc}, true},
    };
    for (const Case& c : cases) {
        std::remove("co_names.seq");
        term.tones.clear();
        for (int k : c.keys) term.key(k);
        term.key(kEsc);
        if (c.asked) term.key('y');
        ASSERT_TRUE(run()) << c.keys.size();
        EXPECT_EQ(last_key(), c.asked ? int{'Y'} : int{kEsc});
        EXPECT_EQ(read_whole("co_names.seq").size(), c.asked ? 2280u : 0u);
        bool warned = false;
        for (const Tone& t : term.tones) warned = warned || t.hz == 1000;
        EXPECT_EQ(warned, c.asked);
    }
}

// History: a key other than Esc goes back to the card, Esc ends the card as well.
TEST_F(CardTest, HistoryClosedWithEscEndsTheCard) {
    term.keys({kAltH, 'x', kAltH, kEsc});
    ASSERT_TRUE(run());
    EXPECT_EQ(last_key(), kEsc);
    EXPECT_EQ(term.snapshots.size(), 4u);
    EXPECT_EQ(snapshot_row(term.snapshots[2], 1).substr(6, 11), "Esc to exit");
    EXPECT_EQ(snapshot_row(term.snapshots[3], 1), row({{37, " Esc "}}));  // the history screen
}

// A changed value, then the averages screen, which loads every course of the directory: the
// card ends with it, and the save writes the edited course to its own record.
TEST_F(CardTest, AveragesScreenEndsTheCardAndTheSaveKeepsTheEditedCourse) {
    set_text(course_directory.names[1], "Pine");
    course_directory.numbers[0] = 0;
    course_directory.numbers[1] = 1;
    CourseRecord pine;
    blank_course(pine);
    memcpy(pine.name, course_directory.names[1], sizeof pine.name);
    pine.total_par = 70;
    for (int h = 1; h <= 18; ++h) pine.yards[h] = 150;
    std::string places = read_whole("places.rnd");
    places.replace(sizeof(CourseRecord), sizeof(CourseRecord), reinterpret_cast<const char*>(&pine),
                   sizeof pine);
    write_whole("places.rnd", places);

    term.keys({kAltY, '4', '0', '0', kEnter, kEsc, kAltA, kEsc, 'Y'});
    ASSERT_TRUE(run());
    EXPECT_EQ(last_key(), 'Y');
    EXPECT_EQ(open_course.number, 0);

    const std::string saved = read_whole("places.rnd");
    CourseRecord oak;
    memcpy(&oak, saved.data(), sizeof oak);
    EXPECT_EQ(std::string(oak.name), padded("Oak", 14));
    EXPECT_EQ(int{oak.yards[1]}, 400);
    EXPECT_EQ(int{oak.yards[2]}, 302);
    EXPECT_EQ(int{oak.total_par}, 72);
    EXPECT_EQ(record_of(saved, 1), record_of(places, 1));
}

}  // namespace

// A course that cannot be saved keeps the card open with its edits: nothing is lost at the
// next course load.
TEST_F(CardTest, ACourseThatCannotBeSavedKeepsTheCardOpen) {
    remove("places.rnd");
    ASSERT_EQ(mkdir("places.rnd", 0755), 0);  // a directory stands where the file goes
    term.keys({kAltY, '9', kEnter, kEsc, kEsc, 'Y', 'x', kEsc, 'N'});
    ASSERT_TRUE(run());
    EXPECT_EQ(last_key(), 'N');
    EXPECT_EQ(int{open_course.record.yards[1]}, 9);
    EXPECT_GE(term.error_tones(), 1);
    // Row 25 said which file and why, centred in the message colour, until the next key.
    const std::string reason = " Can't save places.rnd: it is a directory - press a key ";
    int reported = 0;
    for (const Screen& s : term.snapshots) {
        if (snapshot_row(s, 25).find("Can't save") == std::string::npos) continue;
        ++reported;
        EXPECT_EQ(snapshot_row(s, 25).substr(11, reason.size()), reason);
        EXPECT_EQ(s.cells[24][11].attr, 79);
    }
    EXPECT_EQ(reported, 1);
    // After the report the card was drawn again and asked once more.
    int asked = 0;
    for (const Screen& s : term.snapshots) asked += save_box_shown(s);
    EXPECT_GE(asked, 2);
    EXPECT_EQ(snapshot_row(term.snapshots[term.snapshots.size() - 2], 2).substr(0, 20),
              "  " + padded("Oak", 14) + " 72 ");
}
