// Two copies of the real program on one folder, each in a terminal of its own (tmux): the
// first holds the folder, the second names its holder, marks itself read-only and refuses
// each change at its first key, so neither the names, a book nor the course files lose a
// change the first one saved; once the first has left (killed with SIGKILL, it leaves no
// lock behind) the second takes the folder, and a file the first changed meanwhile is read
// again before it is changed; a reader that holds the write lock keeps a save waiting only
// until Esc, and the change stays; two users share a group-writable folder. Also the
// printer file as a link to a file outside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/other_copy.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/seed_book.h"
#include "tests/support/shell.h"
#include "tests/support/tmux_server.h"

namespace fs = std::filesystem;

namespace {

// What a second copy says of a first one run by user on this host, up to its start time.
std::string held_by(const std::string& user) {
    char host[64] = "";
    gethostname(host, sizeof host);
    host[sizeof host - 1] = '\0';
    if (char* dot = strchr(host, '.')) *dot = '\0';
    return user + " on " + host + " holds this folder (since ";
}
const std::string kHeld = held_by(getpwuid(geteuid())->pw_name);
const std::string kReadOnly = "Read-only: " + kHeld;

class SharedFolderEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string why = end_to_end_missing(); !why.empty()) GTEST_SKIP() << why;
        bin_ = program_under_test();
        ASSERT_TRUE(server_.open("varlo-shared"));
        book_ = server_.dir() + "/book";
        fs::create_directories(book_);
        ASSERT_TRUE(seed_book(book_));
        seeded_ = snapshot();
    }
    void TearDown() override { server_.close(); }

    // Starts a copy in the folder and brings it to the player menu; the program runs as
    // the pane's own process, so its pid is the pane's.
    // as is a command that runs the program as another user ("setpriv ... "), or "".
    void start(const std::string& copy, const std::string& as = "") {
        ASSERT_TRUE(server_.new_session(copy, book_,
                                        "LANG=C.UTF-8 LC_ALL=C.UTF-8 exec " + as + quote(bin_)));
        ASSERT_TRUE(server_.shows(copy, "Press any key", 5000)) << screen(copy);
        key(copy, "Space");
        ASSERT_TRUE(server_.shows(copy, "Player names:", 5000)) << screen(copy);
    }
    // Alt-X at the copy's player menu, and its process gone: the folder is free again.
    void leave(const std::string& copy) {
        const pid_t program = server_.program(copy);
        key(copy, "M-x");
        ASSERT_TRUE(process_ended(program)) << copy << " did not end\n" << screen(copy);
    }
    std::string screen(const std::string& copy) const { return server_.screen(copy); }
    bool shows(const std::string& copy, const std::string& text) {
        return server_.shows(copy, text, 5000);
    }
    // One key as tmux names it, then a pause longer than the key parser's Esc timeout.
    void key(const std::string& copy, const std::string& name) {
        server_.send_keys(copy, name);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    void type(const std::string& copy, const std::string& text) {
        server_.send_keys(copy, "-l " + quote(text));
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    // Renames the player in the given slot of the first column and saves the names (Alt-A).
    void rename_and_save(const std::string& copy, int slot, const std::string& name) {
        for (int i = 0; i < slot; ++i) key(copy, "Down");
        key(copy, "M-e");
        type(copy, name);
        key(copy, "Enter");
        key(copy, "M-a");
    }
    // From the player menu: opens the first player's book on its first free line and types
    // the date there.
    void date_a_game(const std::string& copy, const std::string& date) {
        key(copy, "Enter");
        ASSERT_TRUE(shows(copy, "Selection")) << screen(copy);
        type(copy, date);
        key(copy, "Enter");
    }
    // The same, and the book saved.
    void date_a_game_and_save(const std::string& copy, const std::string& date) {
        ASSERT_NO_FATAL_FAILURE(date_a_game(copy, date));
        key(copy, "Escape");
        ASSERT_TRUE(shows(copy, "Save this File")) << screen(copy);
        key(copy, "y");
        ASSERT_TRUE(shows(copy, "Player names:")) << screen(copy);
    }
    std::string names() { return read_whole(book_ + "/pl_names.seq"); }
    // The read-only copy's mark: "RO" in the last two cells of row 1.
    bool marked(const std::string& copy) const {
        std::string row = screen(copy).substr(0, screen(copy).find('\n'));
        return row.size() == 80 && row.substr(78) == "RO";
    }
    // Looks every 20 ms for two seconds.
    template <typename Test>
    bool eventually(Test test) {
        for (int i = 0; i < 100 && !test(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return test();
    }
    std::string snapshot() {
        std::string all;
        for (const char* f : {"pl_names.seq", "JOHN.seq", "co_names.seq", "places.rnd"})
            all += std::string(f) + "=" + read_whole(book_ + "/" + f) + ";";
        return all;
    }

    TmuxServer server_;
    std::string bin_, book_, seeded_;
};

}  // namespace

TEST_F(SharedFolderEndToEnd, SecondCopyKeepsItsHandsOffTheNamesUntilTheFirstHasLeft) {
    start("a");
    start("b");
    ASSERT_TRUE(shows("b", kReadOnly)) << screen("b");
    EXPECT_TRUE(marked("b")) << screen("b");
    EXPECT_FALSE(marked("a")) << screen("a");
    EXPECT_EQ(screen("a").find("Read-only"), std::string::npos) << screen("a");
    key("b", "x");
    // Refused at the first key, with the reason, each time.
    key("b", "M-e");
    ASSERT_TRUE(shows("b", kReadOnly)) << screen("b");
    type("b", "BERT");
    key("b", "M-a");
    ASSERT_TRUE(shows("b", kReadOnly)) << screen("b");
    key("b", "x");
    EXPECT_EQ(snapshot(), seeded_);

    rename_and_save("a", 2, "ALAN");
    ASSERT_TRUE(eventually([&] { return names().find("ALAN") != std::string::npos; }));

    // The holder killed outright: b takes the folder at its next key in the menu, and the
    // names a saved are read again, at b's key, before b may change them.
    const pid_t a = server_.program("a");
    ASSERT_EQ(kill(a, SIGKILL), 0);
    ASSERT_TRUE(process_ended(a));
    key("b", "Down");
    ASSERT_TRUE(eventually([&] { return !marked("b"); })) << screen("b");
    key("b", "M-e");
    ASSERT_TRUE(shows("b", "pl_names.seq changed since it was read: a key reads it again"))
        << screen("b");
    key("b", "x");
    ASSERT_TRUE(shows("b", "ALAN")) << screen("b");
    key("b", "M-e");
    type("b", "BERT");
    key("b", "Enter");
    key("b", "M-a");
    ASSERT_TRUE(eventually([&] { return names().find("BERT") != std::string::npos; }));
    EXPECT_NE(names().find("ALAN"), std::string::npos);

    // b leaves; the next copy holds the folder.
    ASSERT_NO_FATAL_FAILURE(leave("b"));
    start("c");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(screen("c").find("Read-only"), std::string::npos) << screen("c");
    rename_and_save("c", 3, "CARL");
    ASSERT_TRUE(eventually([&] { return names().find("CARL") != std::string::npos; }));
    EXPECT_NE(names().find("ALAN"), std::string::npos);
    EXPECT_NE(names().find("BERT"), std::string::npos);
}

TEST_F(SharedFolderEndToEnd, OneBookOpenTwiceKeepsTheHoldersGame) {
    start("a");
    start("b");
    ASSERT_TRUE(shows("b", kReadOnly)) << screen("b");
    key("b", "x");
    for (const char* copy : {"a", "b"}) {
        key(copy, "Enter");  // JOHN's book, on its first free line
        ASSERT_TRUE(shows(copy, "Selection")) << screen(copy);
    }
    // a changes the weather of the last game and saves.
    key("a", "Up");
    key("a", "Enter");
    type("a", "Windy");
    key("a", "Enter");
    key("a", "Escape");
    ASSERT_TRUE(shows("a", "Save this File")) << screen("a");
    key("a", "y");
    ASSERT_TRUE(shows("a", "Player names:")) << screen("a");
    const std::string saved = read_whole(book_ + "/JOHN.seq");
    const size_t weather = (kSeedGames - 1) * 124 + 13;
    ASSERT_EQ(saved.substr(weather, 5), "Windy");

    // b may not type while a holds the folder.
    type("b", "0");
    ASSERT_TRUE(shows("b", kReadOnly)) << screen("b");
    key("b", "x");
    // a leaves; b takes the folder, but its copy of the book is older than the file.
    ASSERT_NO_FATAL_FAILURE(leave("a"));
    type("b", "0");
    ASSERT_TRUE(shows("b", "JOHN.seq changed since it was read: open it again")) << screen("b");
    key("b", "x");
    EXPECT_EQ(read_whole(book_ + "/JOHN.seq"), saved);
    EXPECT_FALSE(marked("b")) << screen("b");
    // Opened again, the book is b's to change: a's weather stays.
    key("b", "Escape");
    ASSERT_TRUE(shows("b", "Player names:")) << screen("b");
    ASSERT_NO_FATAL_FAILURE(date_a_game_and_save("b", "09/09/09"));
    const std::string both = read_whole(book_ + "/JOHN.seq");
    EXPECT_EQ(both.substr(weather, 5), "Windy");
    EXPECT_EQ(both.substr(kSeedGames * 124, 8), "09/09/09");
}

TEST_F(SharedFolderEndToEnd, SecondCopyChangesNoCourse) {
    start("a");
    start("b");
    ASSERT_TRUE(shows("b", kReadOnly)) << screen("b");
    key("b", "x");
    // The course picker from the skins sheet: naming, sorting and saving refused.
    key("b", "M-k");
    key("b", "Enter");
    ASSERT_TRUE(shows("b", "Course Names:")) << screen("b");
    EXPECT_TRUE(marked("b")) << screen("b");
    for (const char* command : {"M-e", "M-s", "M-a"}) {
        key("b", command);
        ASSERT_TRUE(shows("b", kReadOnly)) << command << "\n" << screen("b");
        key("b", "x");
    }
    // Printing works: the picker left, the skins sheet asks how to print.
    key("b", "Escape");
    ASSERT_TRUE(shows("b", "Auto 96 column or Manual")) << screen("b");
    key("b", "a");
    ASSERT_TRUE(shows("b", "Enter to Print")) << screen("b");
    key("b", "Escape");
    ASSERT_TRUE(shows("b", "Player names:")) << screen("b");
    // The card of a game's course from the score sheet: viewed, not changed.
    key("b", "Enter");
    ASSERT_TRUE(shows("b", "Selection")) << screen("b");
    key("b", "Up");
    key("b", "M-s");
    ASSERT_TRUE(shows("b", "Handi Cap")) << screen("b");
    key("b", "M-p");
    ASSERT_TRUE(shows("b", kReadOnly)) << screen("b");
    EXPECT_EQ(snapshot(), seeded_);
}

TEST_F(SharedFolderEndToEnd, PrinterFileThatIsALinkIsNeverWrittenThrough) {
    const std::string outside = server_.dir() + "/outside";
    { std::ofstream(outside) << "outside"; }
    fs::create_symlink(outside, book_ + "/printer.prn");
    start("a");
    key("a", "Enter");
    ASSERT_TRUE(shows("a", "Selection")) << screen("a");
    key("a", "M-p");
    ASSERT_TRUE(shows("a", "Input lines to print")) << screen("a");
    type("a", "120");
    key("a", "Enter");
    ASSERT_TRUE(shows("a", "Auto 96 column or Manual")) << screen("a");
    key("a", "a");
    ASSERT_TRUE(shows("a", "Can't save printer.prn")) << screen("a");
    EXPECT_EQ(read_whole(outside), "outside");
    EXPECT_TRUE(fs::is_symlink(book_ + "/printer.prn"));
}

namespace {}  // namespace

TEST_F(SharedFolderEndToEnd, ASaveThatAReaderHoldsUpWaitsUntilEscAndKeepsTheChange) {
    start("a");
    pid_t reader = hold_lock_byte(book_ + "/.varlo.lock", 1, F_RDLCK);
    ASSERT_GT(reader, 0);
    rename_and_save("a", 1, "BERT");
    // The screen is not frozen: row 25 says what the save waits for, and Esc gives up.
    ASSERT_TRUE(shows("a", "Waiting for a reader of the folder - Esc gives up")) << screen("a");
    key("a", "Escape");
    ASSERT_TRUE(shows("a", "pl_names.seq not saved: given up waiting for a reader")) << screen("a");
    EXPECT_EQ(snapshot(), seeded_);
    key("a", "x");
    kill(reader, SIGKILL);
    waitpid(reader, nullptr, 0);
    // The name typed is still there: the next save writes it.
    key("a", "M-a");
    for (int i = 0; i < 100 && names().find("BERT") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(names().find("BERT"), std::string::npos);
}

// Two users of one group share a group-writable folder: the second is told who holds it, and
// the files the first one saves (the lock file too) stay the group's to write, so the second
// one holds the folder and saves once the first has left.
TEST_F(SharedFolderEndToEnd, TwoUsersShareAGroupWritableFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the copies as two other users";
    if (run_command("command -v setpriv").empty()) GTEST_SKIP() << "setpriv is not installed";
    constexpr gid_t kGroup = 65534;
    const std::string as_daemon = "setpriv --reuid=1 --regid=65534 --groups=65534 ";
    const std::string as_nobody = "setpriv --reuid=65534 --regid=65534 --groups=65534 ";
    ASSERT_EQ(chmod(server_.dir().c_str(), 0755), 0);
    ASSERT_EQ(chown(book_.c_str(), 0, kGroup), 0);
    ASSERT_EQ(chmod(book_.c_str(), 02775), 0);
    for (const auto& entry : fs::directory_iterator(book_)) {
        ASSERT_EQ(chown(entry.path().c_str(), 0, kGroup), 0);
        ASSERT_EQ(chmod(entry.path().c_str(), 0664), 0);
    }
    auto mode_and_group = [&](const std::string& name) {
        struct stat st;
        if (stat((book_ + "/" + name).c_str(), &st) != 0) return std::string("missing");
        char text[32];
        snprintf(text, sizeof text, "%o %d", st.st_mode & 07777, static_cast<int>(st.st_gid));
        return std::string(text);
    };

    start("a", as_daemon);
    start("b", as_nobody);
    ASSERT_TRUE(shows("b", "Read-only: " + held_by("daemon"))) << screen("b");
    EXPECT_EQ(mode_and_group(".varlo.lock"), "664 65534");
    rename_and_save("a", 2, "ALAN");
    for (int i = 0; i < 100 && names().find("ALAN") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(names().find("ALAN"), std::string::npos) << screen("a");
    EXPECT_EQ(mode_and_group("pl_names.seq"), "664 65534");

    ASSERT_NO_FATAL_FAILURE(leave("a"));
    key("b", "x");
    ASSERT_NO_FATAL_FAILURE(leave("b"));
    start("c", as_nobody);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(screen("c").find("Read-only"), std::string::npos) << screen("c");
    rename_and_save("c", 3, "CARL");
    for (int i = 0; i < 100 && names().find("CARL") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(names().find("CARL"), std::string::npos) << screen("c");
    EXPECT_NE(names().find("ALAN"), std::string::npos);
    EXPECT_EQ(mode_and_group("pl_names.seq"), "664 65534");
}

// Anyone who may write the folder may remove its lock file (a club folder has no sticky bit, and
// a clean-up tool may do it too), and a copy started then takes a new one. Both open JOHN's book
// and type a game; the second saves first. The first finds out at its save: it is read-only now,
// its save is refused with the reason and its game stays on its screen; the book holds the
// second's game, whole.
TEST_F(SharedFolderEndToEnd, ARemovedLockFileLosesNoSavedGame) {
    start("a");
    key("a", "Enter");
    ASSERT_TRUE(shows("a", "Selection")) << screen("a");
    type("a", "01/01/2026");
    key("a", "Enter");
    fs::remove(book_ + "/.varlo.lock");

    start("b");
    EXPECT_FALSE(marked("b")) << screen("b");
    ASSERT_NO_FATAL_FAILURE(date_a_game_and_save("b", "01/02/2026"));
    const std::string saved = read_whole(book_ + "/JOHN.seq");
    ASSERT_EQ(saved.substr(kSeedGames * 124, 10), "01/02/2026");

    key("a", "Escape");
    ASSERT_TRUE(shows("a", "Save this File")) << screen("a");
    key("a", "y");
    // Seen from the first copy, the new lock file replaced its own; the words are shortened
    // so that the row keeps the time.
    const std::string who = kHeld.substr(0, kHeld.find(" holds"));
    ASSERT_TRUE(shows("a", "JOHN.seq not saved: lock replaced; " + who + " since ")) << screen("a");
    key("a", "x");
    EXPECT_TRUE(shows("a", "01/01/2026")) << screen("a");
    EXPECT_TRUE(eventually([&] { return marked("a"); })) << screen("a");
    EXPECT_EQ(read_whole(book_ + "/JOHN.seq"), saved);
}

// A lock file replaced by a copy of itself is free, but it names its holder, which still runs
// on this machine: a copy started then is read-only all the same and says why.
TEST_F(SharedFolderEndToEnd, AReplacedLockFileStillKeepsASecondCopyOut) {
    start("a");
    const std::string lock = book_ + "/.varlo.lock";
    write_whole(book_ + "/lock.copy", read_whole(lock));
    fs::rename(book_ + "/lock.copy", lock);
    start("b");
    ASSERT_TRUE(shows("b", kReadOnly)) << screen("b");
    EXPECT_TRUE(shows("b", "; lock file replaced)")) << screen("b");
    EXPECT_TRUE(marked("b")) << screen("b");
    // The holder finds its lock file replaced at its next key and takes the folder again.
    key("a", "x");
    ASSERT_TRUE(shows("a", ".varlo.lock was replaced: this copy holds the folder again"))
        << screen("a");
    key("a", "x");
    rename_and_save("a", 3, "SUE");
    EXPECT_TRUE(eventually([&] { return names().substr(27, 3) == "SUE"; })) << screen("a");
}

// The holder's lock file removed while JOHN's sheet is open: the notice at the first key of a
// date waits for no key, so every key typed stays in the field and the date is stored as typed.
TEST_F(SharedFolderEndToEnd, TypingAcrossARemovedLockFileKeepsEveryKey) {
    start("a");
    key("a", "Enter");
    ASSERT_TRUE(shows("a", "Selection")) << screen("a");
    fs::remove(book_ + "/.varlo.lock");
    type("a", "1");
    ASSERT_TRUE(shows("a", ".varlo.lock was removed: this copy holds the folder again"))
        << screen("a");
    EXPECT_EQ(screen("a").find("press a key"), std::string::npos) << screen("a");
    type("a", "1/11/2024");
    key("a", "Enter");
    EXPECT_TRUE(eventually([&] { return screen("a").find("again") == std::string::npos; }))
        << screen("a");
    key("a", "Escape");
    ASSERT_TRUE(shows("a", "Save this File")) << screen("a");
    key("a", "y");
    ASSERT_TRUE(shows("a", "Player names:")) << screen("a");
    EXPECT_EQ(read_whole(book_ + "/JOHN.seq").substr(kSeedGames * 124, 12), "11/11/2024  ");
}

// A backup or sync tool touches a book, or copies the same bytes over it, while it is open:
// the bytes are what the copy read, so the save goes on. The dated line is no game yet, so
// the sheet opens on it again each time.
TEST_F(SharedFolderEndToEnd, ATouchOrTheSameBytesCopiedOverABookRefuseNoSave) {
    const std::string john = book_ + "/JOHN.seq";
    struct Case {
        const char* what;
        std::string command;
        const char* date;
    } cases[] = {
        {"touch", "touch -d '+1 hour' " + quote(john), "02/01/2026"},
        {"the same bytes copied over it",
         "cp " + quote(john) + " " + quote(john + ".x") + " && mv " + quote(john + ".x") + " " +
             quote(john),
         "02/02/2026"},
    };
    start("a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        key("a", "Enter");
        ASSERT_TRUE(shows("a", "Selection")) << screen("a");
        ASSERT_EQ(run_shell(c.command).status, 0);
        type("a", c.date);
        key("a", "Enter");
        key("a", "Escape");
        ASSERT_TRUE(shows("a", "Save this File")) << screen("a");
        key("a", "y");
        ASSERT_TRUE(shows("a", "Player names:")) << screen("a");
        EXPECT_EQ(read_whole(john).substr(kSeedGames * 124, 10), c.date);
    }
}

// Locks not honoured (a network file system, a second host): two copies hold the folder at
// once, and each changes the card of another course. A card's save writes only what changed,
// so the directory neither rewrites stays as the other read it, and both cards are saved.
TEST_F(SharedFolderEndToEnd, TwoHoldersWithoutLocksSaveTwoCoursesCards) {
    if (run_shell("unshare --uts true").status != 0) GTEST_SKIP() << "no second host here";
    const std::string no_locks = "env LD_PRELOAD=" + quote(VARLO_NO_LOCKS) + " ";
    start("a", no_locks);
    // The rest of start's command line, the program's name, becomes a comment.
    start("b", "unshare --uts sh -c " +
                   quote("hostname second-host && exec " + no_locks + quote(bin_)) + " #");
    EXPECT_FALSE(marked("b")) << screen("b");
    // a the card of the last game's course (COURSE 60, record 59), b of the one before.
    for (const auto& [copy, ups] : {std::pair{"a", 1}, std::pair{"b", 2}}) {
        key(copy, "Enter");
        ASSERT_TRUE(shows(copy, "Selection")) << screen(copy);
        for (int i = 0; i < ups; ++i) key(copy, "Up");
        key(copy, "M-s");
        ASSERT_TRUE(shows(copy, "Handi Cap")) << screen(copy);
        key(copy, "M-y");
        type(copy, "400");
        key(copy, "Enter");
        key(copy, "Escape");
    }
    for (const char* copy : {"a", "b"}) {
        key(copy, "Escape");
        ASSERT_TRUE(shows(copy, "Save this File")) << screen(copy);
        key(copy, "y");
        ASSERT_TRUE(shows(copy, "Selection")) << screen(copy);
        EXPECT_EQ(screen(copy).find("changed since"), std::string::npos) << screen(copy);
    }
    const std::string places = read_whole(book_ + "/places.rnd");
    for (int record : {59, 58}) {
        SCOPED_TRACE(record);
        const size_t hole_1 = size_t(record) * 489 + 33 + 2;
        EXPECT_EQ(places.substr(hole_1, 2), std::string("\x90\x01", 2));  // 400 yards
    }
}

// The lock file removed while a game is typed, and taken again by the save itself: the save
// goes on, and the notice that this copy holds the folder again shows at the next key's wait.
TEST_F(SharedFolderEndToEnd, ASavesReTakeOfTheFolderIsSaid) {
    start("a");
    ASSERT_NO_FATAL_FAILURE(date_a_game("a", "03/03/2026"));
    fs::remove(book_ + "/.varlo.lock");
    key("a", "Escape");
    ASSERT_TRUE(shows("a", "Save this File")) << screen("a");
    key("a", "y");
    ASSERT_TRUE(shows("a", ".varlo.lock was removed: this copy holds the folder again"))
        << screen("a");
    ASSERT_TRUE(shows("a", "Player names:")) << screen("a");
    EXPECT_EQ(read_whole(book_ + "/JOHN.seq").substr(kSeedGames * 124, 10), "03/03/2026");
}

// The longest user and host names a system allows, in the lock file of a holder on another
// host: every row-25 refusal fits the row and keeps the holder's time.
TEST_F(SharedFolderEndToEnd, RefusalsWithTheLongestNamesFitRow25WithTheirTime) {
    const time_t now = time(nullptr);
    const std::string line =
        std::string(32, 'u') + " " + std::string(64, 'h') + " 4242 " + std::to_string(now) + "\n";
    tm local;
    localtime_r(&now, &local);
    char since[8];
    snprintf(since, sizeof since, "%02d:%02d", local.tm_hour, local.tm_min);
    const std::string lock = book_ + "/.varlo.lock";
    struct Case {
        const char* what;
        bool typing;  // a holder typing a game when its lock file is replaced
        const char* said;
    } cases[] = {
        {"read-only at the start", false, "Read-only: "},
        {"a save after the lock file was replaced", true, "JOHN.seq not saved: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(lock);
        if (c.typing) {
            start("a");
            ASSERT_NO_FATAL_FAILURE(date_a_game("a", "04/04/2026"));
            fs::remove(lock);
        }
        write_whole(lock, line);
        pid_t holder = hold_lock_byte(lock, 0, F_WRLCK);
        ASSERT_GT(holder, 0);
        if (c.typing) {
            key("a", "Escape");
            ASSERT_TRUE(shows("a", "Save this File")) << screen("a");
            key("a", "y");
        } else {
            start("a");
        }
        ASSERT_TRUE(shows("a", c.said)) << screen("a");
        const std::string shown = screen("a");
        const std::string row = shown.substr(shown.rfind(c.said));
        const std::string row_25 = row.substr(0, row.find('\n'));
        EXPECT_LE(row_25.size() + 2, 79u) << row_25;
        EXPECT_NE(row_25.find(std::string("since ") + since), std::string::npos) << row_25;
        EXPECT_NE(row_25.find("~"), std::string::npos) << row_25;
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
        server_.tmux("kill-session -t a");
    }
}
