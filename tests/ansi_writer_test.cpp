// The escape-sequence writer: exact bytes where the shortest form matters, and a small model
// terminal that plays the bytes back to check that they draw the frame asked for.
#include "terminal/ansi_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "text/cp437.h"
#include "tests/support/model_terminal.h"

namespace {

std::string frame(TermView& view, const Screen& next, const TermCaps& caps) {
    static char out[kFrameBytesMax];
    size_t n = ansi_frame(view, next, caps, out, sizeof out);
    EXPECT_LT(n, sizeof out);
    return std::string(out, n);
}

Screen blank_screen(uint8_t attr = 7) {
    Screen s;
    for (auto& row : s.cells)
        for (auto& cell : row) cell = {' ', attr};
    s.cursor = kCursorHidden;
    return s;
}

void put_text(Screen& s, int x, int y, const char* text, uint8_t attr) {
    for (int i = 0; text[i]; ++i) s.cells[y - 1][x - 1 + i] = {uint8_t(text[i]), attr};
}

}  // namespace

TEST(AnsiWriter, DosColoursSwapRedAndBlue) {
    struct Case {
        uint8_t attr;
        ColourMode mode;
        Pen pen;
    } cases[] = {
        {0x14, kColour16, {.fg = 1, .bg = 4}},  // red on blue
        {0x1E, kColour16, {.fg = 3, .bg = 4, .bright = true}},
        {0x63, kColour16, {.fg = 6, .bg = 3}},  // cyan on brown
        {0x95, kColour16, {.fg = 5, .bg = 4, .blink = true}},
        {0x1E, kColour8, {.fg = 3, .bg = 4, .bold = true}},
        {0x07, kColourNone, {}},
        {0x0F, kColourNone, {.bold = true}},
        {0x70, kColourNone, {.reverse = true}},
        {0xF0, kColourNone, {.blink = true, .reverse = true}},
    };
    for (const Case& c : cases) {
        TermCaps caps{.colours = c.mode};
        EXPECT_EQ(pen_for(c.attr, caps), c.pen) << int(c.attr) << " in mode " << int(c.mode);
    }
}

TEST(AnsiWriter, SendsOnlyChangedCellsWithShortMoves) {
    TermCaps caps;
    TermView view;
    Screen s = blank_screen();
    frame(view, s, caps);  // whole frame; ends after the last cell, column unknown

    put_text(s, 10, 5, "A", 7);
    put_text(s, 12, 5, "B", 7);
    // An absolute move, then one unchanged blank resent in place of a 3-byte move.
    EXPECT_EQ(frame(view, s, caps), "\x1b[5;10HA B");
    EXPECT_EQ(frame(view, s, caps), "");  // nothing changed: nothing sent

    put_text(s, 11, 6, "C", 7);
    put_text(s, 3, 7, "D", 7);
    EXPECT_EQ(frame(view, s, caps), "\n\b\bC\n\x1b[3GD");
    put_text(s, 2, 7, "E", 7);
    EXPECT_EQ(frame(view, s, caps), "\b\bE");
    put_text(s, 3, 6, "F", 7);
    EXPECT_EQ(frame(view, s, caps), "\x1bMF");
}

// One Down key in the player menu: two 8-cell names swap their colours.
TEST(AnsiWriter, MenuSelectionMoveIsOneShortBurst) {
    TermCaps caps;
    TermView view;
    Screen s = blank_screen();
    put_text(s, 10, 3, "ADAM    ", 113);
    put_text(s, 10, 4, "BOB     ", 14);
    frame(view, s, caps);
    put_text(s, 10, 3, "ADAM    ", 14);
    put_text(s, 10, 4, "BOB     ", 113);
    EXPECT_EQ(frame(view, s, caps), "\x1b[3;10H\x1b[93mADAM    \n\x1b[8D\x1b[34;47mBOB     ");
}

// A score sheet row losing its highlight: its blanks change only their (unseen) foreground
// and are passed over; a blank whose background changes is sent.
TEST(AnsiWriter, BlanksThatOnlyChangeForegroundAreNotSent) {
    TermCaps caps;
    TermView view;
    Screen s = blank_screen(0x0F);
    put_text(s, 3, 5, "12/04   SUNNY     72", 0x0E);
    frame(view, s, caps);
    put_text(s, 3, 5, "12/04   SUNNY     72", 0x0F);
    put_text(s, 3, 6, "  ", 0x70);
    // Three blanks resent in the pen in use are shorter than a move over them.
    EXPECT_EQ(frame(view, s, caps), "\x1b[5;3H12/04   SUNNY\x1b[5C72\n\x1b[3G\x1b[30;47m  ");
    // The passed-over blanks look the same in either colour: a yellow letter there is sent,
    // the blanks turning yellow again send nothing, and the frame again sends nothing.
    put_text(s, 3, 5, "12/04   SUNNY     72", 0x0E);
    put_text(s, 9, 5, "X", 0x0E);
    std::string bytes = frame(view, s, caps);
    EXPECT_NE(bytes.find("X"), std::string::npos);
    EXPECT_EQ(bytes.find("  "), std::string::npos);
    EXPECT_EQ(frame(view, s, caps), "");

    TermCaps mono{.colours = kColourNone};
    TermView plain;
    Screen m = blank_screen(0x07);
    frame(plain, m, mono);
    put_text(m, 1, 1, " ", 0x70);  // a reversed blank is seen
    put_text(m, 2, 1, " ", 0x0F);  // bold on a blank is not
    EXPECT_EQ(frame(plain, m, mono), "\x1b[H\x1b[7m ");
}

TEST(AnsiWriter, CombinesAttributeChangesInOneSgr) {
    TermCaps caps;
    TermView view;
    Screen s = blank_screen();
    frame(view, s, caps);
    put_text(s, 1, 1, "a", 0x71);  // blue on light grey
    put_text(s, 2, 1, "b", 0x74);  // red on light grey: only the foreground changes
    put_text(s, 3, 1, "c", 0xF4);  // and now it blinks
    put_text(s, 4, 1, "d", 0x07);  // back to light grey on black, no blink
    EXPECT_EQ(frame(view, s, caps), "\x1b[H\x1b[34;47ma\x1b[31mb\x1b[5mc\x1b[0;37;40md");
}

TEST(AnsiWriter, WholeFrameTurnsAutowrapOffBeforeTheLastCell) {
    TermCaps caps;
    TermView view;
    Screen s = blank_screen(0x1F);
    s.cells[24][79] = {'Z', 0x4E};
    std::string bytes = frame(view, s, caps);
    EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[?7l\x1b[H\x1b[2J", 0), 0u);
    EXPECT_EQ(bytes.substr(bytes.size() - 9), "\x1b[93;41mZ");
    ModelTerminal model;
    model.play(bytes);
    expect_shows(model, s, caps);
}

TEST(AnsiWriter, CursorShapesAndVisibility) {
    TermCaps caps;
    TermView view;
    Screen s = blank_screen();
    frame(view, s, caps);
    EXPECT_EQ(view.visible, 0);
    s.cursor = kCursorThin;
    s.cursor_x = 5, s.cursor_y = 7;
    EXPECT_EQ(frame(view, s, caps), "\x1b[7;5H\x1b[?25h\x1b[3 q");
    s.cursor = kCursorTall;
    EXPECT_EQ(frame(view, s, caps), "\x1b[1 q");
    s.cursor = kCursorHidden;
    EXPECT_EQ(frame(view, s, caps), "\x1b[?25l");

    TermCaps linux_console{.colours = kColour8, .cursor_shapes = false};
    TermView plain;
    s.cursor = kCursorTall;
    std::string bytes = frame(plain, s, linux_console);
    EXPECT_EQ(bytes.find(" q"), std::string::npos);
    EXPECT_NE(bytes.find("\x1b[?25h"), std::string::npos);
}

TEST(AnsiWriter, CharactersAsUtf8OrPlainAscii) {
    Screen s = blank_screen();
    const char line[] = "\xC9\xCD\xBB\xB3\xC4\xC5\xB0\xB1\xB2\xDB\x82";
    put_text(s, 1, 1, line, 7);
    TermView utf8_view, ascii_view;
    std::string utf8 = frame(utf8_view, s, TermCaps{});
    EXPECT_NE(utf8.find("\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\xe2\x94\x82\xe2\x94\x80\xe2\x94\xbc"
                        "\xe2\x96\x91\xe2\x96\x92\xe2\x96\x93\xe2\x96\x88\xc3\xa9"),
              std::string::npos);
    std::string ascii = frame(ascii_view, s, TermCaps{.utf8 = false});
    EXPECT_NE(ascii.find("+-+|-+####e"), std::string::npos);
    for (unsigned char c : ascii) EXPECT_LT(c, 0x80);
}

TEST(AnsiWriter, MonochromeSendsNoColour) {
    TermCaps mono{.colours = kColourNone};
    TermView view;
    Screen s = blank_screen();
    put_text(s, 1, 2, "normal", 7);
    put_text(s, 1, 3, "bright", 15);
    put_text(s, 1, 4, "reverse", 112);
    put_text(s, 1, 5, "blink", 135);
    std::string bytes = frame(view, s, mono);
    ModelTerminal model;
    model.play(bytes);
    expect_shows(model, s, mono);
    for (auto& row : model.cells)
        for (auto& cell : row) {
            EXPECT_EQ(cell.pen.fg, 0xFF);
            EXPECT_EQ(cell.pen.bg, 0xFF);
        }
    EXPECT_TRUE(model.cells[3][0].pen.reverse);
    EXPECT_TRUE(model.cells[2][0].pen.bold);
}

// Frames of random changes, in every kind of terminal, always draw the screen asked for.
TEST(AnsiWriter, ReplayedFramesShowTheScreen) {
    const TermCaps kinds[] = {{},
                              {.colours = kColour8},
                              {.colours = kColourNone},
                              {.utf8 = false, .cursor_shapes = false}};
    for (const TermCaps& caps : kinds) {
        uint32_t seed = 12345;
        auto next = [&](int n) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % n);
        };
        TermView view;
        ModelTerminal model;
        Screen s = blank_screen();
        for (int round = 0; round < 40; ++round) {
            int count = next(4) == 0 ? 300 : next(12) + 1;
            for (int k = 0; k < count; ++k) {
                int x = next(80), y = next(25), len = next(12) + 1;
                uint8_t attr = uint8_t(next(256)), ch = next(3) ? uint8_t(next(256)) : ' ';
                for (int i = 0; i < len && x + i < 80; ++i) s.cells[y][x + i] = {ch, attr};
            }
            s.cursor = CursorShape(next(3));
            s.cursor_x = next(80) + 1, s.cursor_y = next(25) + 1;
            if (round == 20) view.screen_known = false;  // as after a resize
            model.play(frame(view, s, caps));
            expect_shows(model, s, caps);
        }
    }
}

TEST(AnsiWriter, TooSmallMessageNamesTheSize) {
    char out[256];
    std::string text(out, ansi_too_small(80, 24, out, sizeof out));
    EXPECT_NE(text.find("VARLO needs a window"), std::string::npos);
    EXPECT_NE(text.find("this one is 80 x 24."), std::string::npos);
}

TEST(AnsiWriter, ColourModeFromTerminfoAndEnvironment) {
    struct Case {
        const char* term;
        int colours;
        const char* no_color;
        const char* colorterm;
        ColourMode mode;
    } cases[] = {
        {"xterm-256color", 256, nullptr, nullptr, kColour16},
        {"xterm", 8, nullptr, nullptr, kColour16},  // xterm shows 90..97 whatever terminfo says
        {"screen", 8, nullptr, nullptr, kColour16},
        {"tmux-256color", 256, nullptr, nullptr, kColour16},
        {"rxvt-unicode", 88, nullptr, nullptr, kColour16},
        {"xterm-kitty", -2, nullptr, nullptr, kColour16},  // not in terminfo here
        {"linux", 8, nullptr, nullptr, kColour8},
        {"ansi", 8, nullptr, nullptr, kColour8},
        {"vt100", -1, nullptr, nullptr, kColourNone},
        {"xterm-mono", -1, nullptr, nullptr, kColourNone},
        {"dumb", -1, nullptr, nullptr, kColourNone},
        {nullptr, -2, nullptr, nullptr, kColourNone},
        {"xterm-256color", 256, "1", nullptr, kColourNone},
        {"xterm-256color", 256, "", nullptr, kColour16},  // an empty NO_COLOR does not count
        {"strange", -2, nullptr, "truecolor", kColour16},
        {"strange", -2, nullptr, nullptr, kColourNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colour_mode(c.term, c.colours, c.no_color, c.colorterm), c.mode)
            << (c.term ? c.term : "(unset)") << " " << c.colours;
}

TEST(AnsiWriter, RestorePutsTheTerminalBack) {
    char out[128];
    // Last, XTRESTORE gives back the user's own form of Alt keys, saved on entering.
    std::string restore(out, ansi_restore(TermCaps{}, out, sizeof out));
    EXPECT_EQ(restore, "\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l\x1b[?1036;1039r");
    std::string plain(out, ansi_restore(TermCaps{.cursor_shapes = false}, out, sizeof out));
    EXPECT_EQ(plain, "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l\x1b[?1036;1039r");
    // The Linux console has no alternate screen: the program's screen is cleared at the end.
    TermCaps linux_console{.colours = kColour8, .cursor_shapes = false, .alternate_screen = false};
    std::string console(out, ansi_restore(linux_console, out, sizeof out));
    EXPECT_EQ(console, "\x1b[0m\x1b[?7h\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l\x1b[?1036;1039r");
}

// Entering asks for Alt as Esc and the key (metaSendsEscape 1036, altSendsEscape 1039) before
// the alternate screen; the user's setting is saved (XTSAVE) only when the terminal holds its
// own, so a second entering without a restore between cannot save the program's setting.
TEST(AnsiWriter, EnterAsksForAltKeysAsEscFirst) {
    char out[128];
    std::string first(out, ansi_enter(true, out, sizeof out));
    EXPECT_EQ(first, "\x1b[?1036;1039s\x1b[?1036;1039h\x1b[?1049h\x1b[?7l");
    std::string again(out, ansi_enter(false, out, sizeof out));
    EXPECT_EQ(again, "\x1b[?1036;1039h\x1b[?1049h\x1b[?7l");
}
