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

TEST(ImportEndToEnd, TheNextImportRemovesWhatAKilledOneLeft) {
    if (std::string why = end_to_end_missing(false); !why.empty()) GTEST_SKIP() << why;
    std::string program = (fs::path(program_under_test()).parent_path() / "varlo-import").string();
    fs::path scratch = make_scratch_dir(false);
    fs::path data = scratch / "data";
    std::vector<std::string> csv = write_csv_book(scratch.string());
    std::vector<std::string> args{program, "--data", data.string()};
    args.insert(args.end(), csv.begin(), csv.end());
    fs::create_directory(data);
    // The book a whole run makes, and a run that only looks at the folder.
    auto book = [&] {
        std::map<std::string, std::string> files = directory_files(data.string());
        files.erase(".varlo.lock");
        return files;
    };
    auto run_to_end = [](const std::vector<std::string>& run_args) {
        pid_t pid = start_program(run_args, true);
        int status = -1;
        if (pid > 0) waitpid(pid, &status, 0);
        return status;
    };
    ASSERT_EQ(run_to_end(args), 0);
    const std::map<std::string, std::string> whole = book();
    write_whole((scratch / "none.csv").string(), "Player,Date,Course,Strokes\r\n");
    const std::vector<std::string> look{program, "--data", data.string(),
                                        (scratch / "none.csv").string()};
    srand(24);
    int left = 0, finished = 0;
    for (int run = 0; run < 40; ++run) {
        // A fresh folder each time, but for what killed runs left behind.
        for (const auto& e : fs::directory_iterator(data))
            if (!e.path().filename().string().ends_with(".tmp")) fs::remove(e.path());
        pid_t pid = start_program(args, true);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(rand() % 60000));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        left = temporaries(data);
        finished += fs::exists(data / ".varlo.journal");
        // The next start finishes or leaves: nothing of the book, or all of it.
        ASSERT_EQ(run_to_end(look), 0);
        std::map<std::string, std::string> now = book();
        for (auto it = now.begin(); it != now.end();)
            it = it->first.ends_with(".tmp") ? now.erase(it) : std::next(it);
        EXPECT_TRUE(now.empty() || now == whole) << run << ": " << now.size() << " files";
    }
    RecordProperty("journals_finished", finished);
    RecordProperty("temporaries_left_before_the_last_run", left);
    pid_t pid = start_program(args, true);
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(temporaries(data), 0);
    fs::remove_all(scratch);
}

// strace kills the real varlo-import at its N-th rename, for every N: the journal's own, each
// book's, the last; the next run leaves the old book or the new one, whole, and no journal.
TEST(ImportEndToEnd, AKillAtEachRenameIsFinishedByTheNextRun) {
    if (std::string why = end_to_end_missing(false); !why.empty()) GTEST_SKIP() << why;
    const char* strace = "/usr/bin/strace";
    if (!fs::exists(strace)) GTEST_SKIP() << strace << " is not installed";
    std::string program = (fs::path(program_under_test()).parent_path() / "varlo-import").string();
    fs::path scratch = make_scratch_dir(false);
    fs::path data = scratch / "data";
    std::vector<std::string> csv = write_csv_book(scratch.string());
    std::vector<std::string> args{program, "--data", data.string()};
    args.insert(args.end(), csv.begin(), csv.end());
    write_whole((scratch / "none.csv").string(), "Player,Date,Course,Strokes\r\n");
    auto book = [&] {
        std::map<std::string, std::string> files = directory_files(data.string());
        files.erase(".varlo.lock");
        return files;
    };
    auto run_to_end = [](const std::vector<std::string>& run_args) {
        pid_t pid = start_program(run_args, true);
        int status = -1;
        if (pid > 0) waitpid(pid, &status, 0);
        return status;
    };
    fs::create_directory(data);
    ASSERT_EQ(run_to_end(args), 0);
    const std::map<std::string, std::string> whole = book();
    // 40 books, the names, the directory, the records and the journal: 44 renames.
    for (int n : {1, 2, 3, 20, 42, 43, 44, 45}) {
        SCOPED_TRACE(n);
        fs::remove_all(data);
        fs::create_directory(data);
        std::vector<std::string> traced{strace, "-f", "-o", "/dev/null", "-e",
                                        "trace=rename,renameat,renameat2", "-e",
                                        "inject=rename,renameat,renameat2:signal=SIGKILL:when=" +
                                            std::to_string(n)};
        traced.insert(traced.end(), args.begin(), args.end());
        run_to_end(traced);
        bool journal = fs::exists(data / ".varlo.journal");
        EXPECT_EQ(journal, n >= 2 && n <= 44);
        ASSERT_EQ(run_to_end({program, "--data", data.string(), (scratch / "none.csv").string()}),
                  0);
        std::map<std::string, std::string> now = book();
        EXPECT_FALSE(fs::exists(data / ".varlo.journal"));
        EXPECT_TRUE(now == (n == 1 ? std::map<std::string, std::string>{} : whole))
            << now.size() << " files";
    }
    fs::remove_all(scratch);
}

}  // namespace
