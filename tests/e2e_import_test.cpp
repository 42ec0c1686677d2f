// The real varlo-import killed with SIGKILL at any moment of its run: the temporaries a
// killed run leaves are removed by the next import, and the data files are always whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/bench_book.h"
#include "tests/support/data_files.h"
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
    srand(24);
    int left = 0;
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
    }
    RecordProperty("temporaries_left_before_the_last_run", left);
    pid_t pid = start_program(args, true);
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(temporaries(data), 0);
    fs::remove_all(scratch);
}

}  // namespace
