// The real varlo-import killed with SIGKILL at any moment of its run: the next import
// finishes what its journal names and removes the other temporaries it left, so the folder
// holds the old book or the new one, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/bench_book.h"
#include "tests/support/data_files.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/shell.h"

namespace {

namespace fs = std::filesystem;

int temporaries(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += e.path().filename().string().ends_with(".tmp");
    return n;
}

// The real varlo-import on a book of CSV files in a scratch folder, into its data folder.
struct ImportRun {
    std::string program;
    fs::path scratch, data;
    std::vector<std::string> args;             // the whole import
    std::vector<std::string> look;             // an import of no games: only the start's look
    std::map<std::string, std::string> whole;  // the book a whole run makes

    bool set_up() {
        program = (fs::path(program_under_test()).parent_path() / "varlo-import").string();
        scratch = make_scratch_dir(false);
        data = scratch / "data";
        std::vector<std::string> csv = write_csv_book(scratch.string());
        args = {program, "--data", data.string()};
        args.insert(args.end(), csv.begin(), csv.end());
        write_whole((scratch / "none.csv").string(), "Player,Date,Course,Strokes\r\n");
        look = {program, "--data", data.string(), (scratch / "none.csv").string()};
        fs::create_directory(data);
        if (run_to_end(args) != 0) return false;
        whole = book();
        return true;
    }
    // The data folder's files but the lock (and the temporaries, unless asked for).
    std::map<std::string, std::string> book(bool temporaries = false) const {
        std::map<std::string, std::string> files = directory_files(data.string());
        files.erase(".varlo.lock");
        for (auto it = files.begin(); it != files.end();)
            it = !temporaries && it->first.ends_with(".tmp") ? files.erase(it) : std::next(it);
        return files;
    }
    // The wait status of a run to its end.
    static int run_to_end(const std::vector<std::string>& run_args) {
        pid_t pid = start_program(run_args, true);
        int status = -1;
        if (pid > 0) waitpid(pid, &status, 0);
        return status;
    }
};

TEST(ImportEndToEnd, TheNextImportRemovesWhatAKilledOneLeft) {
    if (std::string why = end_to_end_missing(false); !why.empty()) GTEST_SKIP() << why;
    ImportRun r;
    ASSERT_TRUE(r.set_up());
    srand(24);
    int left = 0, finished = 0;
    for (int run = 0; run < 40; ++run) {
        // A fresh folder each time, but for what killed runs left behind.
        for (const auto& e : fs::directory_iterator(r.data))
            if (!e.path().filename().string().ends_with(".tmp")) fs::remove(e.path());
        pid_t pid = start_program(r.args, true);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(rand() % 60000));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        left = temporaries(r.data);
        finished += fs::exists(r.data / ".varlo.journal");
        // The next start finishes or leaves: nothing of the book, or all of it.
        ASSERT_EQ(ImportRun::run_to_end(r.look), 0);
        std::map<std::string, std::string> now = r.book();
        EXPECT_TRUE(now.empty() || now == r.whole) << run << ": " << now.size() << " files";
    }
    RecordProperty("journals_finished", finished);
    RecordProperty("temporaries_left_before_the_last_run", left);
    ASSERT_EQ(ImportRun::run_to_end(r.args), 0);
    EXPECT_EQ(temporaries(r.data), 0);
    fs::remove_all(r.scratch);
}

// strace kills the real varlo-import at its N-th rename, for every N: the journal's own, each
// book's, the last; the next run leaves the old book or the new one, whole, and no journal.
TEST(ImportEndToEnd, AKillAtEachRenameIsFinishedByTheNextRun) {
    if (std::string why = end_to_end_missing(false); !why.empty()) GTEST_SKIP() << why;
    const char* strace = "/usr/bin/strace";
    if (!fs::exists(strace)) GTEST_SKIP() << strace << " is not installed";
    ImportRun r;
    ASSERT_TRUE(r.set_up());
    // 40 books, the names, the directory, the records and the journal: 44 renames.
    for (int n : {1, 2, 3, 20, 42, 43, 44, 45}) {
        SCOPED_TRACE(n);
        fs::remove_all(r.data);
        fs::create_directory(r.data);
        std::vector<std::string> traced{
            strace, "-f",
            "-o",   "/dev/null",
            "-e",   "trace=rename,renameat,renameat2",
            "-e",   "inject=rename,renameat,renameat2:signal=SIGKILL:when=" + std::to_string(n)};
        traced.insert(traced.end(), r.args.begin(), r.args.end());
        ImportRun::run_to_end(traced);
        EXPECT_EQ(fs::exists(r.data / ".varlo.journal"), n >= 2 && n <= 44);
        ASSERT_EQ(ImportRun::run_to_end(r.look), 0);
        EXPECT_FALSE(fs::exists(r.data / ".varlo.journal"));
        std::map<std::string, std::string> now = r.book(true);
        EXPECT_TRUE(now == (n == 1 ? std::map<std::string, std::string>{} : r.whole))
            << now.size() << " files";
    }
    fs::remove_all(r.scratch);
}

}  // namespace
