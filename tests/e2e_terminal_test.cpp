// The real program in a real terminal: tmux at 80 x 25 in a fresh directory, driven by keys
// and signals, with the pane's terminal modes compared before and after.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// One tmux server of its own (so tests run side by side), one pane running the program
// between two readings of its terminal modes.
class TerminalE2E : public ::testing::Test {
  protected:
    fs::path dir;
    std::string tmux;

    void SetUp() override {
        const char* bin = getenv("VARLO_BIN");
        if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        if (!bin || access(bin, X_OK) != 0) GTEST_SKIP() << "VARLO_BIN names no program";
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string id = "varlo-e2e-" + std::to_string(getpid()) + "-" + name;
        dir = fs::temp_directory_path() / id;
        fs::remove_all(dir);
        fs::create_directories(dir);
        tmux = "tmux -L " + id + " -f /dev/null";
        std::ofstream script(dir / "run.sh");
        script << "stty -g > before.txt\n"
               << "sh -c 'echo $$ > pid.txt; exec " << quote(bin) << "'\n"
               << "echo $? > status.txt\n"
               << "stty -g > after.txt\n"
               << "sleep 600\n";
        script.close();
        run(tmux + " new-session -d -s varlo -x 80 -y 25 -c " + quote(dir.string()) +
            " 'sh run.sh'");
    }

    void TearDown() override {
        if (tmux.empty()) return;
        run(tmux + " kill-server 2>/dev/null");
        fs::remove_all(dir);
    }

    std::string screen() { return run(tmux + " capture-pane -p -t varlo"); }
    std::string pane(const char* format) {
        return trimmed(run(tmux + " display -p -t varlo '" + format + "'"));
    }
    void keys(const std::string& args) { run(tmux + " send-keys -t varlo " + args); }
    std::string pane_modes() { return trimmed(run("stty -g -F " + pane("#{pane_tty}"))); }

    template <class Done>
    bool eventually(Done done, int ms = 10000) {
        for (int waited = 0; waited < ms; waited += 50) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }
    bool shows(const std::string& text) {
        return eventually([&] { return screen().find(text) != std::string::npos; });
    }
    bool has_file(const char* name) {
        return eventually([&] { return !trimmed(read_text(dir / name)).empty(); });
    }
    int pid() { return std::stoi(read_text(dir / "pid.txt")); }

    // The title, then any key, then the player menu.
    void reach_menu() {
        ASSERT_TRUE(shows("Press any key")) << screen();
        EXPECT_EQ(pane("#{alternate_on}"), "1");
        keys("x");
        ASSERT_TRUE(shows("Player names:")) << screen();
    }

    // The program has ended: modes as before, the normal screen, the cursor shown, autowrap on.
    void expect_restored(const std::string& status) {
        ASSERT_TRUE(has_file("after.txt"));
        EXPECT_EQ(trimmed(read_text(dir / "status.txt")), status);
        EXPECT_EQ(read_text(dir / "after.txt"), read_text(dir / "before.txt"));
        EXPECT_EQ(pane("#{alternate_on} #{cursor_flag} #{wrap_flag}"), "0 1 1");
    }
};

}  // namespace

TEST_F(TerminalE2E, NameTypedSavedAndTerminalRestoredOnAltX) {
    reach_menu();
    EXPECT_NE(pane_modes(), trimmed(read_text(dir / "before.txt")));  // raw mode while it runs
    keys("M-e");
    keys("-l JOHN");
    keys("Enter");
    ASSERT_TRUE(shows("JOHN")) << screen();
    keys("M-a");
    ASSERT_TRUE(eventually([&] { return fs::exists(dir / "pl_names.seq"); }));
    keys("M-x");
    expect_restored("0");
    std::string names = read_text(dir / "pl_names.seq");
    ASSERT_EQ(names.size(), 360u);
    EXPECT_EQ(names.substr(0, 9), std::string("JOHN    \0", 9));
    EXPECT_EQ(names.substr(9, 9), std::string("        \0", 9));
}

TEST_F(TerminalE2E, SigtermRestoresTheTerminal) {
    reach_menu();
    run("kill -TERM " + std::to_string(pid()));
    expect_restored("143");  // the shell's status for a death by SIGTERM
}

TEST_F(TerminalE2E, StopContinueAndResize) {
    reach_menu();
    std::string before = trimmed(read_text(dir / "before.txt"));
    run("kill -TSTP " + std::to_string(pid()));
    EXPECT_TRUE(eventually([&] { return pane_modes() == before; }));
    EXPECT_EQ(pane("#{alternate_on}"), "0");

    run("kill -CONT " + std::to_string(pid()));
    EXPECT_TRUE(eventually([&] { return pane("#{alternate_on}") == "1"; }));
    EXPECT_NE(pane_modes(), before);
    ASSERT_TRUE(shows("Player names:")) << screen();

    run(tmux + " resize-window -t varlo -x 80 -y 24");
    EXPECT_TRUE(shows("this one is 80 x 24.")) << screen();
    run(tmux + " resize-window -t varlo -x 80 -y 25");
    EXPECT_TRUE(shows("Player names:")) << screen();

    keys("M-x");
    expect_restored("0");
}
