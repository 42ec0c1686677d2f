// The real program in a real terminal (tmux) while its PDF helper hangs: a copy of varlo with
// a helper beside it that never ends. Row 25 says what is awaited, Esc gives up, and a
// hang-up, SIGTERM or the terminal closed end the program with the helper's whole group.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/fake_helper.h"
#include "tests/support/seed_book.h"
#include "tests/support/shell.h"
#include "tests/support/tmux_server.h"

namespace fs = std::filesystem;

namespace {

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class HangingHelperE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string why = end_to_end_missing(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(server.open("varlo-helper"));
        dir = server.dir();
        fs::create_directories(dir / "bin");
        fs::create_directories(dir / "book");
        fs::copy_file(program_under_test(), dir / "bin/varlo");
        // It takes the job, then sleeps, with a child of its own on its output.
        write_fake_helper((dir / "bin/varlo-pdf").string(), (dir / "group.txt").string(),
                          "sleep 600 & cat >/dev/null; sleep 600");
        ASSERT_TRUE(seed_book((dir / "book").string()));
    }
    void TearDown() override { server.close(); }

    // The program in a new session, its process id in pid.txt.
    void start() {
        fs::remove(dir / "group.txt");
        fs::remove(dir / "pid.txt");
        server.new_session("varlo", (dir / "book").string(),
                           "sh -c 'echo $$ > ../pid.txt; exec ../bin/varlo'; sleep 600");
    }
    std::string screen() { return server.screen("varlo"); }
    bool shows(const std::string& text) { return server.shows("varlo", text); }
    void keys(const std::string& args) {
        server.send_keys("varlo", args);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    pid_t program() { return static_cast<pid_t>(atol(read_text(dir / "pid.txt").c_str())); }
    pid_t helper_group() { return noted_group((dir / "group.txt").string()); }

    // JOHN's history printed, two lines: the helper runs and row 25 says so.
    void print_and_wait() {
        start();
        ASSERT_TRUE(shows("Press any key")) << screen();
        keys("x");
        ASSERT_TRUE(shows("Player names:")) << screen();
        keys("Enter");
        ASSERT_TRUE(shows("Selection")) << screen();
        keys("M-p");
        ASSERT_TRUE(shows("Input lines to print")) << screen();
        keys("-l 2");
        keys("Enter");
        ASSERT_TRUE(shows("Auto 96 column or Manual")) << screen();
        keys("a");
        ASSERT_TRUE(shows("Waiting for JOHN-history-")) << screen();
        EXPECT_TRUE(shows("to be drawn - Esc gives up")) << screen();
        ASSERT_GT(helper_group(), 0);
    }
    // The program's process has ended (or is a zombie no one has reaped yet).
    bool program_ended() { return process_group_gone(program()); }

    TmuxServer server;
    fs::path dir;
};

}  // namespace

TEST_F(HangingHelperE2E, EscGivesUpAndTheProgramGoesOn) {
    print_and_wait();
    keys("Escape");
    ASSERT_TRUE(shows("gave up; printer.prn has the job")) << screen();
    EXPECT_TRUE(process_group_gone(helper_group()));
    keys("x");
    EXPECT_TRUE(shows("Selection")) << screen();
}

TEST_F(HangingHelperE2E, EndedOrHungUpTheProgramTakesTheHelperAlong) {
    struct Case {
        const char* what;
        int sig;  // 0: the terminal is closed
    } cases[] = {{"SIGHUP", SIGHUP}, {"SIGTERM", SIGTERM}, {"terminal closed", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        print_and_wait();
        if (HasFatalFailure()) return;
        const pid_t group = helper_group();
        if (c.sig == 0)
            server.tmux("kill-session -t varlo");
        else
            kill(program(), c.sig);
        EXPECT_TRUE(program_ended());
        EXPECT_TRUE(process_group_gone(group));
        server.tmux("kill-session -t varlo");
    }
}
