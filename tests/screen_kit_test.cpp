// The screen and sound kit: colour table in both modes, centred text, the wipe's end state,
// the sounds, the Y/N answer, the save box and the save-failure line.
#include "ui/screen_kit.h"

#include "conio/conio.h"
#include "storage/bounded_wait.h"
#include "tests/support/scripted_terminal.h"
#include "ui/keys.h"

class NormalTest : public ConsoleTest {};

TEST_F(NormalTest, ColourModeMapsEveryCodeOntoItself) {
    for (int c = 0; c < 256; ++c) ASSERT_EQ(colour_map[c], c);
}

TEST_F(NormalTest, MonochromeMapsOntoNormalBrightReverseAndBlink) {
    term.mono = true;
    build_colour_map();
    struct Case {
        int from, to, attr;
    } cases[] = {{0, 7, 7},       {8, 15, 15},     {16, 127, 112},
                 {128, 135, 135}, {136, 143, 143}, {144, 255, 240}};
    for (const Case& c : cases)
        for (int code = c.from; code <= c.to; ++code) ASSERT_EQ(colour_map[code], c.attr) << code;
    EXPECT_EQ(colour_map[113], 112);
    EXPECT_EQ(colour_map[14], 15);
    EXPECT_EQ(colour_map[192], 240);
}

TEST_F(NormalTest, TextCentresFromColumn81AndOtherwiseStandsWhereTold) {
    write_at(kCentred, 3, 113, "1234567890123456789012345");
    EXPECT_EQ(screen_char(27, 3), '1');
    write_at(kCentred, 4, 14, "123456789012345678");
    EXPECT_EQ(screen_char(31, 4), '1');
    write_at(80, 5, 14, "ab");
    EXPECT_EQ(screen_char(80, 5), 'a');
    EXPECT_EQ(screen_attr(31, 4), 14);
    EXPECT_EQ(wherex(), 2);  // just after the text: "b" wrapped to the next row
    EXPECT_EQ(wherey(), 6);
}

// What no screen's bar has: a centred label with keys centres on the letters it shows, a
// mark at the very end opens nothing, a run left open takes the label's last letters, and a
// kept row keeps what was there.
TEST_F(NormalTest, CommandBarCentresOnTheLettersShownAndEndsAnOpenRunWithTheLabel) {
    draw_command_bar(kCommandBarGap, {{kCentred, "~Esc~ quits~"}});
    EXPECT_EQ(screen_row(1), std::string(34, ' ') + "Esc quits" + std::string(37, ' '));
    for (int x : {34, 44, 80}) EXPECT_EQ(screen_attr(x, 1), 112) << x;
    for (int x : {35, 37}) EXPECT_EQ(screen_attr(x, 1), 116) << x;
    for (int x : {38, 43}) EXPECT_EQ(screen_attr(x, 1), 113) << x;
    EXPECT_EQ(wherex(), 38);  // after the last key drawn, in the keys' colour
    text_info info;
    gettextinfo(&info);
    EXPECT_EQ(info.attribute, 116);

    write_at(1, 1, 14, "kept");
    draw_command_bar(kKeepRow, {{6, "Save ~Y~/~N"}});
    EXPECT_EQ(screen_row(1).substr(0, 14), std::string("kept ") + "Save Y/N ");
    EXPECT_EQ(screen_attr(1, 1), 14);
    for (int x : {11, 13}) EXPECT_EQ(screen_attr(x, 1), 116) << x;
    for (int x : {6, 10, 12}) EXPECT_EQ(screen_attr(x, 1), 113) << x;
}

TEST_F(NormalTest, CursorShapes) {
    set_cursor(0);
    EXPECT_EQ(con_screen().cursor, kCursorHidden);
    set_cursor(1);
    EXPECT_EQ(con_screen().cursor, kCursorThin);
    set_cursor(2);
    EXPECT_EQ(con_screen().cursor, kCursorTall);
}

TEST_F(NormalTest, WipeLeavesABlackFullScreenInYellow) {
    textattr(0x47);
    for (int y = 1; y <= 25; ++y) {
        gotoxy(1, y);
        clreol();
    }
    window(5, 5, 10, 10);
    int64_t before = term.clock_ms;
    wipe_screen();
    EXPECT_EQ(term.clock_ms - before, 120);  // twelve pauses of 10 ms
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) ASSERT_EQ(screen_attr(x, y), 14) << x << "," << y;
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
    cprintf("x");
    EXPECT_EQ(screen_attr(1, 1), 14);
    gotoxy(80, 25);  // the window is the whole screen again
    EXPECT_EQ(wherex(), 80);
}

TEST_F(NormalTest, Sounds) {
    error_tone();
    warning_tone();
    ASSERT_EQ(term.tones.size(), 4u);
    EXPECT_EQ(term.tones[0].hz, 1200);
    EXPECT_EQ(term.tones[0].ms, 75);
    EXPECT_EQ(term.tones[1].hz, 1000);
    EXPECT_EQ(term.tones[1].ms, 75);
    EXPECT_EQ(term.tones[2].hz, 700);
    EXPECT_EQ(term.tones[2].ms, 90);
    EXPECT_EQ(term.tones[3].hz, 300);
    EXPECT_EQ(term.tones[3].ms, 100);
}

TEST_F(NormalTest, YesNoQuestionTakesEitherCaseAndRefusesEverythingElse) {
    term.keys({'y', 'N', 13, 27, 300, 'n', 'Y'});
    EXPECT_TRUE(ask_yes_no());
    EXPECT_FALSE(ask_yes_no());
    EXPECT_EQ(term.error_tones(), 0);
    // Enter, Esc and Alt-X (two characters, each judged on its own) are refused.
    EXPECT_FALSE(ask_yes_no());
    EXPECT_EQ(term.error_tones(), 4);
    EXPECT_TRUE(ask_yes_no());
}

TEST_F(NormalTest, SaveBox) {
    draw_save();
    EXPECT_EQ(screen_text(27, 11, 25), std::string(25, ' '));
    EXPECT_EQ(screen_text(27, 12, 25), "   Save this File  Y/N   ");
    EXPECT_EQ(screen_attr(27, 11), 64);
    EXPECT_EQ(screen_attr(51, 12), 192);
    EXPECT_EQ(screen_attr(51, 13), 64);
    EXPECT_EQ(screen_attr(26, 12), 7);
    EXPECT_EQ(term.tones.size(), 3u);
}

TEST_F(NormalTest, SaveFailureShowsUntilAKeyAndPutsRowBack) {
    write_at(1, 25, 14, "bottom row");
    window(10, 5, 40, 20);
    gotoxy(3, 4);
    textattr(0x1E);
    term.key(kAltX).key('z');
    const Screen* shown = nullptr;
    report_save_error("JOHN.seq");
    ASSERT_EQ(term.snapshots.size(), 1u);
    shown = &term.snapshots[0];
    std::string row = snapshot_row(*shown, 25);
    EXPECT_NE(row.find("JOHN.seq"), std::string::npos) << row;
    EXPECT_EQ(term.error_tones(), 1);
    EXPECT_EQ(screen_text(1, 25, 10), "bottom row");
    EXPECT_EQ(wherex(), 3);  // window, cursor and attribute as they were
    EXPECT_EQ(wherey(), 4);
    text_info info;
    gettextinfo(&info);
    EXPECT_EQ(info.winleft, 10);
    EXPECT_EQ(info.attribute, 0x1E);
    EXPECT_EQ(getch(), 'z');  // both bytes of the extended key were taken
}

// A bounded wait asks the screen: row 25 says what is awaited, Esc gives up, the row comes
// back as it was, and without Esc the limit ends the wait.
TEST_F(NormalTest, BoundedWaitShowsWhatItWaitsForAndEscGivesUp) {
    write_at(1, 25, 14, "the menu's row 25");
    wait_limits.show_after_ms = 0;
    term.idle(200).key(kEsc);
    WaitEnd end;
    {
        BoundedWait wait("a reader of the folder", 60000);
        while (wait.go_on(10)) {
        }
        end = wait.end();
    }
    EXPECT_EQ(end, WaitEnd::kGaveUp);
    ASSERT_FALSE(term.snapshots.empty());
    const Screen& shown = term.snapshots.back();
    std::string row;
    for (const Cell& cell : shown.cells[24]) row += char(cell.ch);
    EXPECT_NE(row.find(" Waiting for a reader of the folder - Esc gives up "), std::string::npos)
        << row;
    EXPECT_EQ(screen_text(1, 25, 17), "the menu's row 25");
}

TEST_F(NormalTest, BoundedWaitEndsAtItsLimitAndOtherKeysDoNotEndIt) {
    term.type("abc").idle(60000);  // the keys are read and dropped while the wait goes on
    BoundedWait wait("the PDF of JOHN-history", 30);
    int steps = 0;
    while (wait.go_on(5)) ++steps;
    EXPECT_EQ(wait.end(), WaitEnd::kTimedOut);
    EXPECT_GE(wait.elapsed_ms(), 30);
    EXPECT_GE(steps, 3);
}
