// The player menu: its header and list, the keys that move the selection, the name editor,
// the sort and save commands, the save questions, and opening a player or the skins sheet.
#include "menu/menu.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "conio/conio.h"
#include "records/book_state.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "scoresheet/sheet.h"
#include "tests/support/fields.h"
#include "tests/support/program_state.h"
#include "tests/support/scripted_terminal.h"
#include "ui/keys.h"

namespace {

// Where slot is shown: its column and row.
int slot_x(int slot) {
    // Slots 0 to 19 fill the left column and 20 to 39 the right one. Coordinates count from 1, as
    // screen_attr and the cursor do.
    return slot < 20 ? 10 : 50;
}
int slot_y(int slot) {
    // Both columns begin on row 3, so slot 25 stands on row 3 + 5 = 8, beside slot 5.
    return 3 + slot % 20;
}

// Counts the 1000 Hz tones, which the tests use as the number of save questions asked. The list of
// tones grows over a whole test, so one that runs the menu several times clears it before each
// run.
int warnings(const ScriptedTerminal& t) {
    int n = 0;
    for (const Tone& tone : t.tones) n += tone.hz == 1000;
    return n;
}

}  // namespace

class MenuTest : public ConsoleTest {
  protected:
    // The base fixture is set up first, then the program's own state. The name directory and the
    // open book are globals, so without the reset names from one test would show up in the next.
    void SetUp() override {
        ConsoleTest::SetUp();
        reset_program_state();
    }
    // Runs the menu over the queued keys; true when Alt-X ended it.
    bool run_menu() {
        // When the queued keys run out before the menu returns, the result is false and the screen
        // stays as the menu last drew it. Tests that look at the open menu rely on this and queue
        // no Alt-X.
        return run_script([] { player_menu(); });
    }
    void queue(const std::vector<int>& codes) {
        for (int c : codes) term.key(c);
    }
    // The slot shown selected: the one in 113 with the cursor on it; -1 when not exactly one.
    int selected() {
        // Only the first cell of each slot is looked at; the width of the bar is checked in the
        // list test. A second highlighted slot, or a cursor standing elsewhere, gives -1 just as
        // no highlight does.
        int found = -1;
        for (int slot = 0; slot < kPlayers; ++slot) {
            int a = screen_attr(slot_x(slot), slot_y(slot));
            if (a == 113 && found >= 0) return -1;
            if (a == 113) found = slot;
        }
        if (found >= 0 &&
            (con_screen().cursor_x != slot_x(found) || con_screen().cursor_y != slot_y(found)))
            return -1;
        return found;
    }
};

TEST_F(MenuTest, TheHeaderRowsWithTheirHotLetters) {
    // No key is queued, so the menu draws itself and stops at its first read.
    EXPECT_FALSE(run_menu());
    std::string row(80, ' ');
    // Columns count from 1 and string positions from 0, hence x - 1. Each replacement is as long
    // as what it covers, so the row stays 80 wide and the comparison also checks the blanks
    // between the words.
    auto at = [&row](int x, const std::string& text) { row.replace(x - 1, text.size(), text); };
    at(1, "Alt");
    at(24, "Edit");
    at(31, "Sort");
    at(38, "sAve");
    at(45, "sKins");
    at(53, "eXit");
    at(60, "Enter");
    EXPECT_EQ(screen_row(1), row);
    // The columns are chosen at the edges where the colour changes: around "Edit", 23 is still the
    // bar (112), 24 the hot letter (116) and 25 the rest of the word (113). In "sAve" and its like
    // the second letter is the hot one, and "Enter" is hot throughout.
    struct Cell {
        int x, attr;
    } cells[] = {{1, 120},  {3, 120},  {4, 112},  {23, 112}, {24, 116}, {25, 113},
                 {27, 113}, {31, 116}, {32, 113}, {38, 113}, {39, 116}, {40, 113},
                 {45, 113}, {46, 116}, {49, 113}, {53, 113}, {54, 116}, {56, 113},
                 {60, 116}, {64, 116}, {65, 112}, {80, 112}};
    for (const Cell& c : cells) EXPECT_EQ(screen_attr(c.x, 1), c.attr) << "column " << c.x;
    EXPECT_EQ(screen_text(1, 2, 14), "Player names: ");
    EXPECT_EQ(screen_attr(1, 2), 8);
    EXPECT_EQ(screen_attr(13, 2), 8);
}

TEST_F(MenuTest, TheListShowsTwoColumnsWithTheSelectedSlotHighlighted) {
    // The four names sit at the ends of both columns: slots 0, 19, 20 and 39.
    set_text(player_directory.names[0], "ANN");
    set_text(player_directory.names[19], "SUE");
    set_text(player_directory.names[20], "BOB");
    set_text(player_directory.names[39], "ZOE");
    term.key(kDown);
    EXPECT_FALSE(run_menu());
    // The snapshot at the first key read shows slot 0 selected.
    const Screen& first = term.snapshots.at(0);
    // A snapshot is taken at each key read and is indexed from 0, so row 3, column 10 is
    // cells[2][9] and the name starts at offset 9 of the row.
    EXPECT_EQ(snapshot_row(first, 3).substr(9, 8), "ANN     ");
    EXPECT_EQ(first.cells[2][9].attr, 113);
    EXPECT_EQ(first.cells[2][16].attr, 113);
    EXPECT_EQ(first.cells[2][49].attr, 14);
    EXPECT_EQ(first.cursor, kCursorHidden);
    // Now the blank slot 1 is selected: a light grey bar of 8 cells.
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(screen_text(10, 4, 8), "        ");
    for (int x = 10; x <= 17; ++x) EXPECT_EQ(screen_attr(x, 4), 113);
    EXPECT_EQ(screen_attr(10, 3), 14);
    EXPECT_EQ(screen_text(10, 22, 8), "SUE     ");
    EXPECT_EQ(screen_text(50, 3, 8), "BOB     ");
    EXPECT_EQ(screen_text(50, 22, 8), "ZOE     ");
    EXPECT_EQ(screen_attr(50, 22), 14);
}

TEST_F(MenuTest, TheSelectionKeys) {
    std::vector<int> to19(19, kDown), to25(5, kDown);
    // Five Downs lead to slot 5, and Right adds 20 to reach 25.
    to25.push_back(kRight);
    // The first list is taken by value, so to19 and to25 stay unchanged and can begin several
    // rows.
    auto then = [](std::vector<int> v, std::vector<int> more) {
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    struct Case {
        const char* what;
        std::vector<int> keys;
        int slot;
    } cases[] = {
        {"Up from slot 0 wraps to 39", {kUp}, 39},
        {"Down from slot 39 wraps to 0", {kUp, kDown}, 0},
        {"Down from slot 19 goes to 20", then(to19, {kDown}), 20},
        {"Up from slot 20 goes to 19", then(to19, {kDown, kUp}), 19},
        {"Right from slot 5 goes to 25", to25, 25},
        {"Right from slot 25 does nothing", then(to25, {kRight}), 25},
        {"Left from slot 25 goes to 5", then(to25, {kLeft}), 5},
        {"Left from slot 5 does nothing", {kDown, kDown, kDown, kDown, kDown, kLeft}, 5},
        {"Right from slot 19 goes to 39", then(to19, {kRight}), 39},
        {"Left from slot 20 goes to 0", then(to19, {kDown, kLeft}), 0},
        {"other keys do nothing", {kDown, 'x', kAltR, kPgDn, kHome, kEsc, kBackspace}, 1},
    };
    // Every run starts again from slot 0, wherever the last one ended: the second row's Up and
    // Down come back to 0 although the first row stopped at 39. Moves that lead nowhere must also
    // be silent.
    for (const Case& c : cases) {
        term.tones.clear();
        queue(c.keys);
        EXPECT_FALSE(run_menu()) << c.what;
        EXPECT_EQ(selected(), c.slot) << c.what;
        EXPECT_EQ(term.error_tones(), 0) << c.what;
    }
}

TEST_F(MenuTest, AltEEditsTheSelectedNameAtItsPlace) {
    set_text(player_directory.names[1], "OLD");
    queue({kDown, kAltE});
    // The blank typed in the name is stored as an underscore. The final 'n' answers the save
    // question; it only keeps the file from being written, and the edited name stays in memory.
    term.type("JO HN").key(kEnter).key(kAltX).key('n');
    EXPECT_TRUE(run_menu());
    EXPECT_STREQ(player_directory.names[1], "JO_HN   ");
    // The editor worked on row 4 at column 10, in overwrite colours.
    const Screen& editing = term.snapshots.at(2);
    // Reads 0 and 1 are Down and Alt-E, so snapshot 2 shows the editor waiting for its first
    // letter with the old name still in place.
    EXPECT_EQ(snapshot_row(editing, 4).substr(9, 8), "OLD     ");
    EXPECT_EQ(editing.cells[3][9].attr, 32);
    EXPECT_EQ(editing.cursor_x, 10);
    EXPECT_EQ(editing.cursor_y, 4);
}

TEST_F(MenuTest, ASlashIsRefusedInAName) {
    queue({kAltE});
    term.type("A/B").key(kEnter).key(kAltX).key('n');
    EXPECT_TRUE(run_menu());
    EXPECT_STREQ(player_directory.names[0], "AB      ");
    // The slash costs one error tone and nothing else; the B after it is still accepted.
    EXPECT_EQ(term.error_tones(), 1);
}

TEST_F(MenuTest, AltEThenEscKeepsTheNameAndAsksNothing) {
    set_text(player_directory.names[0], "ANN");
    // No answer is queued after Alt-X. Had the abandoned edit counted as a change, the question
    // would have found the script empty and run_menu would return false.
    queue({kAltE, 'X', kEsc, kAltX});
    EXPECT_TRUE(run_menu());
    EXPECT_STREQ(player_directory.names[0], "ANN     ");
    EXPECT_EQ(warnings(term), 0);
    EXPECT_EQ(read_whole("pl_names.seq"), "");
}

TEST_F(MenuTest, LeavingWithoutChangesAsksNothing) {
    queue({kDown, kAltX});
    EXPECT_TRUE(run_menu());
    EXPECT_EQ(warnings(term), 0);
    EXPECT_EQ(read_whole("pl_names.seq"), "");
    // The screen is wiped on the way out.
    EXPECT_EQ(screen_row(1), std::string(80, ' '));
}

TEST_F(MenuTest, LeavingAfterAChangeAsksAndSavesOnY) {
    struct Case {
        int answer;
        bool saved;
    } cases[] = {{'y', true}, {'Y', true}, {'n', false}};
    for (const Case& c : cases) {
        // The file saved by an earlier row has to go, or the row answered 'n' would find it and
        // seem to have saved.
        remove("pl_names.seq");
        term.tones.clear();
        term.snapshots.clear();
        set_text(player_directory.names[0], "ANN");
        // Alt-E and Enter without typing still count as a change.
        queue({kAltE, kEnter, kAltX, c.answer});
        EXPECT_TRUE(run_menu());
        EXPECT_EQ(warnings(term), 1);
        // The last snapshot is from the read of the answer, with the question on the screen.
        const Screen& asking = term.snapshots.back();
        EXPECT_EQ(snapshot_row(asking, 12).substr(26, 25), "   Save this File  Y/N   ");
        std::string file = read_whole("pl_names.seq");
        // The file holds 40 slots of 9 bytes, 8 characters and a zero, which makes 360.
        EXPECT_EQ(file.size(), c.saved ? 360u : 0u) << c.answer;
        if (c.saved) {
            // The explicit length keeps the closing zero in the expected text; without it the
            // string would end after the blanks.
            EXPECT_EQ(file.substr(0, 9), std::string("ANN     \0", 9));
        }
    }
}

TEST_F(MenuTest, AltSSortsAndCountsAsAChange) {
    set_text(player_directory.names[0], "Zed");
    set_text(player_directory.names[1], "adam");
    set_text(player_directory.names[2], "Ken");
    // Names sort by character code, so capitals come before small letters: 'K' is 75, 'Z' 90 and
    // 'a' 97. That puts "adam" last.
    queue({kAltS, kAltX, 'n'});
    EXPECT_TRUE(run_menu());
    // An empty script proves that the 'n' was read, and so that the question was asked.
    EXPECT_TRUE(term.script_empty());
    EXPECT_STREQ(player_directory.names[0], "Ken     ");
    EXPECT_STREQ(player_directory.names[1], "Zed     ");
    EXPECT_STREQ(player_directory.names[2], "adam    ");
    const Screen& listed = term.snapshots.at(1);
    EXPECT_EQ(snapshot_row(listed, 3).substr(9, 8), "Ken     ");
    EXPECT_EQ(snapshot_row(listed, 5).substr(9, 8), "adam    ");
}

TEST_F(MenuTest, AltSWithOneNameChangesNothingButStillAsks) {
    set_text(player_directory.names[3], "SOLO");
    queue({kAltS, kAltX, 'n'});
    EXPECT_TRUE(run_menu());
    EXPECT_TRUE(term.script_empty());
    EXPECT_EQ(warnings(term), 1);
    // The lone name stays in slot 3 rather than moving up to slot 0, yet the command still marks
    // the names as changed.
    EXPECT_STREQ(player_directory.names[3], "SOLO    ");
    EXPECT_STREQ(player_directory.names[0], "        ");
}

TEST_F(MenuTest, AltASavesAtOnceAndClearsTheChange) {
    set_text(player_directory.names[0], "ANN");
    // The first Alt-A saves with no change pending. Alt-E and Enter then mark one, the second
    // Alt-A clears it, and Alt-X can leave without an answer in the script.
    queue({kAltA, kAltE, kEnter, kAltA, kAltX});
    EXPECT_TRUE(run_menu());
    EXPECT_TRUE(term.script_empty());
    EXPECT_EQ(warnings(term), 0);
    // The whole file is spelled out, blank slots included, so a wrong order, padding or terminator
    // would show.
    std::string want;
    for (int slot = 0; slot < kPlayers; ++slot) want += padded(slot == 0 ? "ANN" : "", 8) + '\0';
    EXPECT_EQ(read_whole("pl_names.seq"), want);
    // The header is drawn again after the wipe.
    EXPECT_EQ(snapshot_row(term.snapshots.at(1), 1).substr(0, 3), "Alt");
}

TEST_F(MenuTest, EnterOnAnEmptySlotDoesNothing) {
    // Only the first character decides.
    set_text(player_directory.names[0], " X");
    queue({kEnter, kAltX});
    EXPECT_TRUE(run_menu());
    // No tone of either kind: the key is ignored rather than refused.
    EXPECT_TRUE(term.tones.empty());
    EXPECT_EQ(snapshot_row(term.snapshots.at(1), 1).substr(0, 3), "Alt");
}

TEST_F(MenuTest, EnterOnANameThatCannotNameAScoreFileSoundsTheErrorTone) {
    // Score files are the player's name plus ".seq", so "PL_NAMES" would fall on the name file
    // itself, and the two spellings show that case does not matter. The names are set directly
    // because the editor would refuse the slash in "A/B".
    for (const char* name : {"PL_NAMES", "pl_names", "Co_Names", "A/B"}) {
        term.tones.clear();
        set_text(player_directory.names[0], name);
        // Alt-E and Enter mark a change first, so the second Enter would bring up the question
        // about the names if the name were not refused before it. The 'n' is for the question on
        // leaving.
        queue({kAltE, kEnter, kEnter, kAltX, 'n'});
        EXPECT_TRUE(run_menu()) << name;
        EXPECT_EQ(term.error_tones(), 1) << name;
        // Neither asked about the names nor opened: Alt-X reached the menu, which asked.
        EXPECT_EQ(warnings(term), 1) << name;
        EXPECT_EQ(snapshot_row(term.snapshots.at(3), 24).find("Save Names"), std::string::npos);
    }
}

TEST_F(MenuTest, EnterAsksAboutTheNamesThenOpensThePlayer) {
    struct Case {
        int answer;
        size_t saved;
    } cases[] = {{'y', 360}, {'n', 0}};
    for (const Case& c : cases) {
        remove("pl_names.seq");
        term.snapshots.clear();
        // Each row starts from a blank directory and no name file, so the saved size depends on
        // its own answer alone.
        blank_names();
        set_text(player_directory.names[0], "ANN");
        // Enter on ANN's changed name; Esc leaves the sheet; Alt-X then asks nothing more.
        queue({kAltE, kEnter, kEnter, c.answer, kEsc, kAltX});
        EXPECT_TRUE(run_menu());
        EXPECT_TRUE(term.script_empty());
        const Screen& asking = term.snapshots.at(3);
        // Snapshot 3 is the read of the answer, after Alt-E and two Enters. This question stands
        // on row 24, unlike the one on leaving, which stands on row 12.
        EXPECT_EQ(snapshot_row(asking, 24).substr(22, 23), " Save Names File Y/N : ");
        EXPECT_EQ(asking.cells[23][22].attr, 64);
        EXPECT_EQ(asking.cursor, kCursorThin);
        EXPECT_EQ(read_whole("pl_names.seq").size(), c.saved);
        // The sheet was open when Esc was read, and the menu came back with its header.
        EXPECT_EQ(snapshot_row(term.snapshots.at(4), 2).find("Player names:"), std::string::npos);
        EXPECT_EQ(snapshot_row(term.snapshots.at(5), 1).substr(0, 3), "Alt");
    }
}

TEST_F(MenuTest, EnterWithoutChangesLoadsTheScoreFileAndKeepsTheSelection) {
    set_text(player_directory.names[21], "ANN");
    GameLine book[kGameLines];
    for (GameLine& g : book) blank_game_line(g);
    // The 13 bytes are the 12 characters of the date field and its closing zero.
    memcpy(book[0].date, "06/06/93    ", 13);
    std::string file(sizeof book, '\0');
    // The score file is the array's bytes as they lie in memory, so this depends on the loader
    // reading the same layout as GameLine.
    memcpy(file.data(), book, sizeof book);
    write_whole("ANN.seq", file);
    queue({kDown, kRight, kEnter, kEsc, kAltX});
    EXPECT_TRUE(run_menu());
    EXPECT_EQ(warnings(term), 0);
    EXPECT_STREQ(open_book.lines[0].date, "06/06/93    ");
    // Down and Right select slot 21, Enter opens it and Esc closes it, so snapshot 4 is the menu
    // again at Alt-X. Slot 21 is on row 4 of the right column, cells[3][49], and must still be
    // highlighted.
    const Screen& back = term.snapshots.at(4);
    EXPECT_EQ(back.cells[2][49].attr, 14);
    EXPECT_EQ(back.cells[3][49].attr, 113);
}

TEST_F(MenuTest, AltKOpensTheSkinsSheetAndTheMenuComesBack) {
    set_text(player_directory.names[0], "ANN");
    queue({kAltK, kEsc, kAltX});
    EXPECT_TRUE(run_menu());
    EXPECT_TRUE(term.script_empty());
    // Snapshot 1 is the read of Esc inside the skins sheet, and snapshot 2 the menu drawn again
    // afterwards.
    EXPECT_NE(snapshot_row(term.snapshots.at(1), 1).find("Press Space bar"), std::string::npos);
    EXPECT_EQ(snapshot_row(term.snapshots.at(2), 1).substr(0, 3), "Alt");
    EXPECT_EQ(snapshot_row(term.snapshots.at(2), 2).substr(0, 13), "Player names:");
}

TEST_F(MenuTest, ANameFileThatCannotBeSavedKeepsTheMenuOpen) {
    set_text(player_directory.names[0], "ANN");
    ASSERT_EQ(mkdir("pl_names.seq", 0755), 0);  // a directory stands where the file goes
    // Alt-S changes the names; Y fails and is reported ('x' closes the message); the menu
    // goes on, and the second Alt-X answered N leaves.
    queue({kAltS, kAltX, 'Y', 'x', kDown, kAltX, 'N'});
    EXPECT_TRUE(run_menu());
    // Two questions were asked because the failed save leaves the change pending; the second Alt-X
    // therefore needs its own answer.
    EXPECT_EQ(warnings(term), 2);
    EXPECT_GE(term.error_tones(), 1);
    const Screen& after = term.snapshots[term.snapshots.size() - 2];  // at the second Alt-X
    EXPECT_EQ(snapshot_row(after, 1).substr(0, 3), "Alt");
    EXPECT_EQ(after.cells[3][9].attr, 113) << "slot 1 selected after Down";
}
