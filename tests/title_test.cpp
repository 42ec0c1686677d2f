// The title screen: the band background, the three plates with their edges, texts and
// colours, the large letters, the shimmering author line, and the key that ends it.
#include "ui/title.h"

#include <set>
#include <string>

#include "conio/conio.h"
#include "tests/support/scripted_terminal.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace {

// Checks the title screen by queueing keys on a scripted terminal, running title_screen until it
// returns, then reading back characters and colour attributes. A key must be queued before show(),
// as that is what ends the screen. Screen positions count from 1, while the recorded frames are
// indexed from 0. Attributes are background * 16 + foreground, so 113 is foreground 1 on
// background 7. This string is one band's seven shades from left to right.
const std::string kShades = "\xB0\xB1\xB2\xDB\xB2\xB1\xB0";
const std::string kSingleLines = "\xB3\xB4\xBF\xC0\xC1\xC2\xC3\xC4\xC5\xD9\xDA";

// An edge line: a blank, the half blocks, a blank.
std::string edge(int width, char half_block) {
    // The result is width + 2 characters long: edge(64, ...) placed at column 7 covers columns 7
    // to 72, with the half blocks over the plate's columns 8 to 71.
    return " " + std::string(width, half_block) + " ";
}

}  // namespace

class TitleTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        term.set_time(14, 30, 17);
    }
    // Runs the title screen until the queued key; true when it returned by itself.
    bool show() {
        return run_script([] { title_screen(); });
    }
    void expect_attrs(int x, int y, int len, int attr) {
        for (int i = 0; i < len; ++i) EXPECT_EQ(screen_attr(x + i, y), attr) << x + i << "," << y;
    }
};

TEST_F(TitleTest, ThePlatesTheirEdgesAndTexts) {
    term.key('x');
    ASSERT_TRUE(show());
    struct Row {
        int y, x;
        std::string text;
        int attr;
    } rows[] = {
        {3, 7, edge(64, '\xDC'), 7},           {7, 7, edge(64, '\xDF'), 7},
        {22, 31, edge(15, '\xDC'), 7},         {23, 32, " Press any key ", 126},
        {24, 31, edge(15, '\xDF'), 7},         {11, 21, edge(36, '\xDC'), 7},
        {19, 21, edge(36, '\xDF'), 7},         {12, 22, std::string(36, ' '), 112},
        {13, 31, "Program  V-2.3  By", 113},   {14, 22, std::string(36, ' '), 112},
        {17, 30, "Revised June 6, 1993", 127}, {18, 22, std::string(36, ' '), 112},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(screen_text(r.x, r.y, r.text.size()), r.text) << "row " << r.y;
        expect_attrs(r.x, r.y, r.text.size(), r.attr);
    }
    // The plate's whole width, columns 22 to 57: 9 blanks, the 18 characters of the text, 9
    // blanks. That puts the text at column 31, as in the table above.
    EXPECT_EQ(screen_text(22, 13, 36), "         Program  V-2.3  By         ");
    EXPECT_EQ(screen_text(35, 15, 9), "Vell Parn");
    // The black frames show beside the plates.
    for (int y : {4, 5, 6}) {
        EXPECT_EQ(screen_attr(7, y), 15);
        EXPECT_EQ(screen_attr(72, y), 15);
    }
    EXPECT_EQ(screen_text(31, 23, 1), " ");
    EXPECT_EQ(screen_attr(31, 23), 15);
    EXPECT_EQ(screen_attr(21, 15), 15);
    EXPECT_EQ(screen_attr(58, 15), 15);
}

TEST_F(TitleTest, TheLargeLettersFillThreeRowsOfSingleLines) {
    term.key('x');
    ASSERT_TRUE(show());
    for (int y = 4; y <= 6; ++y) {
        std::string row = screen_text(8, y, 64);
        int lines = 0;
        for (char c : row) {
            ASSERT_TRUE(c == ' ' || kSingleLines.find(c) != std::string::npos)
                << "row " << y << " holds " << static_cast<int>(static_cast<uint8_t>(c));
            // Adds 1 for each character that is not a blank, so the check below fails on a row
            // that is empty or nearly so.
            lines += c != ' ';
        }
        EXPECT_GT(lines, 20) << "row " << y;
        expect_attrs(8, y, 64, 113);
    }
}

TEST_F(TitleTest, ElevenShadedBandsInRandomColoursFromTheClock) {
    // The bands draw a background and a foreground each from the generator seeded with the
    // clock's seconds.
    con_srand(static_cast<unsigned>(term.clock_ms / 1000));
    int band[11];
    for (int& a : band) {
        int b = con_random(8);
        // The background is drawn first, in its own statement, to fix the order of the two draws.
        // Draws of 3 and 5 give 3 * 16 + 5 + 8 = 61.
        a = b * 16 + con_random(8) + 8;
    }
    term.key('x');
    ASSERT_TRUE(show());
    // These rows have no plate on them, so the bands run across unbroken. Columns 2 to 78 are 77
    // columns, 11 bands of 7; column 9 is the first of band[1].
    for (int y : {1, 2, 8, 9, 10, 20, 21, 25}) {
        for (int x = 2; x <= 78; ++x) {
            ASSERT_EQ(screen_char(x, y), static_cast<uint8_t>(kShades[(x - 2) % 7]))
                << x << "," << y;
            ASSERT_EQ(screen_attr(x, y), band[(x - 2) / 7]) << x << "," << y;
        }
        for (int x : {1, 79, 80}) {
            EXPECT_EQ(screen_char(x, y), ' ');
            EXPECT_EQ(screen_attr(x, y) / 16, 0) << x << "," << y;
        }
    }
    // Beside the plates the bands go on.
    EXPECT_EQ(screen_attr(6, 5), band[0]);
    EXPECT_EQ(screen_attr(73, 5), band[10]);
    for (int a : band) {
        // A background below 8 leaves the attribute's top bit clear, and a foreground of 8 or more
        // is one of the bright colours.
        EXPECT_LT(a / 16, 8);
        EXPECT_GE(a % 16, 8);
    }
}

TEST_F(TitleTest, TheAuthorLineShimmersWhileWaitingAndSleepsBetween) {
    term.record_frames = true;
    term.idle(400).key('x');
    int64_t start = term.clock_ms;
    ASSERT_TRUE(show());
    std::set<int> shown;
    int with_name = 0, first = -1;
    for (const Screen& s : term.frames) {
        // Frames from before the name is drawn are skipped. Offset 34 is column 35, the same cell
        // whose attribute is read from row index 14, which is row 15.
        if (snapshot_row(s, 15).substr(34, 9) != "Vell Parn") continue;
        int attr = s.cells[14][34].attr;
        if (first < 0) first = attr;
        shown.insert(attr);
        ++with_name;
    }
    EXPECT_EQ(first, 113);
    // 113 and 121 share background 7; only the foreground changes, between 1 and its bright form
    // 9.
    EXPECT_EQ(shown, (std::set<int>{113, 121}));
    // Each colour stays for a moment: a loop that never slept would show hundreds of frames.
    EXPECT_GE(term.clock_ms - start, 400);
    EXPECT_LE(with_name, 40);
}

TEST_F(TitleTest, AnyKeyEndsItAndIsConsumedWhole) {
    for (int k : {static_cast<int>('x'), static_cast<int>(kEnter), static_cast<int>(kEsc),
                  static_cast<int>(kAltX), static_cast<int>(kUp), static_cast<int>(kDel)}) {
        // The q behind the key under test shows that exactly one key was taken: a key read only in
        // part would leave its remainder for getch ahead of q, and one read too far would swallow
        // q.
        term.key(k).key('q');
        EXPECT_TRUE(show()) << k;
        EXPECT_EQ(getch(), 'q') << "after key " << k;
        EXPECT_TRUE(term.script_empty());
    }
}

TEST_F(TitleTest, OnAMonochromeDisplayThePlatesTurnReverseAndTheBandsStay) {
    term.mono = true;
    build_colour_map();
    con_srand(static_cast<unsigned>(term.clock_ms / 1000));
    // Only the first band is checked here, so the first two draws after seeding are enough.
    int b = con_random(8);
    int first_band = b * 16 + con_random(8) + 8;
    term.key('x');
    ASSERT_TRUE(show());
    // These three cells have attributes 113, 126 and 127 on a colour display, and all become 112
    // here. The plate's edge keeps its 7, and the band keeps the colour drawn for it.
    EXPECT_EQ(screen_attr(8, 4), 112);
    EXPECT_EQ(screen_attr(32, 23), 112);
    EXPECT_EQ(screen_attr(31, 17), 112);
    EXPECT_EQ(screen_attr(8, 3), 7);
    EXPECT_EQ(screen_attr(2, 1), first_band);
}
