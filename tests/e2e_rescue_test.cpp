// The real program in a terminal (tmux) that goes away while a game is typed: the game is
// kept beside the book as JOHN.seq.save, the book itself stays as it was, and the next start
// says so on row 25. A clean end (Alt-X) leaves no rescue file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/other_copy.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/seed_book.h"
#include "tests/support/shell.h"
#include "tests/support/tmux_server.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kLine = 124;    // bytes of a game line; the seeded book's first free one is 60
constexpr size_t kWeather = 13;  // offset of the weather in a game line

class RescueEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string why = end_to_end_missing(); !why.empty()) GTEST_SKIP() << why;
        bin_ = program_under_test();
        ASSERT_TRUE(server_.open("varlo-rescue"));
    }
    void TearDown() override { server_.close(); }

    // A fresh folder with the seeded book.
    void seed(const std::string& name) {
        book_ = server_.dir() + "/" + name;
        fs::create_directories(book_);
        ASSERT_TRUE(seed_book(book_));
        seeded_ = read_whole(book_ + "/JOHN.seq");
    }
    // A copy started in the folder, at the title; the program is the pane's own process.
    void start(const std::string& copy) {
        ASSERT_TRUE(
            server_.new_session(copy, book_, "LANG=C.UTF-8 LC_ALL=C.UTF-8 exec " + quote(bin_)));
        ASSERT_TRUE(server_.shows(copy, "Press any key", 5000)) << server_.screen(copy);
        pid_ = server_.program(copy);
    }
    // One key as tmux names it (or "-l text"), then a pause longer than the Esc timeout.
    void key(const std::string& copy, const std::string& keys) {
        server_.send_keys(copy, keys);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    // From the title, opens JOHN's sheet on his first free line.
    void open_johns_sheet(const std::string& copy) {
        key(copy, "Space");
        ASSERT_TRUE(server_.shows(copy, "Player names:", 5000)) << server_.screen(copy);
        key(copy, "Enter");
        ASSERT_TRUE(server_.shows(copy, "Selection", 5000)) << server_.screen(copy);
    }
    // Opens JOHN's sheet and types a date and the weather on his first free line.
    void type_a_game(const std::string& copy) {
        ASSERT_NO_FATAL_FAILURE(open_johns_sheet(copy));
        key(copy, "-l 12/05/1993");
        key(copy, "Enter");
        key(copy, "-l Sunny");
        key(copy, "Enter");
        ASSERT_TRUE(server_.shows(copy, "Sunny", 5000)) << server_.screen(copy);
    }
    // True once the program has ended, within limit_ms.
    bool ended(int limit_ms = kProgramEndMs) const { return process_ended(pid_, limit_ms); }
    std::vector<std::string> left_beside() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(book_)) {
            std::string name = entry.path().filename().string();
            if (name.find(".save") != std::string::npos || name.find(".tmp") != std::string::npos)
                found.push_back(name);
        }
        return found;
    }

    TmuxServer server_;
    std::string bin_, book_, seeded_;
    pid_t pid_ = 0;
};

}  // namespace

TEST_F(RescueEndToEnd, AHangUpKeepsTheTypedGameBesideTheBookAndTheNextStartSaysSo) {
    // A shell passes its own hang-up on to its jobs, and a session's end follows SIGTERM with
    // SIGHUP: the second signal, right after the first, must not cut the rescue short.
    struct Way {
        const char* what;
        int signal;  // 0: the tmux pane is killed, which hangs its terminal up
        int then;    // a second signal at once, or 0
    } ways[] = {{"hup", SIGHUP, 0},
                {"term", SIGTERM, 0},
                {"pane", 0, 0},
                {"hup-hup", SIGHUP, SIGHUP},
                {"term-hup", SIGTERM, SIGHUP}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        seed(way.what);
        start("typing");
        type_a_game("typing");
        if (way.signal != 0)
            ASSERT_EQ(kill(pid_, way.signal), 0);
        else
            server_.tmux("kill-pane -t typing");
        if (way.then != 0) kill(pid_, way.then);
        ASSERT_TRUE(ended());

        EXPECT_EQ(left_beside(), std::vector<std::string>{"JOHN.seq.save"});
        EXPECT_EQ(read_whole(book_ + "/JOHN.seq"), seeded_);
        std::string rescued = read_whole(book_ + "/JOHN.seq.save");
        ASSERT_EQ(rescued.size(), seeded_.size());
        EXPECT_EQ(rescued.substr(60 * kLine, 10), "12/05/1993");
        EXPECT_EQ(rescued.substr(60 * kLine + kWeather, 5), "Sunny");
        EXPECT_EQ(rescued.substr(0, 60 * kLine), seeded_.substr(0, 60 * kLine));

        start("next");
        key("next", "Space");
        // tmux shows a row without its trailing blanks.
        EXPECT_TRUE(server_.shows(
            "next", " Rescued after a hang-up: JOHN.seq.save - see the manual - press a key", 5000))
            << server_.screen("next");
        server_.tmux("kill-session -t next");
        ASSERT_TRUE(ended());
    }
}

// A reader of the folder (anyone who may read the lock file may hold its write byte shared)
// holds up no rescue: the rescue file is written at once and the program is gone within a
// second of the signal, as a `kill -TERM; sleep 10; kill -KILL` needs.
TEST_F(RescueEndToEnd, AReaderHoldingTheFolderHoldsUpNoRescue) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig == SIGTERM ? "term" : "hup");
        seed(sig == SIGTERM ? "reader-term" : "reader-hup");
        start("typing");
        type_a_game("typing");
        pid_t reader = hold_lock_byte(book_ + "/.varlo.lock", 1, F_RDLCK);
        ASSERT_GT(reader, 0);
        ASSERT_EQ(kill(pid_, sig), 0);
        bool gone = ended(1000);
        kill(reader, SIGKILL);
        waitpid(reader, nullptr, 0);
        EXPECT_TRUE(gone) << "still running a second after the signal";
        ASSERT_TRUE(ended());
        EXPECT_EQ(left_beside(), std::vector<std::string>{"JOHN.seq.save"});
        EXPECT_EQ(read_whole(book_ + "/JOHN.seq.save").substr(60 * kLine, 10), "12/05/1993");
        EXPECT_EQ(read_whole(book_ + "/JOHN.seq"), seeded_);
    }
}

// Also: the start removes what a save killed before its rename left (its process is gone),
// and keeps another machine's temporary.
TEST_F(RescueEndToEnd, AStartClearsAKilledSavesTemporaryAndAltXLeavesNoRescueFile) {
    seed("clean");
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    const std::string gone = "." + std::to_string(child) + ".0.tmp";
    const std::string elsewhere = ".JOHN.seq.0badcafe" + gone;
    for (const std::string& name : {".JOHN.seq" + gone, elsewhere})
        std::ofstream(book_ + "/" + name) << "x";
    start("typing");
    type_a_game("typing");
    key("typing", "Escape");
    ASSERT_TRUE(server_.shows("typing", "Save", 5000)) << server_.screen("typing");
    key("typing", "y");
    ASSERT_TRUE(server_.shows("typing", "Player names:", 5000)) << server_.screen("typing");
    key("typing", "M-x");
    ASSERT_TRUE(ended());
    EXPECT_EQ(left_beside(), std::vector<std::string>{elsewhere});
    EXPECT_EQ(read_whole(book_ + "/JOHN.seq").substr(60 * kLine, 10), "12/05/1993");
}

// A holder that lost the folder while a game was typed (its lock file removed and a second
// copy holding the folder now, or the lock file replaced by a link) is refused its save, and
// keeps the game on its screen; hung up or told to end then, it still writes the rescue.
TEST_F(RescueEndToEnd, ACopyThatLostTheFolderStillRescuesItsTypedGame) {
    struct Case {
        const char* what;
        bool link;  // the lock file replaced by a link, else removed and taken by a second copy
        int signal;
    } cases[] = {
        {"removed, hup", false, SIGHUP},
        {"removed, term", false, SIGTERM},
        {"a link, term", true, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seed(std::string("lost-") + (c.link ? "link-" : "") + std::to_string(c.signal));
        start("typing");
        const pid_t typing = pid_;
        type_a_game("typing");
        const std::string lock = book_ + "/.varlo.lock";
        fs::remove(lock);
        if (c.link) {
            fs::create_symlink(server_.dir() + "/elsewhere", lock);
        } else {
            start("second");
            key("second", "Space");
            ASSERT_TRUE(server_.shows("second", "Player names:", 5000)) << server_.screen("second");
        }
        key("typing", "Escape");
        ASSERT_TRUE(server_.shows("typing", "Save this File", 5000)) << server_.screen("typing");
        key("typing", "y");
        ASSERT_TRUE(server_.shows("typing", "JOHN.seq not saved", 5000))
            << server_.screen("typing");
        pid_ = typing;
        ASSERT_EQ(kill(pid_, c.signal), 0);
        ASSERT_TRUE(ended());
        EXPECT_EQ(left_beside(), std::vector<std::string>{"JOHN.seq.save"});
        EXPECT_EQ(read_whole(book_ + "/JOHN.seq"), seeded_);
        const std::string rescued = read_whole(book_ + "/JOHN.seq.save");
        EXPECT_EQ(rescued.substr(60 * kLine, 10), "12/05/1993");
        EXPECT_EQ(rescued.substr(60 * kLine + kWeather, 5), "Sunny");
        // tmux may close the ended pane's session late: gone now, so the next case may
        // start one of the same name.
        server_.tmux("kill-session -t typing");
        if (!c.link) server_.tmux("kill-session -t second");
    }
}

// A hang-up in the middle of a field: the date being typed, with no Enter yet, is in the
// rescue as typed; the screen is not touched.
TEST_F(RescueEndToEnd, AHangUpInTheMiddleOfAFieldRescuesItAsTyped) {
    seed("half-typed");
    start("typing");
    ASSERT_NO_FATAL_FAILURE(open_johns_sheet("typing"));
    key("typing", "-l 1/11/20");
    ASSERT_TRUE(server_.shows("typing", "1/11/20", 5000)) << server_.screen("typing");
    ASSERT_EQ(kill(pid_, SIGHUP), 0);
    ASSERT_TRUE(ended());
    EXPECT_EQ(left_beside(), std::vector<std::string>{"JOHN.seq.save"});
    const std::string rescued = read_whole(book_ + "/JOHN.seq.save");
    EXPECT_EQ(rescued.substr(60 * kLine, 12), "1/11/20     ");
    EXPECT_EQ(rescued.substr(0, 60 * kLine), seeded_.substr(0, 60 * kLine));
    EXPECT_EQ(read_whole(book_ + "/JOHN.seq"), seeded_);
}

// A copy holds JOHN's sheet with a game typed; its lock file is removed and varlo-import adds
// a game to the book; the copy's save is refused, and a hang-up rescues its game from its
// older read. The next start says the rescue lacks what was saved after, and the manual's
// way (the rescue's games exported from a folder of its own, then imported into the book)
// keeps both games.
TEST_F(RescueEndToEnd, ARescueFromAnOlderReadIsToldAndTheManualsWayKeepsBoth) {
    seed("older");
    const fs::path tools = fs::path(bin_).parent_path();
    const std::string import = (tools / "varlo-import").string();
    const std::string exporter = (tools / "varlo-export").string();
    start("typing");
    ASSERT_NO_FATAL_FAILURE(open_johns_sheet("typing"));
    // Date, weather, place, par, rating; the holes played come as 18; the strokes.
    for (const char* field : {"12/05/2026", "Sunny", "COURSE 1", "72", "70.5", "", "85"}) {
        if (*field) key("typing", "-l " + quote(field));
        key("typing", "Enter");
    }
    fs::remove(book_ + "/.varlo.lock");
    write_whole(server_.dir() + "/club.csv",
                "Player,Date,Course,Par,Rating,Holes,Strokes\r\n"
                "JOHN,12/01/2026,COURSE 1,72,70.5,18,90\r\n");
    ASSERT_EQ(run_shell(quote(import) + " --data " + quote(book_) + " " +
                        quote(server_.dir() + "/club.csv"))
                  .status,
              0);
    key("typing", "Escape");
    ASSERT_TRUE(server_.shows("typing", "Save this File", 5000)) << server_.screen("typing");
    key("typing", "y");
    ASSERT_TRUE(server_.shows("typing", "JOHN.seq changed since it was read", 5000))
        << server_.screen("typing");
    ASSERT_EQ(kill(pid_, SIGHUP), 0);
    ASSERT_TRUE(ended());
    ASSERT_EQ(left_beside(), std::vector<std::string>{"JOHN.seq.save"});

    start("next");
    key("next", "Space");
    ASSERT_TRUE(server_.shows("next", "Rescued after a hang-up: JOHN.seq.save", 5000))
        << server_.screen("next");
    key("next", "x");
    ASSERT_TRUE(server_.shows(
        "next", "JOHN.seq.save was made from an older JOHN.seq: it lacks what was saved after",
        5000))
        << server_.screen("next");
    key("next", "x");
    key("next", "M-x");
    ASSERT_TRUE(ended());

    // The manual's way, as its RECOVERY section gives it.
    const std::string rescue = server_.dir() + "/rescue";
    const std::string way = "cd " + quote(book_) + " && mkdir " + quote(rescue) +
                            " && cp pl_names.seq co_names.seq places.rnd " + quote(rescue) +
                            " && cp JOHN.seq.save " + quote(rescue + "/JOHN.seq") + " && " +
                            quote(exporter) + " --data " + quote(rescue) + " " +
                            quote(rescue + "/csv") + " && " + quote(import) + " " +
                            quote(rescue + "/csv/JOHN-games.csv") + " && rm JOHN.seq.save";
    ShellRun ran = run_shell(way);
    ASSERT_EQ(ran.status, 0) << ran.out;
    const std::string book = read_whole(book_ + "/JOHN.seq");
    EXPECT_EQ(book.substr(0, 60 * kLine), seeded_.substr(0, 60 * kLine));
    EXPECT_EQ(book.substr(60 * kLine, 10), "12/01/2026");
    EXPECT_EQ(book.substr(61 * kLine, 10), "12/05/2026");
    EXPECT_EQ(book.substr(61 * kLine + kWeather, 5), "Sunny");
    EXPECT_EQ(book.substr(62 * kLine, 10), std::string(10, ' '));
    EXPECT_TRUE(left_beside().empty());
}
