// varlo-export --watch with the real programs: the board written at start, written again
// after the real varlo (in tmux) saves a game, asleep while nothing changes, an export that
// fails tried again at the next change, a data folder that goes away told and waited for,
// and SIGTERM ending it at once with status 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/scripted_terminal.h"
#include "tests/support/seed_book.h"
#include "tests/support/shell.h"
#include "tests/support/tmux_server.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

class WatchEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string why = end_to_end_missing(); !why.empty()) GTEST_SKIP() << why;
        bin_ = program_under_test();
        exporter_ = (fs::path(bin_).parent_path() / "varlo-export").string();
        ASSERT_TRUE(server_.open("varlo-watch"));
        book_ = server_.dir() + "/book";
        board_ = server_.dir() + "/board";
        log_ = server_.dir() + "/watch.log";
        fs::create_directories(book_);
        ASSERT_TRUE(seed_book(book_));
    }
    void TearDown() override {
        if (watcher_ > 0) {
            kill(watcher_, SIGKILL);
            waitpid(watcher_, nullptr, 0);
        }
        server_.close();
    }
    // Starts the watch, its standard error into the log.
    void start_watch() {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        std::string args[] = {exporter_, "--watch", "--html", "--data", book_, board_};
        char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                        args[4].data(), args[5].data(), nullptr};
        ASSERT_EQ(posix_spawn(&watcher_, exporter_.c_str(), &files, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&files);
    }
    std::string log() const { return read_whole(log_); }
    // Looks every 50 ms for up to ms.
    template <typename Test>
    bool within(int ms, Test test) {
        for (int i = 0; i < ms / 50 && !test(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return test();
    }
    bool logged(const std::string& text, int ms = 8000) {
        return within(ms, [&] { return log().find(text) != std::string::npos; });
    }
    void key(const std::string& name) {
        server_.send_keys("v", name);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }

    TmuxServer server_;
    std::string bin_, exporter_, book_, board_, log_;
    pid_t watcher_ = -1;
};

TEST_F(WatchEndToEnd, TheBoardFollowsEverySaveUntilSigterm) {
    start_watch();
    ASSERT_TRUE(logged("started, export written")) << log();
    ASSERT_TRUE(fs::exists(board_ + "/JOHN.html"));
    EXPECT_EQ(read_whole(board_ + "/JOHN.html").find("Windy"), std::string::npos);

    // The real program saves a game: the weather of JOHN's last game.
    ASSERT_TRUE(server_.new_session("v", book_, "LANG=C.UTF-8 LC_ALL=C.UTF-8 exec " + quote(bin_)));
    ASSERT_TRUE(server_.shows("v", "Press any key", 5000)) << server_.screen("v");
    key("Space");
    ASSERT_TRUE(server_.shows("v", "Player names:", 5000)) << server_.screen("v");
    key("Enter");
    ASSERT_TRUE(server_.shows("v", "Selection", 5000)) << server_.screen("v");
    key("Up");
    key("Enter");
    server_.send_keys("v", "-l Windy");
    key("Enter");
    key("Escape");
    ASSERT_TRUE(server_.shows("v", "Save this File", 5000)) << server_.screen("v");
    key("y");
    ASSERT_TRUE(logged("JOHN.seq changed, export written")) << log();
    EXPECT_NE(read_whole(board_ + "/JOHN.html").find("Windy"), std::string::npos);
    key("M-x");

    // Asleep while nothing changes: not a tick of CPU time in two seconds (one allowed for
    // the clock's edge).
    long before = cpu_ticks(watcher_);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    long after = cpu_ticks(watcher_);
    ASSERT_GE(before, 0);
    EXPECT_LE(after - before, 1);

    // An export that fails (the course records made a folder) is told and tried again at the
    // next change, which brings them back.
    fs::rename(book_ + "/places.rnd", server_.dir() + "/places.rnd");
    fs::create_directory(book_ + "/places.rnd");
    ASSERT_TRUE(
        logged("places.rnd changed, export not written whole (1 problem); tried again "
               "at the next change"))
        << log();
    fs::remove(book_ + "/places.rnd");
    fs::rename(server_.dir() + "/places.rnd", book_ + "/places.rnd");
    ASSERT_TRUE(within(8000, [&] {
        std::string text = log();
        return text.rfind("places.rnd changed, export written") != std::string::npos;
    })) << log();

    // The data folder goes away and comes back.
    fs::rename(book_, book_ + ".away");
    ASSERT_TRUE(logged("'" + book_ + "': data folder gone; waiting for it")) << log();
    fs::rename(book_ + ".away", book_);
    ASSERT_TRUE(logged("data folder back, export written")) << log();

    // SIGTERM ends it at once, cleanly.
    ASSERT_EQ(kill(watcher_, SIGTERM), 0);
    int status = -1;
    bool reaped = false;
    bool ended = within(2000, [&] {
        reaped = reaped || waitpid(watcher_, &status, WNOHANG) == watcher_;
        return reaped;
    });
    ASSERT_TRUE(ended) << log();
    watcher_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(logged("watch ended", 0)) << log();
    for (const auto& entry : fs::directory_iterator(board_))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
}

}  // namespace
