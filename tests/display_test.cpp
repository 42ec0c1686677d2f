// The score-sheet screens drawn cell by cell: menu bar, both pages, the marker, the highlight
// and the cell under the editing cursor.
#include "scoresheet/display.h"

#include <string>
#include <vector>

#include "conio/conio.h"
#include "records/book_state.h"
#include "records/game.h"
#include "records/players.h"
#include "tests/support/fields.h"
#include "tests/support/scripted_terminal.h"
#include "ui/screen_kit.h"

namespace {

// Defined above the row constants because globals in one file are initialised in order of
// definition; placed below them, it would be appended before it was constructed. It takes two
// cells, so a separator listed at column 16 also owns column 17.
const std::string V = "\xB3 ";  // a separator: single vertical line and a blank

// Line 0 of the worked example of the scoring, on the course Oak Hills.
GameLine worked_line() {
    // The derived values are stored ready-made and agree with the inputs: 85 strokes less par 72
    // is 13 over, 13 / 18 holes is 0.7222, and 13 less the running handicap 13.7267 is about
    // -0.7267. Changing one input means changing these and the expected rows too.
    GameLine g;
    blank_game_line(g);
    set_text(g.date, "12/05/1993");
    set_text(g.weather, "Sunny");
    set_text(g.place, "Oak Hills");
    g.par = 72;
    g.rating = 70.5f;
    g.holes_played = 18;
    g.strokes = 85;
    g.over_par = 13;
    g.over_par_per_hole = 0.7222222f;
    g.handicap_percent = 19.333332f;
    g.running_handicap = 13.726665f;
    g.against_handicap = -0.726666f;
    g.score_types = 18.6201f;
    return g;
}

// An 80-character frame row built from its corner, tees and double line.
std::string frame(char corner, int corner_x, char tee, std::initializer_list<int> tees) {
    std::string row(80, '\xCD');
    for (int x : tees) row[x - 1] = tee;
    row[corner_x - 1] = corner;
    return row;
}

// The fields begin at columns 3, 18, 36, 56, 63, 68 and 74, with separators between them. The
// running handicap 13.726665 is expected rounded, as 14. The blank after \xBA also ends the hex
// escape, which would otherwise swallow the digits of the date.
const std::string kRow1Worked = "\xBA 12/05/1993   " + V + "Sunny           " + V +
                                "Oak Hills      72 " + V + "70.5 " + V + "18 " + V + " 85 " + V +
                                "14 " + V + "  ";
// A blank line still shows its numbers as zeros; just the text fields are empty. Thirteen blanks
// stand for the date and its gap, so the first separator stays at column 16.
const std::string kRow1Empty = "\xBA " + std::string(13, ' ') + V + std::string(16, ' ') + V +
                               std::string(15, ' ') + " 0 " + V + " 0.0 " + V + " 0 " + V + "  0 " +
                               V + " 0 " + V + "  ";
const std::string kRow2Worked = "\xB3 Oak Hills      72 " + V + "  13 " + V + "18 " + V + " 85 " +
                                "\xB3 0.722 " + "\xB3 19.333 " + V + "  -1 " + V + "14 " + V +
                                "  18.6201 \xBA";

class DisplayTest : public ConsoleTest {
  protected:
    // The book and the player directory are globals that outlive a test, so they are cleared
    // before each one. Slot 3 gets the name that the menu bar test looks up by index.
    void SetUp() override {
        ConsoleTest::SetUp();
        for (GameLine& g : open_book.lines) blank_game_line(g);
        for (auto& name : player_directory.names) set_text(name, "");
        set_text(player_directory.names[3], "JOHN");
        open_book.current_line = open_book.insert_line = 0;
    }
    // n scored lines: the worked line with a date telling them apart.
    void book(int n) {
        for (int i = 0; i < n; ++i) {
            open_book.lines[i] = worked_line();
            char date[13];
            snprintf(date, sizeof date, "L%03d", i);
            set_text(open_book.lines[i].date, date);
        }
        open_book.current_line = open_book.insert_line = n;
    }
};

TEST_F(DisplayTest, MenuBarNamesThePlayerAndTheHotKeys) {
    draw_sheet_bar(3);
    EXPECT_EQ(screen_row(1),
              "JOHN      Esc Home End Page Arrows    Scr1  Scr2  Selection  Print  Delete"
              "      ");
    for (int x = 1; x <= 80; ++x) {
        // The name field takes columns 1 to 8, the menu text runs to the last letter of Delete at
        // column 74, and six blanks follow.
        int want = x <= 8 ? 176 : x <= 74 ? 113 : 112;
        // The exceptions are the hot keys: the digits of Scr1 and Scr2 at 42 and 48, then the
        // initials of Selection, Print and Delete at 51, 62 and 69. They lie inside the menu
        // range, so this must come after the general choice.
        if (x == 42 || x == 48 || x == 51 || x == 62 || x == 69) want = 116;
        EXPECT_EQ(screen_attr(x, 1), want) << "column " << x;
    }
}

TEST_F(DisplayTest, ScreenOneHeadingFramesAndRows) {
    open_book.lines[0] = worked_line();
    open_book.current_line = 1;
    open_book.insert_line = 1;
    EXPECT_EQ(draw_page(SheetPage::kEntered, 0), 5);
    EXPECT_EQ(screen_row(2),
              "      Date           Weather       Place         Par   Rate Play  Shot   NHC    ");
    EXPECT_EQ(screen_row(3), frame('\xC9', 1, '\xD1', {16, 34, 54, 61, 66, 72, 77}));
    EXPECT_EQ(screen_row(24), frame('\xC8', 1, '\xCF', {16, 34, 54, 61, 66, 72, 77}));
    for (int x = 1; x <= 80; ++x) {
        EXPECT_EQ(screen_attr(x, 2), 9);
        EXPECT_EQ(screen_attr(x, 3), 10);
        EXPECT_EQ(screen_attr(x, 24), 10);
    }
    // The expected rows are checked for width first, because one missing blank would shift the
    // columns after it and make the later comparisons misleading.
    ASSERT_EQ(kRow1Worked.size(), 80u);
    ASSERT_EQ(kRow1Empty.size(), 80u);
    EXPECT_EQ(screen_row(4), kRow1Worked);
    for (int y = 5; y <= 23; ++y) EXPECT_EQ(screen_row(y), kRow1Empty) << "row " << y;
    // Colours: border and separators 10, marker 4, values (with the blank after them) 15 on
    // other lines and 14 on the current line.
    for (int y : {4, 5}) {
        int value = y == 5 ? 14 : 15;
        for (int x = 1; x <= 80; ++x) {
            int want = value;
            if (x == 1 || x >= 77 || x == 16 || x == 17 || x == 34 || x == 35 || x == 54 ||
                x == 55 || x == 61 || x == 62 || x == 66 || x == 67 || x == 72 || x == 73)
                want = 10;
            // Column 2 keeps the marker colour even though a single scored line earns no marker,
            // so the cell holds a coloured blank.
            if (x == 2) want = 4;
            EXPECT_EQ(screen_attr(x, y), want) << "column " << x << " row " << y;
        }
    }
    EXPECT_EQ(con_screen().cursor, kCursorHidden);
}

TEST_F(DisplayTest, ScreenTwoHeadingFramesAndRows) {
    open_book.lines[0] = worked_line();
    // The scored line is also the current one, yet row 4 is expected below in plain colours:
    // unlike screen 1, this page does not set the current line apart.
    open_book.current_line = 0;
    open_book.insert_line = 1;
    EXPECT_EQ(draw_page(SheetPage::kDerived, 0), 4);
    EXPECT_EQ(screen_row(2),
              "  Place         Par   Over  Play Shot   O.P.H   H.C.%     +-   NHC   DEBP.bdto  ");
    EXPECT_EQ(screen_row(3), frame('\xBB', 80, '\xD1', {1, 21, 28, 33, 39, 47, 56, 63, 68}));
    EXPECT_EQ(screen_row(24), frame('\xBC', 80, '\xCF', {1, 21, 28, 33, 39, 47, 56, 63, 68}));
    EXPECT_EQ(screen_attr(40, 3), 4);
    EXPECT_EQ(screen_attr(80, 24), 4);
    ASSERT_EQ(kRow2Worked.size(), 80u);
    EXPECT_EQ(screen_row(4), kRow2Worked);
    EXPECT_EQ(screen_row(5), "\xB3 " + std::string(15, ' ') + " 0 " + V + "   0 " + V + " 0 " + V +
                                 "  0 " + "\xB3 0.000 " + "\xB3  0.000 " + V + "   0 " + V + " 0 " +
                                 V + "   0.0000 \xBA");
    // Every row alike: values 12 (the step back puts a value on 40 and 48), separators 4.
    for (int x = 1; x <= 80; ++x) {
        int want = 12;
        // Most separators colour two cells, but 39 and 47 stand alone because the cell after each
        // belongs to the value. Column 80 is the right border.
        for (int sep : {1, 21, 22, 28, 29, 33, 34, 39, 47, 56, 57, 63, 64, 68, 69, 80})
            if (x == sep) want = 4;
        if (x == 2) want = 15;
        EXPECT_EQ(screen_attr(x, 4), want) << "column " << x;
    }
}

TEST_F(DisplayTest, MarkerStandsOnTheFirstOfTheLastTenScoredLines) {
    struct Case {
        int scored;
        int marked_row;  // 0: no marker on the page
    } cases[] = {{9, 0}, {10, 4}, {11, 5}, {25, 19}};
    for (const Case& c : cases) {
        for (GameLine& g : open_book.lines) blank_game_line(g);
        book(c.scored);
        for (int strokes = 0; strokes < 2; ++strokes) {
            int top = open_book.current_line - 19 < 0 ? 0 : open_book.current_line - 19;
            draw_page(strokes ? SheetPage::kDerived : SheetPage::kEntered, top);
            for (int y = 4; y <= 23; ++y) {
                bool marked = c.marked_row && y == c.marked_row - top;
                EXPECT_EQ(screen_text(2, y, 1), marked ? "*" : " ")
                    << c.scored << " lines, row " << y << ", screen " << strokes + 1;
                if (marked) {
                    EXPECT_EQ(screen_attr(2, y), strokes ? 15 : 4);
                }
            }
        }
    }
}

TEST_F(DisplayTest, HighlightOnScreenOneMarksTheCellUnderTheCursor) {
    struct Case {
        SheetColumn cursor;
        // The first column and width of the cell that lights up. The handicap entry has length 0,
        // so no column matches it and the row must show no cursor cell.
        int from, len;
    } cases[] = {{SheetColumn::kDate, 3, 12},    {SheetColumn::kWeather, 18, 15},
                 {SheetColumn::kPlace, 36, 14},  {SheetColumn::kPar, 51, 2},
                 {SheetColumn::kRating, 56, 5},  {SheetColumn::kPlayed, 63, 3},
                 {SheetColumn::kStrokes, 68, 4}, {SheetColumn::kHandicap, 0, 0}};
    open_book.lines[7] = worked_line();
    for (const Case& c : cases) {
        draw_page(SheetPage::kEntered, 0);
        // Sentinels are written over the border, the marker and the trailing blanks after the page
        // is drawn. Without them, a redraw that wrote the usual glyphs there would go unnoticed.
        write_at(1, 11, 14, "XY");
        write_at(79, 11, 14, "ZW");
        redraw_line(SheetPage::kEntered, 11, 7, true, c.cursor);
        EXPECT_EQ(screen_text(3, 11, 76), kRow1Worked.substr(2, 76));
        EXPECT_EQ(screen_text(1, 11, 2), "XY");   // border and marker are left alone
        EXPECT_EQ(screen_text(79, 11, 2), "ZW");  // and so are the two trailing blanks
        for (int x = 3; x <= 78; ++x) {
            bool sep = x == 16 || x == 17 || x == 34 || x == 35 || x == 54 || x == 55 || x == 61 ||
                       x == 62 || x == 66 || x == 67 || x == 72 || x == 73 || x >= 77;
            int want = sep ? 10 : 14;
            // The cursor cell is tested last because it overrides the highlight colour. It may
            // include a blank: the rating cell covers 56 to 60, one column more than 70.5 needs.
            if (x >= c.from && x < c.from + c.len) want = 113;
            EXPECT_EQ(screen_attr(x, 11), want)
                << "cursor " << static_cast<int>(c.cursor) << " column " << x;
        }
    }
    // Plain: white values, no cursor cell.
    redraw_line(SheetPage::kEntered, 11, 7, false, SheetColumn::kStrokes);
    EXPECT_EQ(screen_attr(3, 11), 15);
    EXPECT_EQ(screen_attr(68, 11), 15);
    EXPECT_EQ(screen_attr(16, 11), 10);
}

TEST_F(DisplayTest, HighlightOnScreenTwoTurnsValuesWhiteAndSeparatorsLightRed) {
    open_book.lines[0] = worked_line();
    open_book.insert_line = 1;
    draw_page(SheetPage::kDerived, 0);
    // The strokes column is passed here too, but no cell is expected to stand out on this screen:
    // the values all turn 15 and the right border at 80 keeps its 4.
    redraw_line(SheetPage::kDerived, 4, 0, true, SheetColumn::kStrokes);
    EXPECT_EQ(screen_row(4), kRow2Worked);
    for (int x = 3; x <= 80; ++x) {
        int want = 15;
        for (int sep : {21, 22, 28, 29, 33, 34, 39, 47, 56, 57, 63, 64, 68, 69})
            if (x == sep) want = 12;
        if (x == 80) want = 4;
        EXPECT_EQ(screen_attr(x, 4), want) << "column " << x;
    }
    // Drawing the same row again without the highlight must bring back the page's own colours,
    // since the editor-style redraw replaces cells in place.
    redraw_line(SheetPage::kDerived, 4, 0, false, SheetColumn::kStrokes);
    EXPECT_EQ(screen_attr(3, 4), 12);
    EXPECT_EQ(screen_attr(21, 4), 4);
    EXPECT_EQ(screen_attr(40, 4), 12);
}

// The page and the redraw of one line draw a row alike: on screen 1 the page's current line is
// the highlighted redraw without a cursor cell, and on either screen a plain line is the
// plain redraw. Each cell the redraw writes is compared, its glyph and its colour (screen 1's
// two trailing blanks are the page's alone).
TEST_F(DisplayTest, ThePageAndTheRedrawOfOneLineDrawARowAlike) {
    book(3);
    open_book.current_line = 1;
    struct Case {
        SheetPage page;
        int line;
        bool highlighted;
    } cases[] = {{SheetPage::kEntered, 1, true},
                 {SheetPage::kEntered, 0, false},
                 {SheetPage::kDerived, 1, false},
                 {SheetPage::kDerived, 2, false}};
    for (const Case& c : cases) {
        draw_page(c.page, 0);
        const int y = kSheetFirstRow + c.line;
        // Glyphs and colours are copied before the row is overwritten, as the page's version
        // exists nowhere else once the redraw has run.
        std::string text = screen_row(y);
        std::vector<int> colours;
        for (int x = 1; x <= 80; ++x) colours.push_back(screen_attr(x, y));
        const int last = c.page == SheetPage::kEntered ? 78 : 80;
        // Fills columns 3 to 80 with a glyph and colour foreign to the row, so a cell the redraw
        // skips shows up as a mismatch instead of passing on what the page left there.
        write_at(3, y, 7, std::string(78, '#').c_str());
        redraw_line(c.page, y, c.line, c.highlighted, SheetColumn::kHandicap);
        for (int x = 3; x <= last; ++x) {
            EXPECT_EQ(screen_text(x, y, 1), text.substr(x - 1, 1))
                << "line " << c.line << " x " << x;
            EXPECT_EQ(screen_attr(x, y), colours[x - 1]) << "line " << c.line << " x " << x;
        }
    }
}

TEST_F(DisplayTest, RowsPastTheEndOfTheTableAreBlank) {
    book(119);
    open_book.current_line = 115;
    for (int strokes = 0; strokes < 2; ++strokes) {
        EXPECT_EQ(draw_page(strokes ? SheetPage::kDerived : SheetPage::kEntered, 110), 9);
        EXPECT_EQ(screen_text(3, 12, 4), strokes ? "Oak " : "L118");
        EXPECT_EQ(screen_text(1, 13, 7),
                  strokes ? "\xB3      " : "\xBA      ");  // the empty line 119
        for (int y = 14; y <= 23; ++y) EXPECT_EQ(screen_row(y), std::string(80, ' ')) << y;
        // Index 39 is column 40, where neither page has a tee, so one check of the bottom frame
        // serves both.
        EXPECT_EQ(screen_row(24)[39], '\xCD');
    }
}

// Each field stands at its own column: a value wider than its field covers only the blank
// behind it, and the separators and the rows below stay in place.
TEST_F(DisplayTest, WideValueKeepsTheRowInPlace) {
    open_book.lines[0] = worked_line();
    // The running handicap normally has two digits and a blank; 123 uses up that blank at column
    // 76, and the separator must still begin at 77.
    open_book.lines[0].running_handicap = 123;
    open_book.lines[0].against_handicap = -1234;
    open_book.insert_line = 1;
    draw_page(SheetPage::kEntered, 0);
    EXPECT_EQ(screen_text(72, 4, 9), V + "123" + V + "  ");
    EXPECT_EQ(screen_row(5), kRow1Empty);
    draw_page(SheetPage::kDerived, 0);
    // From column 56: the separator, -1234 filling 58 to 62 including its trailing blank, the
    // separator at 63, 123 filling 65 to 67, and the next bar still at 68.
    EXPECT_EQ(screen_text(56, 4, 13), V + "-1234" + V + "123\xB3");
    EXPECT_EQ(screen_text(80, 4, 1), "\xBA");
}

}  // namespace
