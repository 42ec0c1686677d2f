// A copy started while another holds the folder: its mark on every screen, each key that
// would change the names, a book, a course or the directory refused at once with the reason
// (nothing typed in vain), moving, viewing and printing as usual, and the take-over once the
// other copy has left, which replaces no file that copy changed meanwhile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "conio/conio.h"
#include "courses/card.h"
#include "courses/picker.h"
#include "menu/menu.h"
#include "records/book_state.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "reports/skins.h"
#include "scoresheet/sheet.h"
#include "storage/folder_lock.h"
#include "tests/support/data_files.h"
#include "tests/support/fields.h"
#include "tests/support/other_copy.h"
#include "tests/support/program_state.h"
#include "tests/support/scripted_terminal.h"
#include "ui/folder_guard.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"
#include "ui/title.h"

namespace {

// The test's own lock on the holder's byte names no copy of the program in the lock file.
const std::string kReadOnlyLine = " Read-only: another program holds .varlo.lock - press a key ";
constexpr int kMarkAttr = 0x4F;  // white on red

// The row-25 line as report_on_row_25 centres it over a row of the message colour.
std::string row25(const std::string& text) {
    std::string row(80, ' ');
    row.replace((80 - text.size()) / 2 - 1, text.size(), text);
    return row;
}

// "RO" in the last two cells of row 1, white on red, with a blank before it; one row lower on
// a screen whose row 1 runs up to them (the skins selection).
bool marked(const Screen& s) {
    for (int y : {0, 1}) {
        const Cell* row = s.cells[y];
        if (row[78].ch == 'R' && row[79].ch == 'O' && row[78].attr == kMarkAttr &&
            row[79].attr == kMarkAttr && row[77].ch == ' ')
            return true;
    }
    return false;
}

// The tables a refused key must leave as they were.
struct Tables {
    std::string names, games, courses, record;
    bool operator==(const Tables&) const = default;
};
Tables tables() {
    auto bytes = [](const void* p, size_t n) {
        return std::string(static_cast<const char*>(p), n);
    };
    return {bytes(player_directory.names, sizeof player_directory.names),
            bytes(open_book.lines, sizeof open_book.lines),
            bytes(course_directory.names, sizeof course_directory.names) +
                bytes(course_directory.numbers, sizeof course_directory.numbers),
            bytes(&open_course.record, sizeof open_course.record)};
}

class ReadOnlyCopyTest : public ConsoleTest {
  protected:
    // A folder with MARY and JOHN (slots 0 and 1), JOHN's book of one game on Oak Hills, the
    // course in slot 0 of the directory and record 0; then the other copy takes the folder
    // and this one starts read-only and reads the names.
    void SetUp() override {
        ConsoleTest::SetUp();
        reset_program_state();
        set_text(player_directory.names[0], "MARY");
        set_text(player_directory.names[1], "JOHN");
        ASSERT_TRUE(save_player_names().ok());
        set_text(course_directory.names[0], "Oak Hills");
        ASSERT_TRUE(save_course_names().ok());
        open_course.number = 0;
        load_course_record();
        set_text(open_course.record.name, "Oak Hills");
        for (int h = 1; h <= 18; ++h) open_course.record.par[h] = 4;
        open_course.record.total_par = 72;
        open_course.record.ratings[1] = 70.5f;
        ASSERT_TRUE(save_course_record().ok());
        set_text(open_book.lines[0].date, "01/01/24");
        set_text(open_book.lines[0].place, "Oak Hills");
        open_book.lines[0].par = 72;
        open_book.lines[0].rating = 70.5f;
        open_book.lines[0].holes_played = 18;
        open_book.lines[0].strokes = 80;
        open_book.lines[0].running_handicap = 8;  // a scored line: the sheet opens below it
        ASSERT_TRUE(save_file(1).ok());
        reset_program_state();
        ASSERT_TRUE(other_.hold());
        ASSERT_EQ(claim_folder(), FolderAccess::kReadOnly);
        load_player_names();
        show_folder_mark();
    }
    void TearDown() override {
        release_folder();
        other_.leave();
        ConsoleTest::TearDown();
    }
    void restart() {
        term = ScriptedTerminal{};
        install_device(&term);
        con_reset();
        show_folder_mark();
    }
    std::string row(size_t snapshot, int y) { return snapshot_row(term.snapshots.at(snapshot), y); }

    OtherCopy other_;
};

// The screens, as the menu and the sheet open them.
void menu() {
    player_menu();
}
void johns_sheet() {
    load_file(1);
    score_sheet(1);
}
void course_picker() {
    pick_course();
}
void oak_hills_card() {
    open_course.number = 0;
    load_course_record();
    course_card();
}

}  // namespace

TEST_F(ReadOnlyCopyTest, EachKeyThatWouldChangeAFileIsRefusedAtOnce) {
    struct Case {
        const char* what;
        void (*screen)();
        std::vector<int> keys;
        size_t refused;  // the key refused, counted from 0
    };
    // The keys after the refused one close the report and then try to type on.
    const Case cases[] = {
        {"menu: edit a name", menu, {'x', kAltE, 'B', 'E', 'R', 'T'}, 1},
        {"menu: sort", menu, {'x', kAltS, 'x', kAltX}, 1},
        {"menu: save", menu, {'x', kAltA, 'x', kAltX}, 1},
        {"sheet: type a date", johns_sheet, {'0', '1', '/', '0', kEsc}, 0},
        {"sheet: delete the oldest game", johns_sheet, {kHome, kAltD, 'x', kEsc}, 1},
        {"sheet: choose the course", johns_sheet, {kEnter, kEnter, kAltS, 'x', kEsc}, 2},
        {"sheet: choose the rating",
         johns_sheet,
         {kUp, kBackspace, kBackspace, kBackspace, kAltS, 'x', kEsc},
         4},
        {"sheet: holes one by one", johns_sheet, {kBackspace, kAltS, '4', '5', kEsc}, 1},
        {"card: ratings", oak_hills_card, {kAltR, '7', '2', kEnter, kEsc}, 0},
        {"card: yards", oak_hills_card, {kAltY, '4', '0', '0', kEsc}, 0},
        {"card: handicap ranks", oak_hills_card, {kAltC, '1', kEsc}, 0},
        {"card: pars", oak_hills_card, {kAltP, '5', kEsc}, 0},
        {"picker: name a course", course_picker, {kAltE, 'N', 'E', 'W', kEnter, kEsc}, 0},
        {"picker: sort", course_picker, {kAltS, 'x', kEsc}, 0},
        {"picker: save", course_picker, {kAltA, 'x', kEsc}, 0},
    };
    const std::map<std::string, std::string> files = directory_files(".");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        load_player_names();
        for (int k : c.keys) term.key(k);
        // What the screen holds before the refused key, to compare with after it.
        const Tables before = tables();
        run_script(c.screen);
        ASSERT_GT(term.snapshots.size(), c.refused + 1);
        EXPECT_GE(term.error_tones(), 1);
        EXPECT_EQ(row(c.refused + 1, 25), row25(kReadOnlyLine));
        EXPECT_TRUE(marked(term.snapshots[0]));
        EXPECT_TRUE(marked(term.snapshots.back()));
        EXPECT_EQ(directory_files("."), files);
        // The sheet and the card load their book or course themselves: compare the other
        // tables then, and the loaded ones with what the files hold.
        Tables after = tables();
        if (c.screen != menu) after.names = before.names;
        EXPECT_EQ(after.names, before.names);
        EXPECT_EQ(after.courses, before.courses);
        if (c.screen == johns_sheet) {
            EXPECT_EQ(after.games, files.at("JOHN.seq"));
        }
        if (c.screen == oak_hills_card) {
            EXPECT_EQ(after.record, files.at("places.rnd").substr(0, sizeof(CourseRecord)));
        }
        EXPECT_FALSE(folder_writable());
    }
}

TEST_F(ReadOnlyCopyTest, MovingViewingAndPrintingWork) {
    // The sheet: up to the game, screen 2 and back, the card and its history, a printout.
    restart();
    term.keys({kUp, kAlt2, kAlt1, kAltS, kAltH, 'x', kEsc, kAltP}).type("2").keys({kEnter, 'a'});
    term.key(kEsc);
    EXPECT_TRUE(run_script(johns_sheet));
    EXPECT_EQ(term.error_tones(), 0);
    EXPECT_NE(term.printer.find("01/01/24"), std::string::npos);
    for (const Screen& s : term.snapshots) EXPECT_TRUE(marked(s));

    // The menu: moving, a book opened and closed, the skins sheet, leaving.
    restart();
    term.keys({'x', kDown, kEnter, kEsc, kAltK, kEsc, kAltX});
    EXPECT_TRUE(run_script(menu));
    EXPECT_EQ(term.error_tones(), 1);  // the read-only line at the start
    bool skins_seen = false;
    for (const Screen& s : term.snapshots) {
        EXPECT_TRUE(marked(s));
        if (snapshot_row(s, 1).rfind(" Press Space bar", 0) != 0) continue;
        // The skins selection's row 1 ends at column 78: the mark is on row 2 and the row's
        // text stays whole.
        skins_seen = true;
        EXPECT_EQ(snapshot_row(s, 1).substr(67), "Esc to exit  ");
        EXPECT_EQ(snapshot_row(s, 2).substr(77), " RO");
    }
    EXPECT_TRUE(skins_seen);

    // The title screen.
    restart();
    term.key('x');
    EXPECT_TRUE(run_script(title_screen));
    // Its bands fill every cell: the mark stays in the last two cells of row 1.
    const Cell* row = term.snapshots.at(0).cells[0];
    EXPECT_TRUE(row[78].ch == 'R' && row[79].ch == 'O' && row[79].attr == kMarkAttr);
}

TEST_F(ReadOnlyCopyTest, AHolderShowsNoMark) {
    other_.leave();
    release_folder();
    ASSERT_EQ(claim_folder(), FolderAccess::kHolder);
    restart();
    term.keys({kEnter, kEsc, kAltX});
    EXPECT_TRUE(run_script(menu));
    for (const Screen& s : term.snapshots) EXPECT_FALSE(marked(s));
    EXPECT_EQ(term.error_tones(), 0);
}

TEST_F(ReadOnlyCopyTest, BackAtTheMenuAfterTheOtherCopyLeftItTakesTheFolder) {
    restart();
    term.keys({'x', kDown});
    run_script(menu);
    EXPECT_TRUE(marked(term.snapshots.back()));

    // The other copy leaves: no line at the start, no mark, and the names are saved.
    other_.leave();
    restart();
    term.keys({kAltE}).type("BERT").keys({kEnter, kAltA, kAltX});
    EXPECT_TRUE(run_script(menu));
    EXPECT_TRUE(folder_writable());
    EXPECT_EQ(term.error_tones(), 0);
    for (const Screen& s : term.snapshots) EXPECT_FALSE(marked(s));
    EXPECT_EQ(read_whole("pl_names.seq"), names_file({"BERT", "JOHN"}));
}

TEST_F(ReadOnlyCopyTest, NamesTheOtherCopyChangedAreReadAgainAndNotOverwritten) {
    // The other copy renamed JOHN to ALAN and left.
    write_whole("pl_names.seq", names_file({"MARY", "ALAN"}));
    other_.leave();
    restart();
    term.keys({kAltE, 'x', kAltE}).type("BERT").keys({kEnter, kAltA, kAltX});
    EXPECT_TRUE(run_script(menu));
    EXPECT_EQ(row(1, 25), row25(" pl_names.seq changed since it was read: a key reads it again "));
    EXPECT_EQ(row(2, 4).substr(9, 8), "ALAN    ");  // read again before the next key
    EXPECT_EQ(read_whole("pl_names.seq"), names_file({"BERT", "ALAN"}));
}

TEST_F(ReadOnlyCopyTest, TheSheetTakesTheFolderOverWhenItsBookIsUnchanged) {
    load_file(1);
    other_.leave();
    restart();
    term.type("5/5").keys({kEnter, kEsc, 'Y'});
    EXPECT_TRUE(run_script([] { score_sheet(1); }));
    EXPECT_TRUE(folder_writable());
    EXPECT_EQ(term.error_tones(), 0);
    EXPECT_FALSE(marked(term.snapshots.back()));
    EXPECT_EQ(read_whole("JOHN.seq").substr(sizeof(GameLine), 3), "5/5");
}

TEST_F(ReadOnlyCopyTest, ABookTheOtherCopyChangedIsNeverOverwritten) {
    load_file(1);
    // The other copy added a game to JOHN's book and left.
    std::string theirs = read_whole("JOHN.seq");
    theirs.replace(sizeof(GameLine), sizeof(GameLine), theirs.substr(0, sizeof(GameLine)));
    theirs.replace(sizeof(GameLine), 8, "02/02/24");
    write_whole("JOHN.seq", theirs);
    other_.leave();
    restart();
    term.type("5/").keys({kEsc});
    EXPECT_TRUE(run_script([] { score_sheet(1); }));
    EXPECT_EQ(row(1, 25),
              row25(" JOHN.seq changed since it was read: open it again - press a key "));
    EXPECT_EQ(std::string(open_book.lines[1].date, 3), "   ");
    EXPECT_EQ(read_whole("JOHN.seq"), theirs);
    // The copy holds the folder now, so the mark is gone; the book opened again is its own.
    EXPECT_FALSE(marked(term.snapshots.back()));
    restart();
    term.type("5/5").keys({kEnter, kEsc, 'Y'});
    EXPECT_TRUE(run_script(johns_sheet));
    const std::string saved = read_whole("JOHN.seq");
    EXPECT_EQ(saved.substr(sizeof(GameLine), 8), "02/02/24");
    EXPECT_EQ(saved.substr(2 * sizeof(GameLine), 3), "5/5");
}

TEST_F(ReadOnlyCopyTest, ACourseTheOtherCopyChangedIsNotOverwritten) {
    open_course.number = 0;
    load_course_record();
    // The other copy changed a par in places.rnd and left.
    std::string theirs = read_whole("places.rnd");
    theirs[offsetof(CourseRecord, par) + 2] = 5;
    write_whole("places.rnd", theirs);
    other_.leave();
    restart();
    term.keys({kAltP, 'x', kEsc});
    EXPECT_TRUE(run_script(course_card));
    EXPECT_EQ(row(1, 25),
              row25(" places.rnd changed since it was read: open it again - press a key "));
    EXPECT_EQ(read_whole("places.rnd"), theirs);
}

// A holder whose lock file was removed or replaced finds out at the first key that would
// change its book. The notice waits for no key: that key and the next are typed into the
// field, and the notice goes at the next key.
TEST_F(ReadOnlyCopyTest, TheLockFoundLostEatsNoKey) {
    struct Case {
        const char* what;
        bool replace;  // replaced by a copy of itself, else removed
        const char* notice;
    } cases[] = {
        {"removed", false, " .varlo.lock was removed: this copy holds the folder again "},
        {"replaced", true, " .varlo.lock was replaced: this copy holds the folder again "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        other_.leave();
        release_folder();
        ASSERT_EQ(claim_folder(), FolderAccess::kHolder);
        load_file(1);
        if (c.replace) {
            write_whole("lock.copy", read_whole(kLockFileName));
            rename("lock.copy", kLockFileName);
        } else {
            unlink(kLockFileName);
        }
        restart();
        term.type("11/11/2024").keys({kEnter, kEsc, 'Y'});
        EXPECT_TRUE(run_script([] { score_sheet(1); }));
        EXPECT_EQ(row(1, 25), row25(c.notice));       // after the first key, which was typed
        EXPECT_EQ(row(2, 25), std::string(80, ' '));  // gone at the second
        EXPECT_EQ(term.error_tones(), 1);
        EXPECT_EQ(read_whole("JOHN.seq").substr(sizeof(GameLine), 10), "11/11/2024");
        release_folder();
    }
}

namespace {

// The longest names a system allows: a login name of 32 characters, a host name of 64.
const std::string kLongUser(32, 'u');
const std::string kLongHost(64, 'h');
constexpr long long kSince = 1798978865;  // the holder's start, in seconds since 1970

// The time of day the refusal must keep: the holder's start, as this machine's clock says it.
std::string since_time() {
    time_t t = kSince;
    tm local;
    localtime_r(&t, &local);
    char text[8];
    snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    return text;
}

// The words of row 25 without the blanks that centre them.
std::string words(const std::string& row) {
    size_t from = row.find_first_not_of(' ');
    return from == std::string::npos ? "" : row.substr(from, row.find_last_not_of(' ') + 1 - from);
}

}  // namespace

// Every row-25 line that says why this copy may not write names the holder with the time it
// started, with the longest user and host names: the words are shortened, then the names
// (with "~"), and the line fits 79 cells with its time.
TEST_F(ReadOnlyCopyTest, EveryRefusalFitsRow25AndKeepsItsTime) {
    struct Case {
        const char* what;
        bool lost;  // a holder whose lock file was replaced by one naming this machine's pid 1
        void (*report)();
    } cases[] = {
        {"read-only at the start", false, [] { report_folder_access(); }},
        {"a save refused", false,
         [] { report_save_error(file_result("ABCDEFGH.seq", kFolderHeld, false)); }},
        {"the lock found replaced", true, [] { show_folder_news(); }},
        {"a save refused after the lock was replaced", true,
         [] { report_save_error(file_result("ABCDEFGH.seq", kFolderHeld, false)); }},
    };
    char here[65] = "";
    gethostname(here, sizeof here);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        other_.leave();
        release_folder();
        unlink(kLockFileName);
        if (c.lost) {
            ASSERT_EQ(claim_folder(), FolderAccess::kHolder);
            // pid 1 runs, and started before the line says: the holder it names runs here.
            write_whole("lock.new", kLongUser + " " + here + " 1 " + std::to_string(kSince) + "\n");
            rename("lock.new", kLockFileName);
            EXPECT_FALSE(check_folder_lock());
        } else {
            write_whole(kLockFileName,
                        kLongUser + " " + kLongHost + " 4242 " + std::to_string(kSince) + "\n");
            ASSERT_TRUE(other_.hold());
            ASSERT_EQ(claim_folder(), FolderAccess::kReadOnly);
        }
        ASSERT_FALSE(folder_writable());
        restart();
        term.key('x');
        run_script(c.report);
        // A notice waits for no key: it is still on the screen.
        const std::string said = words(term.snapshots.empty() ? screen_row(25) : row(0, 25));
        EXPECT_LE(said.size(), 77u) << said;  // with a blank each side, 79 cells
        EXPECT_NE(said.find("since " + since_time()), std::string::npos) << said;
        // This machine's own name is short: there the user's name may fit whole.
        if (!c.lost) {
            EXPECT_NE(said.find("~"), std::string::npos) << said;
        }
        clear_folder_news();
    }
}
