// varlo-export --watch with the real programs: the board written at start, written again
// after the real varlo (in tmux) saves a game, asleep while nothing changes, an export that
// fails tried again, a data folder that goes away (file by file, at once, for a moment) told,
// waited for and caught up with, and SIGTERM or a kill at any moment of an export leaving a
// board the next watch owns.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "storage/folder_lock.h"
#include "tests/support/bench_book.h"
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
    // Starts the watch (on the book, into the board, or with the arguments given; or the
    // command args when program is given), its standard error into the log.
    void start_watch(std::vector<std::string> args = {}, std::string program = "") {
        if (args.empty()) args = {"--watch", "--html", "--data", book_, board_};
        if (program.empty()) args.insert(args.begin(), program = exporter_);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawnp(&watcher_, program.c_str(), &files, nullptr, argv.data(), environ),
                  0);
        posix_spawn_file_actions_destroy(&files);
    }
    // Sends sig to the watch and waits up to 2 s for its end: its exit status, -1 when it did
    // not end by itself.
    int end_watch(int sig) {
        kill(watcher_, sig);
        int status = -1;
        bool reaped = false;
        within(2000, [&] {
            reaped = reaped || waitpid(watcher_, &status, WNOHANG) == watcher_;
            return reaped;
        });
        if (!reaped) return -1;
        watcher_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // A save as the program makes it: the whole score file renamed in, here with the games
    // of from (a score file of the same book).
    void save(const std::string& name, const std::string& from) {
        fs::copy_file(book_ + "/" + from, book_ + "/." + name + ".tmp",
                      fs::copy_options::overwrite_existing);
        fs::rename(book_ + "/." + name + ".tmp", book_ + "/" + name);
    }
    // The players' pages on the board.
    int player_pages() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(board_)) {
            std::string name = e.path().filename().string();
            n += name.ends_with(".html") && name != "index.html" && name != "courses.html";
        }
        return n;
    }
    // Times a line holding text was logged.
    int count(const std::string& text) const {
        std::string all = log();
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }
    // The book of three players with games: MARY and PETE get JOHN's.
    void three_players() {
        fs::copy_file(book_ + "/JOHN.seq", book_ + "/MARY.seq");
        fs::copy_file(book_ + "/JOHN.seq", book_ + "/PETE.seq");
    }
    // The processes whose parent is the watch.
    std::vector<pid_t> children() const {
        std::vector<pid_t> found;
        for (const auto& e : fs::directory_iterator("/proc")) {
            std::string name = e.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::string stat = read_whole(e.path().string() + "/stat");
            size_t close = stat.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream fields(stat.substr(close + 2));
            std::string state;
            pid_t parent = 0;
            fields >> state >> parent;
            if (parent == watcher_) found.push_back(std::stoi(name));
        }
        return found;
    }
    // The times the watch was put to sleep and woken since it started, from the kernel.
    long wakeups() const {
        std::ifstream status("/proc/" + std::to_string(watcher_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
        return -1;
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
    EXPECT_EQ(end_watch(SIGTERM), 0) << log();
    EXPECT_TRUE(logged("watch ended", 0)) << log();
    for (const auto& entry : fs::directory_iterator(board_))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
}

// Removed file by file, then at once, then restored from a copy: the board never shows fewer
// players, the going is said once, and the restored folder is watched and caught up with.
// Then the roster alone goes for a moment: the board stays as it is.
TEST_F(WatchEndToEnd, ABookRemovedAndRestoredNeverShrinksTheBoard) {
    three_players();
    fs::copy(book_, server_.dir() + "/copy");
    start_watch();
    ASSERT_TRUE(logged("started, export written")) << log();
    ASSERT_EQ(player_pages(), 3);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(book_))
        if (e.is_regular_file()) files.push_back(e.path());
    for (const fs::path& file : files) {
        fs::remove(file);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));  // each its own export
        EXPECT_EQ(player_pages(), 3) << file;
    }
    fs::remove_all(book_);
    ASSERT_TRUE(logged("data folder gone; waiting for it")) << log();
    fs::copy(server_.dir() + "/copy", book_);
    ASSERT_TRUE(logged("data folder back, export written")) << log();
    EXPECT_EQ(count("data folder gone"), 1) << log();
    EXPECT_EQ(player_pages(), 3);
    EXPECT_NE(log().find("the book is not whole, the export is kept as it is"), std::string::npos);

    std::string before = read_whole(board_ + "/index.html");
    fs::rename(book_ + "/pl_names.seq", server_.dir() + "/pl_names.seq");
    ASSERT_TRUE(logged("score files but no pl_names.seq")) << log();
    EXPECT_EQ(read_whole(board_ + "/index.html"), before);
    EXPECT_EQ(player_pages(), 3);
    fs::rename(server_.dir() + "/pl_names.seq", book_ + "/pl_names.seq");
    ASSERT_TRUE(logged("pl_names.seq changed, export written")) << log();
    EXPECT_EQ(player_pages(), 3);
    EXPECT_EQ(end_watch(SIGTERM), 0) << log();
}

// A data folder that is a mounted file system: unmounted, the board stays (the empty folder
// under it holds no book); mounted again with the book, it is caught up with. The watch runs
// in a mount namespace of its own, so no other watch sees these mounts; only where the tests
// may make one (as root where unshare is allowed).
TEST_F(WatchEndToEnd, AFolderUnmountedAndMountedAgainIsCaughtUpWith) {
    const std::string copy = server_.dir() + "/copy";
    fs::rename(book_, copy);
    fs::create_directory(book_);
    const std::string mount = "mount -t tmpfs varlo-test " + quote(book_) + " && cp " +
                              quote(copy) + "/* " + quote(book_);
    if (geteuid() != 0 || !has_tool("unshare") || !has_tool("nsenter") ||
        run_shell("unshare -m --propagation private sh -c " + quote(mount)).status != 0)
        GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace of its own";
    start_watch({"unshare", "-m", "--propagation", "private", "sh", "-c",
                 mount + " && exec " + quote(exporter_) + " --watch --html --data " + quote(book_) +
                     " " + quote(board_)},
                "unshare");
    ASSERT_TRUE(logged("started, export written")) << log();
    const std::string in_its_namespace = "nsenter -t " + std::to_string(watcher_) + " -m ";
    std::string board = read_whole(board_ + "/index.html");
    ASSERT_EQ(run_shell(in_its_namespace + "umount " + quote(book_)).status, 0);
    ASSERT_TRUE(logged("data folder gone; waiting for it")) << log();
    ASSERT_TRUE(logged("no VARLO book in")) << log();
    EXPECT_EQ(read_whole(board_ + "/index.html"), board);
    ASSERT_EQ(run_shell(in_its_namespace + "sh -c " + quote(mount)).status, 0);
    ASSERT_TRUE(logged("data folder back, export written")) << log();
    EXPECT_EQ(end_watch(SIGTERM), 0);
}

// SIGTERM at several moments of an export (charts drawn by the helper, pages placed) ends the
// watch with status 0 and no temporary left; a kill -9 at any moment leaves files the next
// watch owns. Each next watch brings every file up to date without --force.
TEST_F(WatchEndToEnd, AnExportEndedAtAnyMomentLeavesABoardTheNextWatchOwns) {
    three_players();
    const std::vector<std::string> args = {"--watch", "--html", "--charts", "--data", book_, board_};
    struct Ending {
        int sig;
        int after_save_ms;  // from the save to the signal
    };
    const Ending endings[] = {{SIGTERM, 0},  {SIGTERM, 20}, {SIGTERM, 40}, {SIGTERM, 80},
                              {SIGTERM, 150}, {SIGINT, 30},  {SIGKILL, 10}, {SIGKILL, 30},
                              {SIGKILL, 50},  {SIGKILL, 70}, {SIGKILL, 90}, {SIGKILL, 120}};
    for (const Ending& e : endings) {
        SCOPED_TRACE(std::to_string(e.sig) + " after " + std::to_string(e.after_save_ms) + " ms");
        start_watch(args);
        ASSERT_TRUE(logged("started, export written")) << log();
        EXPECT_EQ(count("already there"), 0) << log();
        save("JOHN.seq", e.sig == SIGKILL ? "PETE.seq" : "MARY.seq");
        std::this_thread::sleep_for(std::chrono::milliseconds(e.after_save_ms));
        std::vector<pid_t> helpers = children();  // the chart helper, while it draws
        int status = end_watch(e.sig);
        // The chart helper ends with the watch, after a kill -9 too (its parent's death
        // ends it). An orphan's end may wait for its reaper, so a zombie counts as ended.
        for (pid_t helper : helpers) EXPECT_TRUE(process_ended(helper)) << helper;
        if (e.sig != SIGKILL) {
            EXPECT_EQ(status, 0) << log();
            EXPECT_EQ(count("watch ended"), 1) << log();
            for (const auto& f : fs::directory_iterator(board_))
                EXPECT_FALSE(f.path().filename().string().ends_with(".tmp")) << f.path();
        }
    }
    start_watch(args);
    ASSERT_TRUE(logged("started, export written")) << log();
    EXPECT_EQ(count("already there"), 0) << log();
    EXPECT_EQ(end_watch(SIGTERM), 0);
}

// An export that cannot be written (a folder where the board's page goes) is tried again after
// a second, then two, with no save, and written once the way is clear; idle, the watch is
// never woken.
TEST_F(WatchEndToEnd, AFailedExportIsTriedAgainWithoutASaveAndIdleIsAsleep) {
    start_watch();
    ASSERT_TRUE(logged("started, export written")) << log();
    // The export's last steps (the helper reaped, the lock's events read) may still wake it
    // on a loaded machine: idle begins once a second passes without a wake-up.
    long before = wakeups();
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long now = wakeups();
        if (now == before) break;
        before = now;
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(wakeups() - before, 0);
    EXPECT_GE(before, 0);

    fs::remove(board_ + "/courses.html");
    fs::create_directory(board_ + "/courses.html");
    save("JOHN.seq", "JOHN.seq");
    ASSERT_TRUE(logged("JOHN.seq changed, export not written whole (1 problem); tried again in 1 s"))
        << log();
    ASSERT_TRUE(logged("tried again, export not written whole (1 problem); tried again in 2 s"))
        << log();
    fs::remove(board_ + "/courses.html");
    ASSERT_TRUE(logged("tried again, export written")) << log();
    EXPECT_TRUE(fs::is_regular_file(board_ + "/courses.html"));
    EXPECT_EQ(end_watch(SIGTERM), 0);
}

// One import of many players (a burst of renames under the folder's write lock) is one
// export.
TEST_F(WatchEndToEnd, AnImportOfManyPlayersIsOneExport) {
    const std::string importer = (fs::path(bin_).parent_path() / "varlo-import").string();
    std::vector<std::string> csvs = write_csv_book(server_.dir());
    fs::path data = server_.dir() + "/burst";
    fs::create_directory(data);
    ASSERT_GE(timed_run({importer, "--data", data.string(), csvs[0], csvs[1]}), 0);
    start_watch({"--watch", "--html", "--data", data.string(), board_});
    ASSERT_TRUE(logged("started, export written")) << log();
    std::vector<std::string> rest = {importer, "--data", data.string()};
    rest.insert(rest.end(), csvs.begin() + 2, csvs.end());
    ASSERT_GE(timed_run(rest), 0);
    ASSERT_TRUE(logged("changed, export written")) << log();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(count("export written"), 2) << log();
    EXPECT_EQ(player_pages(), kCsvBookPlayers);
    EXPECT_EQ(end_watch(SIGTERM), 0);
}

// A save of several files spread over a second under the folder's write lock (as a slow disk
// makes an import): the export waits for the lock, reads them all, and is the only one.
TEST_F(WatchEndToEnd, ASlowSaveOfManyFilesUnderTheLockIsOneExport) {
    three_players();
    pid_t saver = fork();
    if (saver == 0) {
        // The other copy: it holds the folder and saves three books 300 ms apart in one go.
        if (chdir(book_.c_str()) != 0 || claim_folder() != FolderAccess::kHolder) _exit(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        {
            FolderWrite writing;
            for (const char* name : {"JOHN.seq", "MARY.seq", "PETE.seq"}) {
                save(name, "JOHN.seq");
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        _exit(0);
    }
    start_watch();
    ASSERT_TRUE(logged("started, export written")) << log();
    ASSERT_TRUE(logged("changed, export written")) << log();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(count("export written"), 2) << log();
    int status = -1;
    waitpid(saver, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(end_watch(SIGTERM), 0);
}

// A watch that cannot start says why and ends with a status a service manager does not start
// again: 3 for the folder, 2 for the command line.
TEST_F(WatchEndToEnd, AWatchThatCannotStartSaysWhyWithItsOwnStatus) {
    fs::create_directory(server_.dir() + "/empty");
    struct Start {
        std::vector<std::string> args;
        int status;
        const char* said;
    };
    const Start starts[] = {
        {{"--watch", "--data", server_.dir() + "/none"}, 3, "cannot use the data folder"},
        {{"--watch", "--data", server_.dir() + "/empty"}, 3, "no VARLO book in"},
        {{"--watch", "--frobnicate"}, 2, "unknown option --frobnicate"},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.args.back());
        start_watch(s.args);
        EXPECT_EQ(end_watch(0), s.status) << log();  // ends by itself
        EXPECT_NE(log().find(s.said), std::string::npos) << log();
    }
}

}  // namespace
