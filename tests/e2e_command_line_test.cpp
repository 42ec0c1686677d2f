// The built programs' command lines: --help and --version on standard output, a wrong option
// on standard error, a data directory that cannot be used refused before the terminal is
// touched (run on a pseudo-terminal, which must get no byte), and varlo DIR started from
// another directory keeping its files in DIR (in tmux).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/data_files.h"
#include "tests/support/shell.h"
#include "tests/support/tmux_server.h"

namespace fs = std::filesystem;

namespace {

// What a program run gave: its exit status (-1 when it did not exit by itself), standard
// output and standard error.
struct Ran {
    int status = -1;
    std::string out, err;
};

std::string read_all(int fd) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    return text;
}

int exit_status(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<char*> argv_of(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Runs the program with the arguments, standard input from /dev/null, output and error to
// pipes (read once it ends: what these runs print is small).
Ran run_program(std::vector<std::string> args) {
    int out[2], err[2];
    Ran ran;
    if (pipe(out) != 0 || pipe(err) != 0) return ran;
    std::vector<char*> argv = argv_of(args);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    ran.out = read_all(out[0]);
    ran.err = read_all(err[0]);
    close(out[0]);
    close(err[0]);
    ran.status = exit_status(pid);
    return ran;
}

// Runs the program on a new pseudo-terminal (standard input and output), its standard error
// to a pipe, with TERM set to term (unset when null); out is everything the terminal received.
Ran run_on_terminal(std::vector<std::string> args, const char* term = "xterm") {
    int err[2];
    Ran ran;
    if (pipe(err) != 0) return ran;
    std::vector<char*> argv = argv_of(args);
    int master = -1;
    struct winsize size = {25, 80, 0, 0};
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        close(err[0]);
        dup2(err[1], 2);
        if (term != nullptr)
            setenv("TERM", term, 1);
        else
            unsetenv("TERM");
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(err[1]);
    if (pid < 0) return ran;
    // Until the program has ended and the terminal is drained (EIO once no process holds it);
    // a program still there after 5 s of silence waits for keys, and is ended.
    for (;;) {
        pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        char buf[4096];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        ran.out.append(buf, static_cast<size_t>(n));
    }
    ran.err = read_all(err[0]);
    close(err[0]);
    ran.status = exit_status(pid);
    close(master);
    return ran;
}

class CommandLineEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string why = end_to_end_missing(false); !why.empty()) GTEST_SKIP() << why;
        varlo_ = program_under_test();
        export_ = (fs::path(varlo_).parent_path() / "varlo-export").string();
        import_ = (fs::path(varlo_).parent_path() / "varlo-import").string();
        ASSERT_TRUE(fs::exists(export_)) << export_;
    }
    std::string varlo_, export_, import_;
};

}  // namespace

TEST_F(CommandLineEndToEnd, HelpAndVersionOnStandardOutput) {
    struct Program {
        std::string path, name;
        bool one_operand;  // takes one directory, where varlo-import takes many files
    } programs[] = {
        {varlo_, "varlo", true}, {export_, "varlo-export", true}, {import_, "varlo-import", false}};
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        for (const char* option : {"--help", "-h"}) {
            Ran help = run_program({p.path, option});
            EXPECT_EQ(help.status, 0);
            EXPECT_EQ(help.err, "");
            EXPECT_EQ(help.out.rfind("Usage: " + p.name + " [", 0), 0u) << help.out;
            EXPECT_NE(help.out.find("\n  --version "), std::string::npos) << help.out;
            // It fits the 80-column terminal the program needs, with a column to spare.
            size_t start = 0;
            for (size_t end; (end = help.out.find('\n', start)) != std::string::npos;
                 start = end + 1)
                EXPECT_LE(end - start, 79u) << help.out.substr(start, end - start);
        }
        Ran version = run_program({p.path, "--version"});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.err, "");
        EXPECT_EQ(version.out, p.name + " " VARLO_PROJECT_VERSION "\n");

        // A wrong command line: one line of what was wrong and one of where to look.
        const std::string try_help = "Try '" + p.name + " --help'.\n";
        Ran wrong = run_program({p.path, "-V"});
        EXPECT_EQ(wrong.status, 2);
        EXPECT_EQ(wrong.out, "");
        EXPECT_EQ(wrong.err, p.name + ": unknown option -V\n" + try_help);
        if (!p.one_operand) continue;
        Ran extra = run_program({p.path, "one", "two"});
        EXPECT_EQ(extra.status, 2);
        EXPECT_EQ(extra.out, "");
        EXPECT_EQ(extra.err.substr(0, p.name.size() + 2), p.name + ": ") << extra.err;
        EXPECT_EQ(std::count(extra.err.begin(), extra.err.end(), '\n'), 2) << extra.err;
        EXPECT_TRUE(extra.err.ends_with(try_help)) << extra.err;
    }
}

// On a terminal, so that a program that opened it first would be seen: the terminal gets
// not one byte (no alternate screen, no colour, no clear), the message goes to standard error.
TEST_F(CommandLineEndToEnd, DirectoryThatCannotBeUsedIsRefusedBeforeTheTerminal) {
    char pattern[] = "/tmp/varlo-e2e-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    { std::ofstream(root / "plain") << "x"; }
    struct Case {
        std::string dir, reason;
    } cases[] = {
        {(root / "missing").string(), "No such file or directory"},
        {(root / "plain").string(), "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        Ran ran = run_on_terminal({varlo_, c.dir});
        EXPECT_EQ(ran.status, 2);
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(ran.err, "varlo: cannot use the directory '" + c.dir + "': " + c.reason + "\n");
    }
    // A wrong option likewise: said on standard error, nothing on the terminal.
    Ran wrong = run_on_terminal({varlo_, "-x"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err, "varlo: unknown option -x\nTry 'varlo --help'.\n");
    EXPECT_EQ(directory_names(root.string()), std::set<std::string>{"plain"});
    fs::remove_all(root);
}

// A terminal that cannot move its cursor would show every escape sequence as text: refused
// with the reason on standard error, status 1, before a byte goes to it; the folder gets
// nothing either (no lock file).
TEST_F(CommandLineEndToEnd, TerminalThatCannotMoveItsCursorIsRefused) {
    char pattern[] = "/tmp/varlo-e2e-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    struct Case {
        const char* term;
        std::string said;
    } cases[] = {
        {nullptr, "varlo: TERM is not set: VARLO needs a terminal that can move its cursor\n"},
        {"", "varlo: TERM is not set: VARLO needs a terminal that can move its cursor\n"},
        {"dumb",
         "varlo: the terminal type 'dumb' cannot move its cursor: VARLO needs one that can\n"},
        {"no-such-terminal\x1b[2J",
         "varlo: the terminal type 'no-such-terminal\\x1b[2J' is unknown to terminfo: set "
         "TERM to the terminal's own type\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term ? c.term : "(unset)");
        Ran ran = run_on_terminal({varlo_, root.string()}, c.term);
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(ran.err, c.said);
    }
    EXPECT_EQ(directory_names(root.string()), std::set<std::string>{});
    fs::remove_all(root);
}

// varlo ../book started in another directory: the folder's lock and the saved names are in
// the book's directory, and the directory it was started in gets nothing.
TEST_F(CommandLineEndToEnd, NamedDirectoryKeepsTheFiles) {
    if (!has_tool("tmux")) GTEST_SKIP() << "tmux is not installed";
    TmuxServer server;
    ASSERT_TRUE(server.open("varlo-e2e-cli"));
    const std::string start = server.dir() + "/start", book = server.dir() + "/book";
    fs::create_directories(start);
    fs::create_directories(book);
    ASSERT_TRUE(server.new_session(
        "a", start, "LANG=C.UTF-8 LC_ALL=C.UTF-8 exec " + quote(varlo_) + " ../book"));
    ASSERT_TRUE(server.shows("a", "Press any key", 5000)) << server.screen("a");
    auto key = [&](const std::string& name) {
        server.send_keys("a", name);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    };
    key("Space");
    ASSERT_TRUE(server.shows("a", "Player names:", 5000)) << server.screen("a");
    EXPECT_TRUE(fs::exists(book + "/.varlo.lock"));
    key("M-e");
    server.send_keys("a", "-l " + quote("ZOE"));
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    key("Enter");
    key("M-a");
    for (int i = 0; i < 100 && !fs::exists(book + "/pl_names.seq"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream names(book + "/pl_names.seq", std::ios::binary);
    std::string saved((std::istreambuf_iterator<char>(names)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved.size(), 360u);
    EXPECT_EQ(saved.substr(0, 3), "ZOE");
    EXPECT_EQ(directory_names(start), std::set<std::string>{});
    EXPECT_EQ(directory_names(book), (std::set<std::string>{".varlo.lock", "pl_names.seq"}));
}
