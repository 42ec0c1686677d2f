// The key reader, the idle screen saver and the field editor.
#include "ui/keys.h"

#include <string>
#include <vector>

#include "conio/conio.h"
#include "tests/support/scripted_terminal.h"
#include "ui/screen_kit.h"

class KeysTest : public ConsoleTest {};

TEST_F(KeysTest, ReadingAKeyFoldsExtendedKeys) {
    term.keys({'a', kUp, kAltX});
    EXPECT_EQ(next_key(), 'a');
    EXPECT_EQ(next_key(), kUp);
    EXPECT_EQ(next_key(), 300);
    EXPECT_EQ(last_key(), 300);
}

// Ctrl-C and Ctrl-\ end nothing: row 25 says how to leave until the next key, which is taken,
// and then shows what it showed before.
TEST_F(KeysTest, CtrlCAndCtrlBackslashSayHowToLeave) {
    for (int ctrl : {3, 28}) {
        SCOPED_TRACE(ctrl);
        term = ScriptedTerminal{};
        install_device(&term);
        write_at(1, 25, 14, "bottom row");
        term.keys({ctrl, 'q', 'k'});
        EXPECT_EQ(next_key(), 'k');
        EXPECT_EQ(last_key(), 'k');
        ASSERT_EQ(term.snapshots.size(), 3u);
        EXPECT_NE(snapshot_row(term.snapshots[1], 25)
                      .find("To leave VARLO: Esc to the player menu, then Alt-X or Ctrl-X X"),
                  std::string::npos)
            << snapshot_row(term.snapshots[1], 25);
        EXPECT_EQ(term.error_tones(), 1);
        EXPECT_EQ(screen_text(1, 25, 10), "bottom row");
        EXPECT_EQ(screen_attr(1, 25), 14);
    }
}

// However often Ctrl-C (or Ctrl-\) comes while the way out is shown, it stays shown, with the
// tone each time; only another key takes it away.
TEST_F(KeysTest, CtrlCAgainKeepsTheWayOutShown) {
    write_at(1, 25, 14, "bottom row");
    term.keys({3, 3, 28, 3, 'q', 'k'});
    EXPECT_EQ(next_key(), 'k');
    ASSERT_EQ(term.snapshots.size(), 6u);
    for (size_t read = 1; read <= 4; ++read)
        EXPECT_NE(snapshot_row(term.snapshots[read], 25).find("To leave VARLO"), std::string::npos)
            << "key read " << read << ": " << snapshot_row(term.snapshots[read], 25);
    EXPECT_EQ(term.error_tones(), 4);
    EXPECT_EQ(screen_text(1, 25, 10), "bottom row");
}

// The saver starts when the clock's minute reads five more than at the start of the wait.
TEST_F(KeysTest, SaverStartsAtTheFifthMinuteModulo60) {
    struct Case {
        int hour, minute, second;
        int64_t ms_to_saver;
    } cases[] = {
        {10, 57, 0, 5 * 60000},          // 57 -> 2
        {10, 10, 59, 4 * 60000 + 1000},  // 10:10:59 -> 10:15:00
    };
    for (const Case& c : cases) {
        term = ScriptedTerminal{};
        install_device(&term);
        term.set_time(c.hour, c.minute, c.second);
        int64_t start = term.clock_ms;
        term.idle(c.ms_to_saver - 1).idle(1000).key('x').key('k');
        EXPECT_EQ(next_key(), 'k');  // the key that ends the saver is not delivered
        // The first snapshot is the saver's key read; before it the screen went black.
        ASSERT_GE(term.snapshots.size(), 1u);
        EXPECT_GE(term.clock_ms - start, c.ms_to_saver);
        EXPECT_EQ(idle_timer().start_minute, (c.minute + 5) % 60);
    }
}

TEST_F(KeysTest, NoSaverBeforeTheFifthMinute) {
    term.set_time(10, 10, 0);
    write_at(1, 1, 14, "menu");
    term.idle(5 * 60000 - 1).key('q');
    EXPECT_EQ(next_key(), 'q');
    ASSERT_EQ(term.snapshots.size(), 1u);
    EXPECT_EQ(snapshot_row(term.snapshots[0], 1).substr(0, 4), "menu");
}

TEST_F(KeysTest, SaverShowsTheBannerAndGivesTheScreenBack) {
    term.set_time(10, 10, 0);
    write_at(5, 7, 113, "under the saver");
    term.record_frames = true;
    term.idle(5 * 60000 + 700).key(kAltE).key('k');
    EXPECT_EQ(next_key(), 'k');
    // The banner was shown once, on a black screen, in its two colours.
    const Screen* with_banner = nullptr;
    for (const Screen& f : term.frames)
        for (int y = 1; y <= 25; ++y)
            if (snapshot_row(f, y).find("Quib Marlott Vensoria") != std::string::npos)
                with_banner = &f;
    ASSERT_NE(with_banner, nullptr);
    const Screen& during = *with_banner;
    int found = 0;
    for (int y = 1; y <= 25; ++y) {
        std::string row = snapshot_row(during, y);
        size_t at = row.find("Quib Marlott Vensoria");
        if (at == std::string::npos) continue;
        ++found;
        EXPECT_EQ(during.cells[y - 1][at].attr, 4);      // the initials in red
        EXPECT_EQ(during.cells[y - 1][at + 1].attr, 1);  // the rest in blue
        EXPECT_EQ(during.cells[y - 1][at + 5].attr, 4);
        EXPECT_EQ(during.cells[y - 1][at + 13].attr, 4);
    }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(during.cells[0][0].attr, 4);  // black elsewhere
    EXPECT_EQ(screen_text(5, 7, 15), "under the saver");
    EXPECT_EQ(screen_attr(5, 7), 113);
    EXPECT_EQ(con_screen().cursor, kCursorHidden);
}

struct EditCase {
    const char* name;
    int type;
    const char* start;
    std::vector<int> keys;  // the first is left pending in `key`
    const char* result;     // the field as the editor left it
    int error_tones;
    EditEnd end = EditEnd::kAccepted;
};

class FieldEditorTest : public ConsoleTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(FieldEditorTest, Edits) {
    const EditCase& c = GetParam();
    char field[32];
    snprintf(field, sizeof field, "%s", c.start);
    pass_key_on(c.keys[0]);
    for (size_t i = 1; i < c.keys.size(); ++i) term.key(c.keys[i]);
    gotoxy(10, 5);
    EditEnd end = EditEnd::kAccepted;
    bool returned = run_script([&] { end = edit_field(c.type, field); });
    EXPECT_TRUE(returned);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(std::string(field), c.result);
    EXPECT_EQ(term.error_tones(), c.error_tones);
    EXPECT_EQ(con_screen().cursor, kCursorHidden);
}

const EditCase kEdits[] = {
    {"PendingDigitThenEnter", 2, "  ", {'7', 13}, "7 ", 0},
    {"TabFromZeroGoesToEight", 0, "            ", {9, 'x', 13}, "        x   ", 0},
    {"TabFromEightRefused", 0, "            ", {9, 9, 'x', 13}, "        x   ", 1},
    {"TabInNarrowFieldRefused", 0, "         ", {9, 'a', 13}, "a        ", 1},
    {"ShiftTabBack", 0, "            ", {9, 270, 'a', 13}, "a           ", 0},
    {"ShiftTabAtStartRefused", 0, "   ", {270, 13}, "   ", 1},
    {"FillThenFourthRefusedThenBackspace", 0, "   ", {'a', 'b', 'c', 'd', 8, 13}, "ab ", 1},
    {"BackspaceAtStartRefused", 0, "ab", {8, 13}, "ab", 1},
    {"InsertAtStart", 0, "ABC", {337, 'X', 13}, "XAB", 0},
    {"DeleteAtStart", 0, "ABC", {338, 13}, "BC ", 0},
    {"DeleteAfterLastRefused", 0, "AB", {'x', 'y', 338, 13}, "xy", 1},
    {"LetterFirstAbandonsDigits", 2, "  ", {'a'}, "  ", 1, EditEnd::kAbandoned},
    {"LetterAfterDigitOnlyRefused", 2, "  ", {'1', 'a', 13}, "1 ", 1},
    {"PointAnywhereInRate", 3, "    ", {'.', '5', '.', 13}, ".5. ", 0},
    {"LetterFirstAbandonsRate", 3, "    ", {'x'}, "    ", 1, EditEnd::kAbandoned},
    {"BlankInNameBecomesUnderscore", 5, "        ", {'J', ' ', 'O', 13}, "J_O     ", 0},
    {"SlashRefusedInName", 5, "        ", {'A', '/', 'B', 13}, "AB      ", 1},
    {"EndIsOnTheLastCharacter", 0, "abc", {334, 'z', 13}, "abz", 0},
    {"HomeThenType", 0, "abc", {'x', 326, 'y', 13}, "ybc", 0},
    {"LeftAtStartRefused", 0, "abc", {330, 13}, "abc", 1},
    {"RightAtLastRefused", 0, "ab", {332, 332, 13}, "ab", 1},
    {"AltLBlanksToTheEnd", 0, "abcd", {332, 293, 13}, "a   ", 0},
    {"EscAbandons", 0, "abc", {'x', 27}, "xbc", 0, EditEnd::kAbandoned},
    {"NoKeyPendingDoesNothing", 0, "abc", {kNoKey, 13}, "abc", 0},
    {"ControlCodeRefused", 0, "abc", {1, 13}, "abc", 1},
    {"ExtendedKeyRefused", 0, "abc", {kAltX, 13}, "abc", 1},
    // Typed characters outside ASCII: code page 437's ä and the code of one it lacks.
    {"CharacterBeyondAsciiRefused", 0, "abc", {'x', 0x84, kOtherCharacter, 13}, "xbc", 2},
    {"CharacterBeyondAsciiRefusedInName", 5, "   ", {0x86, 'A', 13}, "A  ", 1},
    {"CharacterBeyondAsciiFirstInDigits", 2, "  ", {0x84, '7', 13}, "7 ", 1},
};

INSTANTIATE_TEST_SUITE_P(Keys, FieldEditorTest, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeysTest, EditorDrawsInTheModeColourAtTheOriginAndLeavesTheEndingKey) {
    char field[] = "abc";
    forget_key();
    term.keys({'x', kIns, 'y', kEnter});
    gotoxy(20, 7);
    EXPECT_EQ(edit_field(0, field), EditEnd::kAccepted);
    EXPECT_EQ(last_key(), kEnter);
    EXPECT_EQ(std::string(field), "xyb");
    EXPECT_EQ(screen_text(20, 7, 3), "xyb");
    EXPECT_EQ(screen_attr(20, 7), 48);  // insert mode colour
    // The screen at the read of 'y': overwrite colour, cursor after x, tall cursor after Ins.
    EXPECT_EQ(term.snapshots[1].cells[6][19].attr, 32);
    EXPECT_EQ(term.snapshots[2].cursor, kCursorTall);
    EXPECT_EQ(term.snapshots[2].cells[6][19].attr, 48);
    EXPECT_EQ(term.snapshots[2].cursor_x, 21);
}

// A control character in a field (the par field's line feed) shows nothing in its cell, and
// the drawing never leaves the field's row, wherever the editing moves it.
TEST_F(KeysTest, ControlCharactersInAFieldStayInTheirCell) {
    write_at(10, 8, 14, "row below");
    write_at(11, 7, 14, "~");
    char field[] = " \n";
    forget_key();
    term.keys({kDel, '4', kEnter});  // the line feed moves to the first place, then a digit
    gotoxy(10, 7);
    EXPECT_EQ(edit_field(kFieldDigits, field), EditEnd::kAccepted);
    EXPECT_EQ(screen_text(10, 8, 9), "row below");
    EXPECT_EQ(screen_attr(10, 8), 14);
    EXPECT_EQ(std::string(field), "4 ");
    EXPECT_EQ(screen_text(10, 7, 2), "4 ");
    // After Del the line feed stood first: the row below was untouched and the blank
    // after it was drawn in its own cell, over the "~".
    EXPECT_EQ(snapshot_row(term.snapshots[1], 8).substr(9, 9), "row below");
    EXPECT_EQ(term.snapshots[1].cells[6][10].ch, ' ');
    EXPECT_EQ(term.snapshots[1].cells[6][10].attr, 32);
}

// An abandoned field is drawn once more without its first cell: that cell keeps what it
// showed, and the caller puts the old value back.
TEST_F(KeysTest, AnAbandonedFieldLeavesItsFirstCellAsItWas) {
    write_at(30, 9, 113, "72");
    struct Case {
        const char* name;
        std::vector<int> keys;  // the first is left pending in `key`
        char first;             // the first cell afterwards
        int first_attr;
    } cases[] = {
        {"RefusedFirstLetter", {'x'}, '7', 113},   // never drawn by the editor
        {"EscAfterADigit", {'5', kEsc}, '5', 32},  // as the digit's drawing left it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_at(30, 9, 113, "72");
        char field[] = "  ";
        pass_key_on(c.keys[0]);
        for (size_t i = 1; i < c.keys.size(); ++i) term.key(c.keys[i]);
        gotoxy(30, 9);
        EXPECT_EQ(edit_field(kFieldDigits, field), EditEnd::kAbandoned);
        EXPECT_EQ(screen_char(30, 9), c.first);
        EXPECT_EQ(screen_attr(30, 9), c.first_attr);
        EXPECT_EQ(screen_char(31, 9), ' ');  // the rest is drawn in the overwrite colour
        EXPECT_EQ(screen_attr(31, 9), 32);
    }
}
