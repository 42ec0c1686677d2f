// The emulated screen: window-relative cursor, control characters, glyph output, wrap and
// scroll, clearing in the current attribute, saved rectangles and output through standard
// output.
#include "conio/conio.h"

#include <cstring>

#include "tests/support/scripted_terminal.h"

class ConioTest : public ConsoleTest {};

TEST_F(ConioTest, CursorIsRelativeToTheWindow) {
    window(10, 5, 20, 8);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
    gotoxy(3, 2);
    textattr(0x1E);
    cputs("ab");
    EXPECT_EQ(screen_text(12, 6, 2), "ab");
    EXPECT_EQ(screen_attr(12, 6), 0x1E);
    EXPECT_EQ(wherex(), 5);
    gotoxy(12, 1);  // outside the window: ignored
    EXPECT_EQ(wherex(), 5);
    EXPECT_EQ(wherey(), 2);
}

TEST_F(ConioTest, ControlCharacters) {
    gotoxy(5, 3);
    cputs("ab\ncd");
    EXPECT_EQ(screen_text(5, 3, 2), "ab");
    EXPECT_EQ(screen_text(7, 4, 2), "cd");  // "\n" keeps the column
    cputs("\rX");
    EXPECT_EQ(screen_char(1, 4), 'X');
    cputs("\b\bY");  // one step left, and never past the window's left edge
    EXPECT_EQ(screen_char(1, 4), 'Y');
    cputs("\a");
    ASSERT_EQ(term.tones.size(), 1u);
}

// Glyph output obeys no control: each byte, controls included, takes the next cell, with the
// same wrap and scroll as any text; the zero still ends it.
TEST_F(ConioTest, GlyphOutputPutsEveryByteInACellOfItsOwn) {
    window(5, 5, 10, 6);
    textattr(0x1E);
    gotoxy(3, 1);
    cput_glyphs("\a\n\r\bX\x1b\x9b\x7f");
    EXPECT_EQ(screen_text(7, 5, 4), "\a\n\r\b");
    EXPECT_EQ(screen_text(5, 6, 4), "X\x1b\x9b\x7f");  // wrapped at the window's edge
    EXPECT_EQ(screen_attr(8, 5), 0x1E);
    EXPECT_EQ(screen_attr(8, 6), 0x1E);
    EXPECT_EQ(wherex(), 5);
    EXPECT_EQ(wherey(), 2);
    cput_glyphs("\tY\0Z");  // fills the last row: the window scrolls up one row
    EXPECT_EQ(screen_text(5, 5, 6), "X\x1b\x9b\x7f\tY");
    EXPECT_EQ(screen_text(5, 6, 6), "      ");
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 2);
    EXPECT_EQ(screen_char(4, 5), ' ');  // outside the window nothing moved
    EXPECT_EQ(screen_char(11, 6), ' ');
    EXPECT_TRUE(term.tones.empty());
}

TEST_F(ConioTest, WrapsAtTheRightEdgeAndScrollsAtTheBottom) {
    window(1, 1, 10, 3);
    textattr(0x20);
    cputs("0123456789abcdefghij");
    EXPECT_EQ(screen_text(1, 1, 10), "0123456789");
    EXPECT_EQ(screen_text(1, 2, 10), "abcdefghij");
    EXPECT_EQ(wherey(), 3);
    EXPECT_EQ(wherex(), 1);
    cputs("klmnopqrstu");  // fills row 3, wraps past the bottom: the window scrolls
    EXPECT_EQ(screen_text(1, 1, 10), "abcdefghij");
    EXPECT_EQ(screen_text(1, 2, 10), "klmnopqrst");
    EXPECT_EQ(screen_text(1, 3, 10), "u         ");
    EXPECT_EQ(screen_attr(5, 3), 0x20);  // the new row is blank in the current attribute
    EXPECT_EQ(screen_char(11, 1), ' ');  // outside the window nothing moved
}

TEST_F(ConioTest, ClearingUsesTheCurrentAttribute) {
    textattr(0x47);
    gotoxy(70, 2);
    clreol();
    EXPECT_EQ(screen_attr(69, 2), 7);
    EXPECT_EQ(screen_attr(70, 2), 0x47);
    EXPECT_EQ(screen_attr(80, 2), 0x47);
    window(3, 3, 4, 4);
    textattr(0x10);
    gotoxy(2, 2);
    clrscr();
    EXPECT_EQ(screen_attr(3, 3), 0x10);
    EXPECT_EQ(screen_attr(4, 4), 0x10);
    EXPECT_EQ(screen_attr(5, 4), 7);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
}

TEST_F(ConioTest, SavedRectangleRoundTrip) {
    gotoxy(1, 1);
    textattr(0x1F);
    cputs("hello");
    uint8_t buffer[10];
    gettext(1, 1, 5, 1, buffer);
    EXPECT_EQ(buffer[0], 'h');
    EXPECT_EQ(buffer[1], 0x1F);
    puttext(11, 20, 15, 20, buffer);
    EXPECT_EQ(screen_text(11, 20, 5), "hello");
    EXPECT_EQ(screen_attr(15, 20), 0x1F);
}

TEST_F(ConioTest, StandardOutputKeepsCellColoursAndReturnsToColumnOne) {
    textattr(0x4E);
    gotoxy(29, 5);
    clreol();
    textattr(0x07);
    tty_printf("%2d\n", 7);
    EXPECT_EQ(screen_text(29, 5, 2), " 7");
    EXPECT_EQ(screen_attr(30, 5), 0x4E);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 6);
}

TEST_F(ConioTest, ExtendedKeysArriveAsZeroAndScanCode) {
    term.keys({300, 'a'});
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 45);
    EXPECT_EQ(getch(), 'a');
}

TEST_F(ConioTest, RandomNumbersAreRepeatableAndInRange) {
    con_srand(42);
    int first[5];
    for (int& v : first) v = con_rand();
    con_srand(42);
    for (int v : first) EXPECT_EQ(con_rand(), v);
    for (int i = 0; i < 1000; ++i) {
        int r = con_rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        int n = con_random(8);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 8);
    }
}

// The overlay lies over every screen presented, whatever is drawn under it, and never in
// the screen's own cells, which a saved rectangle or a test of the screen reads.
TEST_F(ConioTest, OverlayLiesOverThePresentedScreenOnly) {
    con_set_overlay(79, 1, "ROX", 0x4F);  // cut at the right edge
    textattr(0x70);
    clrscr();
    con_flush();
    EXPECT_EQ(term.shown.cells[0][77], (Cell{' ', 0x70}));
    EXPECT_EQ(term.shown.cells[0][78], (Cell{'R', 0x4F}));
    EXPECT_EQ(term.shown.cells[0][79], (Cell{'O', 0x4F}));
    EXPECT_EQ(term.shown.cells[1][0], (Cell{' ', 0x70}));
    EXPECT_EQ(screen_text(79, 1, 2), "  ");
    EXPECT_EQ(screen_attr(79, 1), 0x70);

    gotoxy(78, 1);
    cputs("ab");  // text up to its cells: the overlay moves one row down, where they are blank
    con_flush();
    EXPECT_EQ(term.shown.cells[0][77].ch, 'a');
    EXPECT_EQ(term.shown.cells[0][78].ch, 'b');
    EXPECT_EQ(term.shown.cells[1][78], (Cell{'R', 0x4F}));
    EXPECT_EQ(overlay_row(), 2);
    gotoxy(78, 2);
    cputs("cd");  // no blank place on either row: it stays on top of row 1
    con_flush();
    EXPECT_EQ(term.shown.cells[0][78].ch, 'R');
    EXPECT_EQ(term.shown.cells[1][78].ch, 'd');

    con_clear_overlay();
    con_flush();
    EXPECT_EQ(term.shown.cells[0][78], (Cell{'b', 0x70}));
}
