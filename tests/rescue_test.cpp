// A hang-up while something is typed: the rescue writes each changed file beside its
// original as NAME.save and leaves the originals as they were; with nothing changed it
// writes nothing. The next start names the rescue files on row 25 at the player menu.
#include "menu/rescue.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "storage/files.h"
#include "storage/rescue.h"
#include "records/players.h"
#include "tests/support/program_state.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/seed_book.h"
#include "ui/keys.h"

namespace {

const char* const kDataFiles[] = {"pl_names.seq", "JOHN.seq", "co_names.seq", "places.rnd"};
constexpr size_t kLine = 124;    // bytes of a game line
constexpr size_t kRecord = 489;  // bytes of a course record

std::set<std::string> rescue_files() {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().find(".save") != std::string::npos)
            found.insert(entry.path().filename().string());
    return found;
}

// The bytes of from with to's bytes at offset: what a file with one field changed holds.
std::string with(std::string from, size_t offset, const std::string& bytes) {
    from.replace(offset, bytes.size(), bytes);
    return from;
}

std::string int16_bytes(int16_t v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

class RescueTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        start();
    }
    // A fresh start in a folder holding only the seeded book, with the program's rescue
    // registered as start-up registers it.
    void start() {
        for (const auto& entry : std::filesystem::directory_iterator("."))
            std::filesystem::remove_all(entry.path());
        term = ScriptedTerminal{};
        install_device(&term);
        reset_program_state();
        ASSERT_TRUE(seed_book("."));
        seeded_.clear();
        for (const char* f : kDataFiles) seeded_.push_back(read_whole(f));
        load_player_names();
        rescue_hook.rescue = rescue_changes;
    }
    std::vector<std::string> seeded_;
};

}  // namespace

TEST_F(RescueTest, AHangUpWritesWhatEachScreenHoldsUnsavedBesideItsFile) {
    // Line 60 is JOHN's first free line (the seeded book holds 60 games); line 59 is at
    // COURSE 60, record 59. Slot 3 is the first empty player slot.
    std::string john = seeded_[1];
    std::string dated = john;
    dated.replace(60 * kLine, 10, "12/05/1993");
    std::string names = with(seeded_[0], 3 * 9, "SUE     ");
    std::string yards = with(seeded_[3], 59 * kRecord + 33 + 2, int16_bytes(999));
    // A field still open in the editor is rescued as typed so far.
    std::string half_dated = with(john, 60 * kLine, "1/11/20");
    std::string half_yards = with(seeded_[3], 59 * kRecord + 33 + 2, int16_bytes(99));
    const float pro = 71;
    std::string half_rating = with(seeded_[3], 59 * kRecord + 21,
                                   std::string(reinterpret_cast<const char*>(&pro), sizeof pro));
    struct Case {
        const char* what;
        std::vector<int> keys;
        std::set<std::string> written;
        std::string expected;  // what the one rescue file holds
    } cases[] = {
        {"a date typed on the sheet",
         {kEnter, '1', '2', '/', '0', '5', '/', '1', '9', '9', '3', kEnter},
         {"JOHN.seq.save"},
         dated},
        {"a name typed at the menu",
         {kDown, kDown, kDown, kAltE, 'S', 'U', 'E', kEnter},
         {"pl_names.seq.save"},
         names},
        {"yards typed on a course card, the card still open",
         {kEnter, kUp, kAltS, kAltY, '9', '9', '9', kEnter},
         {"places.rnd.save"},
         yards},
        {"a date half typed, no Enter",
         {kEnter, '1', '/', '1', '1', '/', '2', '0'},
         {"JOHN.seq.save"},
         half_dated},
        {"yards half typed on a course card",
         {kEnter, kUp, kAltS, kAltY, '9', '9'},
         {"places.rnd.save"},
         half_yards},
        {"a name half typed at the menu, no Enter",
         {kDown, kDown, kDown, kAltE, 'S', 'U', 'E'},
         {"pl_names.seq.save"},
         names},
        {"a name opened at the menu, nothing typed", {kAltE}, {}, ""},
        {"a rating half typed on a course card",
         {kEnter, kUp, kAltS, kAltR, '7', '1'},
         {"places.rnd.save"},
         half_rating},
        {"a look at the sheet and a card, nothing typed", {kEnter, kUp, kAltS, kEsc}, {}, ""},
        {"a game typed and saved", {kEnter, '1', '2', kEnter, kEsc, 'Y'}, {}, ""},
        // Only a real change is rescued: the sheet asks to save after the picker, the card's
        // record was saved, and neither differs from its file.
        {"the course picker left with Esc", {kEnter, kEnter, kEnter, kAltS, kEsc}, {}, ""},
        {"yards typed on a course card and saved with Y",
         {kEnter, kUp, kAltS, kAltY, '9', '9', '9', kEnter, kEsc, kEsc, 'Y'},
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        for (int k : c.keys) term.key(k);
        term.hang_up();
        EXPECT_FALSE(run_script([] { player_menu(); }));
        EXPECT_EQ(rescue_files(), c.written);
        if (!c.written.empty()) {
            EXPECT_EQ(read_whole(*c.written.begin()), c.expected);
        }
        // The originals stay as they were, but for the book and the card saved on purpose.
        const bool card_saved = strstr(c.what, "saved with Y") != nullptr;
        for (size_t i = 0; i < std::size(kDataFiles); ++i)
            if (strcmp(c.what, "a game typed and saved") != 0 || i != 1) {
                EXPECT_EQ(read_whole(kDataFiles[i]), card_saved && i == 3 ? yards : seeded_[i])
                    << kDataFiles[i];
            }
    }
}

// A rescue file already there is never written over: the next one is numbered.
TEST_F(RescueTest, ASecondHangUpNumbersItsFileAndKeepsTheFirst) {
    write_whole("JOHN.seq.save", "first");
    // The first key goes to the row-25 word about the rescue file already there.
    term.keys({' ', kEnter, '1', '2', kEnter}).hang_up();
    EXPECT_FALSE(run_script([] { player_menu(); }));
    EXPECT_EQ(rescue_files(), (std::set<std::string>{"JOHN.seq.save", "JOHN.seq.save.1"}));
    EXPECT_EQ(read_whole("JOHN.seq.save"), "first");
    EXPECT_EQ(read_whole("JOHN.seq.save.1").size(), seeded_[1].size());
}

// The rescue runs once, however often the terminal is found gone.
TEST_F(RescueTest, TheRescueRunsOnce) {
    term.keys({kDown, kDown, kDown, kAltE, 'S', 'U', 'E', kEnter}).hang_up();
    EXPECT_FALSE(run_script([] { player_menu(); }));
    run_rescue_hook();
    EXPECT_EQ(rescue_files(), std::set<std::string>{"pl_names.seq.save"});
}

// At the player menu, row 25 names the rescue files of the folder until a key; files of
// other names, and a rescue name that is no regular file, are not counted.
TEST_F(RescueTest, TheNextStartNamesTheRescueFiles) {
    struct Case {
        std::vector<std::string> files;
        const char* shown;  // "" when row 25 stays as it was
    } cases[] = {
        {{"JOHN.seq.save"},
         " Rescued after a hang-up: JOHN.seq.save - see the manual - press a key "},
        {{"places.rnd.save.2", "JOHN.seq.save", "notes.save"},
         " Rescued after a hang-up: JOHN.seq.save +1 - see the manual - press a key "},
        {{"notes.save", "JOHN.seq.saved", "JOHN.seq.save.x"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files[0]);
        start();
        for (const std::string& f : c.files) write_whole(f, "x");
        mkdir("MARY.seq.save", 0755);
        term.keys({kDown, kAltX});
        EXPECT_TRUE(run_script([] { player_menu(); }));
        ASSERT_EQ(term.snapshots.size(), 2u);
        std::string first = snapshot_row(term.snapshots[0], 25);
        if (*c.shown)
            EXPECT_NE(first.find(c.shown), std::string::npos) << first;
        else
            EXPECT_EQ(first.find("Rescued"), std::string::npos) << first;
        // The key puts row 25 back.
        EXPECT_EQ(snapshot_row(term.snapshots[1], 25).find("Rescued"), std::string::npos);
    }
}

// An import killed between its renames is finished at the next start, and row 25 says so.
TEST_F(RescueTest, TheNextStartSaysAnImportWasFinished) {
    start();
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    char temp[kMaxTempName];
    ASSERT_TRUE(temp_file_name("x", 0, temp, sizeof temp));  // ".x.<tag>.<process>.0.tmp"
    const std::string tag = std::string(temp).substr(3, 8);
    write_whole(".JOHN.seq.x.tmp", "the imported book");
    struct stat st;
    ASSERT_EQ(stat(".JOHN.seq.x.tmp", &st), 0);
    write_whole(kJournalFile, "varlo journal 1\n" + std::to_string(gone) + "\t" + tag + "\n" +
                                  std::to_string(st.st_ino) + "\t.JOHN.seq.x.tmp\tJOHN.seq\n");
    remove_stale_temporaries();
    EXPECT_EQ(read_whole("JOHN.seq"), "the imported book");
    term.keys({kDown, kAltX});
    EXPECT_TRUE(run_script([] { player_menu(); }));
    ASSERT_FALSE(term.snapshots.empty());
    const std::string told = snapshot_row(term.snapshots[0], 25);
    EXPECT_NE(told.find(" An import stopped between its renames was finished: 1 file - press a key "),
              std::string::npos)
        << told;
    EXPECT_FALSE(std::filesystem::exists(kJournalFile));
}

namespace {

// The row-25 lines of every snapshot, in order, without repeats.
std::vector<std::string> row_25_lines(const ScriptedTerminal& t) {
    std::vector<std::string> lines;
    for (const Screen& s : t.snapshots) {
        std::string row = snapshot_row(s, 25);
        size_t from = row.find_first_not_of(' ');
        if (from == std::string::npos) continue;
        // As the line was written: one blank each side of its words.
        row = " " + row.substr(from, row.find_last_not_of(' ') + 1 - from) + " ";
        if (lines.empty() || lines.back() != row) lines.push_back(row);
    }
    return lines;
}

}  // namespace

// Each rescue notes the state of the file it was made from; the next start tells a rescue
// whose file holds other bytes now (another copy saved it after), and nothing more for a
// file only touched or left as it was.
TEST_F(RescueTest, TheNextStartTellsARescueMadeFromAnOlderFile) {
    const std::string rescued =
        " Rescued after a hang-up: JOHN.seq.save - see the manual - press a key ";
    const std::string older =
        " JOHN.seq.save was made from an older JOHN.seq: it lacks what was saved after ";
    struct Case {
        const char* what;
        void (*meanwhile)(const std::string& john);
        std::vector<std::string> told;
    } cases[] = {
        {"left as it was", [](const std::string&) {}, {rescued}},
        {"touched",
         [](const std::string&) { ASSERT_EQ(system("touch -d '+1 hour' JOHN.seq"), 0); },
         {rescued}},
        {"a game saved after",
         [](const std::string& john) {
             write_whole("JOHN.seq", with(john, 61 * kLine, "01/01/2030"));
         },
         {rescued, older}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        term.keys({kEnter, '1', '2', kEnter}).hang_up();
        EXPECT_FALSE(run_script([] { player_menu(); }));
        ASSERT_EQ(rescue_files(), std::set<std::string>{"JOHN.seq.save"});
        c.meanwhile(seeded_[1]);

        // The next start.
        term = ScriptedTerminal{};
        install_device(&term);
        reset_program_state();
        load_player_names();
        term.keys({' ', ' ', kAltX});
        EXPECT_TRUE(run_script([] { player_menu(); }));
        EXPECT_EQ(row_25_lines(term), c.told);
    }
}

// A rescue that cannot be written (here a file size limit, as a full disk) is said on
// standard error as the program ends, and at the next start from the note it left; told
// once.
TEST_F(RescueTest, ARescueThatCannotBeWrittenIsTold) {
    term.keys({kEnter, '1', '2', kEnter}).hang_up();
    std::string said;
    {
        // The book's 14880 bytes do not fit; the note's line does.
        sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
        rlimit old_limit;
        getrlimit(RLIMIT_FSIZE, &old_limit);
        rlimit limit = old_limit;
        limit.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        EXPECT_FALSE(run_script([] { player_menu(); }));
        setrlimit(RLIMIT_FSIZE, &old_limit);
        signal(SIGXFSZ, old_handler);
        // Standard error as the program's end writes it.
        fflush(stderr);
        int saved_stderr = dup(STDERR_FILENO);
        FILE* caught = tmpfile();
        dup2(fileno(caught), STDERR_FILENO);
        tell_rescue_failures();
        dup2(saved_stderr, STDERR_FILENO);
        close(saved_stderr);
        rewind(caught);
        char text[256] = "";
        said = fgets(text, sizeof text, caught) ? text : "";
        fclose(caught);
    }
    EXPECT_EQ(said, "varlo: JOHN.seq not rescued: the file is too large\n");
    EXPECT_TRUE(rescue_files().empty());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "the next start" : "the one after");
        term = ScriptedTerminal{};
        install_device(&term);
        reset_program_state();
        load_player_names();
        term.keys({' ', kAltX});
        EXPECT_TRUE(run_script([] { player_menu(); }));
        std::vector<std::string> told;
        if (run == 0)
            told = {" JOHN.seq was not rescued at a hang-up: the file is too large - press a key "};
        EXPECT_EQ(row_25_lines(term), told);
    }
}
