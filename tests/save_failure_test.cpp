// Saves that cannot be made, through the screens: the player names from the menu, a book
// from its score sheet and the course directory from the picker, in a directory that has
// become read-only, on a full disk, and while a reader holds the folder's write lock. Each is
// reported, the program goes on, the old files stay as they were, and what was typed stays.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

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
#include "storage/bounded_wait.h"
#include "storage/folder_lock.h"
#include "tests/support/data_files.h"
#include "tests/support/fields.h"
#include "tests/support/other_copy.h"
#include "tests/support/program_state.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/shell.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace fs = std::filesystem;

namespace {

// Two players and one course; JOHN has a book of one game.
std::map<std::string, std::string> seed_files() {
    std::string names;
    for (int i = 0; i < kPlayers; ++i) {
        names += padded(i == 0 ? "JOHN" : i == 1 ? "ann" : "", 8) + '\0';
    }
    std::string directory;
    for (int i = 0; i < kCourses; ++i)
        directory += padded(i == 0 ? "Oak" : i == 1 ? "Elm" : "", 14) + '\0';
    directory += std::string(4 * kCourses, '\0');
    std::string line =
        padded("12/05/92", 12) + '\0' + padded("Sunny", 15) + '\0' + padded("Oak", 14) + '\0';
    line += std::string("\x00\x00\x90\x42", 4) + std::string("\x00\x00\x8D\x42", 4) +  // 72, 70.5
            std::string("\x00\x00\x90\x41", 4) + std::string("\x00\x00\xAA\x42", 4);   // 18, 85
    line += std::string(16, '\0') + std::string("\x00\x00\x58\x41", 4);  // handicap 13.5
    line += std::string(124 - line.size(), '\0');
    std::string book = line;
    for (int i = 1; i < kGameLines; ++i) book += blank_game_line_bytes();
    return {{"pl_names.seq", names}, {"co_names.seq", directory}, {"JOHN.seq", book}};
}

// The line on row 25 names the file and the reason.
std::string report(const std::string& file, const std::string& reason) {
    return " Can't save " + file + ": " + reason + " ";
}

// One way of saving from the screens: the keys, and the file whose save fails.
struct SavePath {
    const char* what;
    const char* file;
    std::function<void(ScriptedTerminal&)> keys;
};

const SavePath kPaths[] = {
    {"menu sAve", "pl_names.seq",
     [](ScriptedTerminal& t) {
         // A name typed in an empty slot (an unchanged file is not written at all); the
         // report waits for a key; then Down still moves the selection.
         t.keys({kDown, kDown, kAltE}).type("ZED").keys({kEnter, kAltA, 'x', kDown, kAltX, 'N'});
     }},
    {"score sheet save", "JOHN.seq",
     [](ScriptedTerminal& t) {
         // A date typed on the new line, Esc, Y: the save fails and the sheet stays open;
         // Esc and N then leave it without saving.
         t.key(kEnter).type("01/01/93").keys({kEnter, kEsc, 'Y', 'x', kEsc, 'N', kAltX});
     }},
    {"picker sAve", "co_names.seq",
     [](ScriptedTerminal& t) {
         // The picker from the skins sheet, its two courses sorted (an unchanged file is not
         // written at all); leaving it declines the save; after it the sheet asks Auto or
         // Manual.
         t.keys({kAltK, kEnter, kAltS, kAltA, 'x', kEsc, 'N', 'A', kEsc, kAltX});
     }},
};

class SaveFailureTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        book_ = dir;
    }
    void TearDown() override {
        chmod(book_.c_str(), 0755);
        if (fsize_limited_) setrlimit(RLIMIT_FSIZE, &old_limit_);
        fs::current_path(dir);
        if (mounted_) umount2((dir + "/disk").c_str(), MNT_DETACH);
        ConsoleTest::TearDown();
    }

    void write_seeds() {
        for (const auto& [name, bytes] : seeds_) write_whole(name, bytes);
    }

    // A full disk: a tmpfs of 64 KB holding the data files and a filler that takes the rest.
    // Where mounting is not permitted, a file size limit stands in for it.
    void fill_the_disk() {
        std::string disk = dir + "/disk";
        fs::create_directories(disk);
        mounted_ = mounts_of_its_own() && mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted_) {
            fs::remove(disk);
            write_seeds();
            signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &old_limit_);
            rlimit limit = old_limit_;
            limit.rlim_cur = 100;
            fsize_limited_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
            ASSERT_TRUE(fsize_limited_) << strerror(errno);
            return;
        }
        book_ = disk + "/book";
        fs::create_directories(book_);
        fs::current_path(book_);
        write_seeds();
        FILE* filler = fopen((disk + "/filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        char page[4096] = {};
        while (fwrite(page, 1, sizeof page, filler) == sizeof page && fflush(filler) == 0) {
        }
        fclose(filler);
        struct statvfs st;
        ASSERT_EQ(statvfs(disk.c_str(), &st), 0);
        ASSERT_EQ(st.f_bavail, 0u) << "the disk is not full";
    }

    // Runs one way of saving from a fresh start and checks what the user saw and what is on
    // the disk afterwards.
    void save_fails(const SavePath& path) {
        SCOPED_TRACE(path.what);
        reset_program_state();
        term.tones.clear();
        term.snapshots.clear();
        load_player_names();
        path.keys(term);

        EXPECT_TRUE(run_script([] { player_menu(); })) << "the program did not go on to Alt-X";
        int shown = -1;
        for (size_t i = 0; i < term.snapshots.size(); ++i) {
            if (snapshot_row(term.snapshots[i], 25).find(report(path.file, reason_)) !=
                std::string::npos) {
                EXPECT_EQ(shown, -1) << "reported twice";
                shown = static_cast<int>(i);
            }
        }
        ASSERT_GE(shown, 0) << "no report of " << path.file;
        const Screen& at = term.snapshots[shown];
        size_t x = snapshot_row(at, 25).find(report(path.file, reason_));
        EXPECT_EQ(at.cells[24][x].attr, colour_map[79]);
        EXPECT_GE(term.error_tones(), 1);
        // After its key the bottom row is put back.
        ASSERT_LT(shown + 1, static_cast<int>(term.snapshots.size()));
        EXPECT_EQ(snapshot_row(term.snapshots[shown + 1], 25).find("Can't save"),
                  std::string::npos);

        auto files = directory_files(".");
        for (const auto& [name, bytes] : seeds_) EXPECT_EQ(files[name], bytes) << name;
        for (const auto& [name, bytes] : files) {
            EXPECT_TRUE(seeds_.count(name)) << "left behind: " << name;
        }
    }

    std::map<std::string, std::string> seeds_ = seed_files();
    std::string reason_;  // the reason each report gives
    std::string book_;
    bool mounted_ = false;
    bool fsize_limited_ = false;
    rlimit old_limit_{};
};

}  // namespace

TEST_F(SaveFailureTest, ReadOnlyDirectory) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write into a read-only directory";
    write_seeds();
    ASSERT_EQ(chmod(".", 0555), 0);
    reason_ = "permission denied";
    for (const SavePath& path : kPaths) save_fails(path);
}

TEST_F(SaveFailureTest, FullDisk) {
    fill_the_disk();
    if (HasFatalFailure()) return;
    if (!mounted_) printf("no tmpfs could be mounted: a file size limit of 100 bytes instead\n");
    reason_ = mounted_ ? "the disk is full" : "the file is too large";
    for (const SavePath& path : kPaths) save_fails(path);
}

namespace {

// A program that holds the folder's write lock shared, as any reader of the lock file can,
// until the test ends.
struct Reader {
    pid_t pid;
    Reader() : pid(hold_lock_byte(kLockFileName, 1, F_RDLCK)) {}
    ~Reader() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

std::string all_rows(const Screen& s) {
    std::string rows;
    for (int y = 1; y <= 25; ++y) rows += snapshot_row(s, y) + "\n";
    return rows;
}

// A save held up by the reader: the keys (the wait ends at its limit during the idle period,
// or at the Esc typed after Y), the report, and the save box that shows again afterwards
// because the change is still there.
struct HeldUpSave {
    const char* what;
    std::function<void(ScriptedTerminal&)> keys;
    const char* report;
};

const HeldUpSave kHeldUp[] = {
    {"menu sAve of a name typed, at the limit",
     [](ScriptedTerminal& t) {
         t.key(kAltE).type("ZED").keys({kEnter, kAltA}).idle(5000);
         // The report; then Alt-X still asks to save the names, and N leaves.
         t.keys({'x', kAltX, 'N'});
     },
     " pl_names.seq not saved: a reader held the folder too long - press a key "},
    {"score sheet save, at the limit",
     [](ScriptedTerminal& t) {
         t.key(kEnter).type("01/01/93").keys({kEnter, kEsc, 'Y'}).idle(5000);
         // The report; the sheet is still open and changed: Esc asks again, N leaves.
         t.keys({'x', kEsc, 'N', kAltX});
     },
     " JOHN.seq not saved: a reader held the folder too long - press a key "},
    {"score sheet save, given up with Esc",
     [](ScriptedTerminal& t) {
         t.key(kEnter).type("01/01/93").keys({kEnter, kEsc, 'Y', kEsc});
         t.keys({'x', kEsc, 'N', kAltX});
     },
     " JOHN.seq not saved: given up waiting for a reader - press a key "},
};

}  // namespace

TEST_F(SaveFailureTest, SaveThatAReaderHoldsUpIsReportedAndTheChangeStays) {
    write_seeds();
    ASSERT_EQ(claim_folder(), FolderAccess::kHolder);
    const std::string lock_line = read_whole(kLockFileName);
    Reader reader;
    ASSERT_GT(reader.pid, 0);
    wait_limits.step_ms = 10;
    for (const HeldUpSave& save : kHeldUp) {
        SCOPED_TRACE(save.what);
        reset_program_state();
        term.snapshots.clear();
        // Esc needs a limit it cannot reach; the others one that the idle period outlasts.
        wait_limits.lock_ms = std::string(save.what).find("Esc") != std::string::npos ? 60000 : 50;
        load_player_names();
        save.keys(term);
        EXPECT_TRUE(run_script([] { player_menu(); })) << "the program did not go on to Alt-X";
        int shown = -1, asked_again = -1;
        for (size_t i = 0; i < term.snapshots.size(); ++i) {
            std::string row = snapshot_row(term.snapshots[i], 25);
            if (shown < 0 && row.find(save.report) != std::string::npos) shown = int(i);
            if (shown >= 0 && int(i) > shown &&
                all_rows(term.snapshots[i]).find("Save this File") != std::string::npos)
                asked_again = int(i);
        }
        EXPECT_GE(shown, 0) << "no report " << save.report;
        EXPECT_GT(asked_again, shown) << "the change did not stay";
        auto files = directory_files(".");
        for (const auto& [name, bytes] : seeds_) EXPECT_EQ(files[name], bytes) << name;
        seeds_[kLockFileName] = lock_line;
        EXPECT_EQ(files.size(), seeds_.size()) << "a file was left behind";
        seeds_.erase(kLockFileName);
    }
    release_folder();
}

// The course card's record and directory, held up alike: neither is written.
TEST_F(SaveFailureTest, CourseCardHeldUpWritesNeitherFile) {
    seeds_["places.rnd"] = std::string(kCourses * sizeof(CourseRecord), '\0');
    write_seeds();
    ASSERT_EQ(claim_folder(), FolderAccess::kHolder);
    Reader reader;
    ASSERT_GT(reader.pid, 0);
    wait_limits.lock_ms = 50;
    wait_limits.step_ms = 10;
    reset_program_state();
    open_course.number = 0;
    blank_course(open_course.record);
    open_course.record.total_par = 71;
    set_text(course_directory.names[0], "Elm");
    term.idle(5000).key('x');
    EXPECT_TRUE(run_script([] { EXPECT_FALSE(save_course()); }));
    ASSERT_FALSE(term.snapshots.empty());
    EXPECT_NE(snapshot_row(term.snapshots.back(), 25)
                  .find(" places.rnd not saved: a reader held the folder too long "),
              std::string::npos);
    for (const auto& [name, bytes] : seeds_) EXPECT_EQ(read_whole(name), bytes) << name;
    release_folder();
}
