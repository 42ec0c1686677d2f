// The real program in a real terminal: tmux in a fresh directory, driven by keys, signals and
// resizes, in terminals of every colour depth and locale, with the pane's terminal modes
// compared before and after.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/seed_book.h"
#include "tests/support/shell.h"
#include "tests/support/tmux_server.h"

namespace fs = std::filesystem;

namespace {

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

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(trimmed(line));
    return out;
}

// Every SGR parameter in a pane captured with its attributes (tmux capture-pane -e).
std::set<int> sgr_params(const std::string& captured) {
    std::set<int> params;
    for (size_t at = captured.find("\x1b["); at != std::string::npos;
         at = captured.find("\x1b[", at + 2)) {
        size_t end = captured.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || captured[end] != 'm') continue;
        std::stringstream list(captured.substr(at + 2, end - at - 2));
        for (std::string p; std::getline(list, p, ';');)
            params.insert(p.empty() ? 0 : std::stoi(p));
    }
    return params;
}

bool any_in(const std::set<int>& params, int low, int high) {
    auto it = params.lower_bound(low);
    return it != params.end() && *it <= high;
}

// One tmux server of its own (so tests run side by side, its socket in the test's directory),
// one pane running the program between two readings of its terminal modes.
class TerminalE2E : public ::testing::Test {
  protected:
    TmuxServer server;
    fs::path dir;
    std::string bin;

    void SetUp() override {
        if (std::string why = end_to_end_missing(); !why.empty()) GTEST_SKIP() << why;
        bin = program_under_test();
        ASSERT_TRUE(server.open("varlo-term"));
        dir = server.dir();
    }

    void TearDown() override { server.close(); }

    // Starts the program in a cols x rows pane, env (NAME=value ...) set for it alone.
    void start(const std::string& env = "", int cols = 80, int rows = 25) {
        std::ofstream script(dir / "run.sh");
        script << "stty -g > before.txt\n"
               << "ulimit -c 0\n"
               << "sh -c 'echo $$ > pid.txt; exec env " << env << " " << quote(bin) << "'\n"
               << "echo $? > status.txt\n"
               << "stty -g > after.txt\n"
               << "sleep 600\n";
        script.close();
        server.new_session("varlo", dir.string(), "sh run.sh", cols, rows);
    }
    void seed() { ASSERT_TRUE(seed_book(dir.string())); }

    std::string screen() { return server.screen("varlo"); }
    std::string screen_with_attributes() { return server.tmux("capture-pane -e -p -t varlo"); }
    std::string pane(const char* format) { return server.pane("varlo", format); }
    // Keys as tmux names them, then a pause longer than the key parser's Esc timeout.
    void keys(const std::string& args) {
        server.send_keys("varlo", args);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    void resize(int cols, int rows) {
        server.tmux("resize-window -t varlo -x " + std::to_string(cols) + " -y " +
                    std::to_string(rows));
    }
    std::string pane_modes() { return trimmed(run_command("stty -g -F " + pane("#{pane_tty}"))); }

    template <class Done>
    bool eventually(Done done, int ms = 10000) {
        for (int waited = 0; waited < ms; waited += 50) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }
    bool shows(const std::string& text) { return server.shows("varlo", text); }
    // The screen once it has stopped changing.
    std::string settled() {
        std::string last = screen();
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::string now = screen();
            if (now == last) return now;
            last = now;
        }
        return last;
    }
    bool has_file(const char* name) {
        return eventually([&] { return !trimmed(read_text(dir / name)).empty(); });
    }
    int pid() { return std::stoi(read_text(dir / "pid.txt")); }
    void signal(int sig) { kill(pid(), sig); }

    // The title, then any key, then the player menu.
    void reach_menu() {
        ASSERT_TRUE(shows("Press any key")) << screen();
        EXPECT_EQ(pane("#{alternate_on}"), "1");
        keys("x");
        ASSERT_TRUE(shows("Player names:")) << screen();
    }

    // The program has ended: modes as before, the normal screen, the cursor shown, autowrap on.
    void expect_restored(const std::string& status) {
        ASSERT_TRUE(process_ended(pid())) << screen();
        ASSERT_TRUE(has_file("after.txt"));
        EXPECT_EQ(trimmed(read_text(dir / "status.txt")), status);
        EXPECT_EQ(read_text(dir / "after.txt"), read_text(dir / "before.txt"));
        EXPECT_EQ(pane("#{alternate_on} #{cursor_flag} #{wrap_flag}"), "0 1 1");
    }

    // The screen shown now survives a larger window, a window too small and the way back.
    void expect_survives_resizes(const char* where) {
        SCOPED_TRACE(where);
        std::vector<std::string> before = lines(settled());
        ASSERT_EQ(before.size(), 25u);
        resize(100, 30);
        ASSERT_TRUE(eventually([&] { return pane("#{window_width}") == "100"; }));
        std::vector<std::string> larger = lines(settled());
        ASSERT_EQ(larger.size(), 30u);
        for (int y = 0; y < 25; ++y) EXPECT_EQ(larger[y], before[y]) << "row " << y + 1;
        for (int y = 25; y < 30; ++y) EXPECT_EQ(larger[y], "") << "row " << y + 1;
        resize(79, 25);
        EXPECT_TRUE(shows("this one is 79 x 25.")) << screen();
        resize(80, 25);
        EXPECT_TRUE(eventually([&] { return lines(screen()) == before; })) << screen();
    }
};

}  // namespace

TEST_F(TerminalE2E, NameTypedSavedAndTerminalRestoredOnAltX) {
    start();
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

// Every signal that ends the program, and the crashes, at the menu and while the title
// shimmers: the shell sees the death by that signal, and the terminal is as it was.
struct Ending {
    const char* name;
    int sig;
    bool at_title;
};

class TerminalRestore : public TerminalE2E, public ::testing::WithParamInterface<Ending> {};

TEST_P(TerminalRestore, ModesComeBack) {
    const Ending& e = GetParam();
    start();
    if (e.at_title)
        ASSERT_TRUE(shows("Press any key")) << screen();
    else
        reach_menu();
    signal(e.sig);
    expect_restored(std::to_string(128 + e.sig));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, TerminalRestore,
    ::testing::Values(Ending{"SIGTERM", SIGTERM, false}, Ending{"SIGHUP", SIGHUP, false},
                      Ending{"SIGINT", SIGINT, false}, Ending{"SIGQUIT", SIGQUIT, false},
                      Ending{"SIGSEGV", SIGSEGV, false}, Ending{"SIGABRT", SIGABRT, false},
                      Ending{"SIGSEGV_at_title", SIGSEGV, true},
                      Ending{"SIGTERM_at_title", SIGTERM, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalE2E, StopContinueAndResize) {
    start();
    reach_menu();
    std::string before = trimmed(read_text(dir / "before.txt"));
    signal(SIGTSTP);
    EXPECT_TRUE(eventually([&] { return pane_modes() == before; }));
    EXPECT_EQ(pane("#{alternate_on}"), "0");

    signal(SIGCONT);
    EXPECT_TRUE(eventually([&] { return pane("#{alternate_on}") == "1"; }));
    EXPECT_NE(pane_modes(), before);
    ASSERT_TRUE(shows("Player names:")) << screen();

    resize(80, 24);
    EXPECT_TRUE(shows("this one is 80 x 24.")) << screen();
    resize(80, 25);
    EXPECT_TRUE(shows("Player names:")) << screen();

    keys("M-x");
    expect_restored("0");
}

// The player menu, the score sheet, the course picker and the course card each drawn again
// whole after the window changes size.
TEST_F(TerminalE2E, EveryScreenSurvivesResizes) {
    seed();
    start("LC_ALL=C.UTF-8");
    reach_menu();
    expect_survives_resizes("player menu");
    keys("Enter");
    ASSERT_TRUE(shows("Shot")) << screen();
    expect_survives_resizes("score sheet");
    keys("Up M-s");  // date column of the last game: its course card
    ASSERT_TRUE(shows("Handi Cap")) << screen();
    expect_survives_resizes("course card");
    keys("Escape");
    ASSERT_TRUE(shows("Shot")) << screen();
    keys("Enter Enter M-s");  // Place column: the course picker
    ASSERT_TRUE(shows("Course Names:")) << screen();
    expect_survives_resizes("course picker");
    keys("Escape");
    ASSERT_TRUE(shows("Shot")) << screen();
    keys("Escape");
    ASSERT_TRUE(shows("Save this File")) << screen();
    keys("n");
    ASSERT_TRUE(shows("Player names:")) << screen();
    keys("M-x");
    expect_restored("0");
}

// Started in a window too small, the program asks for a larger one, keys typed meanwhile are
// dropped (they would act unseen), and a window of a few cells shows what fits.
TEST_F(TerminalE2E, WindowTooSmallAtStart) {
    start("", 80, 24);
    ASSERT_TRUE(shows("this one is 80 x 24.")) << screen();
    EXPECT_NE(screen().find("VARLO needs a window"), std::string::npos);
    keys("x");
    resize(30, 2);
    EXPECT_TRUE(eventually([&] {
        return lines(screen()) ==
               std::vector<std::string>{"VARLO needs a window", "of 80 x 25 or more;"};
    })) << screen();
    resize(80, 25);
    ASSERT_TRUE(shows("Press any key")) << screen();  // the x did not end the title
    keys("x");
    ASSERT_TRUE(shows("Player names:")) << screen();
    keys("M-x");
    expect_restored("0");
}

// Colours as the terminal can show them: 16 (bright as SGR 90..97), 8 (bright as bold), and
// none (TERM without colours, or NO_COLOR), where only bold, blink and reverse are used.
struct ColourCase {
    const char* name;
    const char* env;
    int colours;
};

class TerminalColours : public TerminalE2E, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(TerminalColours, MenuUsesOnlyWhatTheTerminalShows) {
    const ColourCase& c = GetParam();
    start(c.env);
    reach_menu();
    settled();
    std::set<int> p = sgr_params(screen_with_attributes());
    bool colours = any_in(p, 30, 37) || any_in(p, 40, 47);
    bool bright = any_in(p, 90, 97) || any_in(p, 100, 107);
    EXPECT_FALSE(any_in(p, 38, 38) || any_in(p, 48, 48));  // no 256-colour or RGB
    if (c.colours == 16) {
        EXPECT_TRUE(colours);
        EXPECT_TRUE(bright);  // the yellow names
    } else if (c.colours == 8) {
        EXPECT_TRUE(colours);
        EXPECT_FALSE(bright);
        EXPECT_TRUE(p.count(1));  // the yellow names, as bold brown
    } else {
        EXPECT_FALSE(colours);
        EXPECT_FALSE(bright);
        EXPECT_TRUE(p.count(7));  // the menu bar
    }
    keys("M-x");
    expect_restored("0");
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalColours,
                         ::testing::Values(ColourCase{"xterm", "TERM=xterm-256color", 16},
                                           ColourCase{"tmux", "TERM=tmux-256color", 16},
                                           ColourCase{"linux_console", "TERM=linux", 8},
                                           ColourCase{"vt100", "TERM=vt100", 0},
                                           ColourCase{"xterm_mono", "TERM=xterm-mono", 0},
                                           ColourCase{"NO_COLOR", "TERM=xterm-256color NO_COLOR=1",
                                                      0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Outside a UTF-8 locale the frames and shades are plain ASCII, never stray bytes.
struct LocaleCase {
    const char* name;
    const char* env;
    bool utf8;
};

class TerminalLocale : public TerminalE2E, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(TerminalLocale, FramesInTheLocalesCharacters) {
    const LocaleCase& c = GetParam();
    seed();
    start(c.env);
    ASSERT_TRUE(shows("Press any key")) << screen();
    std::string title = settled();
    keys("x");
    ASSERT_TRUE(shows("Player names:")) << screen();
    keys("Enter");
    ASSERT_TRUE(shows("Shot")) << screen();
    std::vector<std::string> sheet = lines(settled());
    ASSERT_EQ(sheet.size(), 25u);
    if (c.utf8) {
        EXPECT_EQ(sheet[2].rfind("\u2554\u2550", 0), 0u) << sheet[2];  // double corner, line
        EXPECT_EQ(sheet[3].rfind("\u2551 ", 0), 0u) << sheet[3];       // double vertical
        EXPECT_NE(title.find("\u2591\u2592\u2593\u2588"), std::string::npos);  // the bands
    } else {
        EXPECT_EQ(sheet[2].rfind("+--", 0), 0u) << sheet[2];
        EXPECT_EQ(sheet[3].rfind("| ", 0), 0u) << sheet[3];
        EXPECT_NE(title.find("#######"), std::string::npos);
        for (const std::string& text : {title, screen()})
            for (unsigned char ch : text) ASSERT_LT(ch, 0x80) << text;
    }
    keys("Escape");
    ASSERT_TRUE(shows("Player names:")) << screen();
    keys("M-x");
    expect_restored("0");
}

INSTANTIATE_TEST_SUITE_P(Locales, TerminalLocale,
                         ::testing::Values(LocaleCase{"C", "LC_ALL=C", false},
                                           LocaleCase{"POSIX", "LC_ALL=POSIX", false},
                                           LocaleCase{"LANG_C", "-u LC_ALL -u LC_CTYPE LANG=C",
                                                      false},
                                           LocaleCase{"C_UTF8", "LC_ALL=C.UTF-8", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Alt-E and Alt-X in each form that says Alt, as raw bytes: Esc first, modifyOtherKeys, the
// kitty protocol, and the command prefix Ctrl-X. Alt-E opens the name editor, Alt-X asks about
// the changed names and leaves.
struct AltForm {
    const char* name;
    const char* env;
    const char* alt_e;  // bytes in hex, as tmux send-keys -H takes them
    const char* alt_x;
};

class TerminalAltForms : public TerminalE2E, public ::testing::WithParamInterface<AltForm> {};

TEST_P(TerminalAltForms, NameEditorOpensAndTheProgramLeaves) {
    const AltForm& f = GetParam();
    start(f.env);
    reach_menu();
    keys(std::string("-H ") + f.alt_e);
    keys("-l JO");
    keys("Enter");
    ASSERT_TRUE(shows("JO")) << screen();
    keys(std::string("-H ") + f.alt_x);
    ASSERT_TRUE(shows("Save this File")) << screen();
    keys("n");
    expect_restored("0");
}

INSTANTIATE_TEST_SUITE_P(
    Forms, TerminalAltForms,
    ::testing::Values(AltForm{"esc_first", "", "1b 65", "1b 78"},
                      AltForm{"modify_other_keys", "", "1b 5b 32 37 3b 33 3b 31 30 31 7e",
                              "1b 5b 32 37 3b 34 3b 38 38 7e"},
                      AltForm{"kitty", "", "1b 5b 31 30 31 3b 33 75", "1b 5b 31 32 30 3b 33 75"},
                      AltForm{"ctrl_x_prefix", "", "18 65", "18 78"}),
    [](const auto& info) { return std::string(info.param.name); });

// Letters typed on keys of their own, which xterm at its defaults would also send for Alt-X
// and Alt-D, in UTF-8 and as one Latin-1 byte in an 8-bit locale: ø at the menu does not
// leave, ä in every column of line 1 and on the second screen deletes no game, the sheet
// closes with no question, and the book on disk is as it was.
struct TypedLetters {
    const char* name;
    const char* env;
    const char* o_slash;  // bytes in hex, as tmux send-keys -H takes them
    const char* a_umlaut;
};

class TerminalLetters : public TerminalE2E, public ::testing::WithParamInterface<TypedLetters> {};

TEST_P(TerminalLetters, AreNoCommands) {
    const TypedLetters& t = GetParam();
    seed();
    std::string book = read_text(dir / "JOHN.seq");
    start(t.env);
    reach_menu();
    keys(std::string("-H ") + t.o_slash);
    keys("Enter");
    ASSERT_TRUE(shows("Selection")) << screen();
    keys("Home");
    ASSERT_TRUE(shows("01/01/2025")) << screen();
    for (int column = 0; column < 7; ++column) keys(std::string("-H ") + t.a_umlaut + " 0d");
    keys("M-2");
    ASSERT_TRUE(shows("O.P.H")) << screen();
    keys(std::string("-H ") + t.a_umlaut);
    keys("M-1");
    ASSERT_TRUE(shows("Weather")) << screen();
    EXPECT_NE(lines(screen()).at(3).find("01/01/2025"), std::string::npos) << screen();
    keys("Escape");
    ASSERT_TRUE(shows("Player names:")) << screen();
    EXPECT_EQ(screen().find("Save this File"), std::string::npos) << screen();
    keys("M-x");
    expect_restored("0");
    EXPECT_EQ(read_text(dir / "JOHN.seq"), book);
}

INSTANTIATE_TEST_SUITE_P(Locales, TerminalLetters,
                         ::testing::Values(TypedLetters{"utf8", "LC_ALL=C.UTF-8", "c3 b8", "c3 a4"},
                                           TypedLetters{"latin1_byte", "LC_ALL=C", "f8", "e4"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl-C ends nothing: row 25 says how to leave, and the menu goes on.
TEST_F(TerminalE2E, CtrlCSaysHowToLeave) {
    start();
    reach_menu();
    keys("-H 03");
    ASSERT_TRUE(shows("To leave VARLO: Esc to the player menu, then Alt-X or Ctrl-X X"))
        << screen();
    keys("x");
    EXPECT_TRUE(eventually([&] { return screen().find("To leave VARLO") == std::string::npos; }))
        << screen();
    keys("M-x");
    expect_restored("0");
}

// Ctrl-Z at an interactive shell: the shell's screen comes back with the job stopped, and fg
// gives the player menu back, drawn again.
TEST_F(TerminalE2E, CtrlZStopsToTheShellAndFgComesBack) {
    server.new_session("varlo", dir.string(), "env PS1='$ ' ENV= sh -i");
    ASSERT_TRUE(shows("$")) << screen();
    keys("-l " + quote(quote(bin)));
    keys("Enter");
    reach_menu();
    keys("-H 1a");
    EXPECT_TRUE(eventually([&] { return pane("#{alternate_on}") == "0"; }));
    EXPECT_TRUE(shows("Stopped")) << screen();
    EXPECT_EQ(screen().find("Player names:"), std::string::npos) << screen();
    keys("-l fg");
    keys("Enter");
    EXPECT_TRUE(eventually([&] { return pane("#{alternate_on}") == "1"; }));
    ASSERT_TRUE(shows("Player names:")) << screen();
    keys("M-x");
    EXPECT_TRUE(eventually([&] { return pane("#{alternate_on}") == "0"; }));
}

// With no shell that could continue it (the pane runs a script, whose process group is
// orphaned), Ctrl-Z does not leave the program stopped for good: the menu comes back.
TEST_F(TerminalE2E, CtrlZWithoutAShellLeavesTheProgramRunning) {
    start();
    reach_menu();
    keys("-H 1a");
    ASSERT_TRUE(shows("Player names:")) << screen();
    keys("M-x");
    expect_restored("0");
}
