// Shell commands run by the tests through popen, and what /proc says of a process they started.
#include "tests/support/shell.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "tests/support/scripted_terminal.h"

// Runs shell commands to their end and collects their output, or starts a program directly and
// hands back its pid while it runs. That pid can then be given to the checks that read /proc for
// CPU time or for the end of the process. The test for a missing tool and the one for the program
// combine into the reason an end-to-end test cannot run.
extern char** environ;

std::string run_command(const std::string& command, int* status) {
    std::string out;
    if (status != nullptr) *status = -1;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // Reading to the end of output comes first, so the command cannot block on a full pipe while
    // pclose waits for it.
    int ended = pclose(p);
    if (status != nullptr) *status = ended;
    return out;
}

std::string quote(const std::string& text) {
    std::string q = "'";
    // A quote closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

ShellRun run_shell(const std::string& command) {
    ShellRun r{"", -1};
    r.out = run_command(command + " 2>&1", &r.status);
    return r;
}

bool has_tool(const char* tool) {
    return !run_command(std::string("command -v ") + tool).empty();
}

pid_t start_program(const std::vector<std::string>& args, bool quiet_errors) {
    std::vector<char*> argv;
    // The pointers borrow the strings in args, which outlive the spawn call.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (quiet_errors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn does not search the PATH, so args[0] must be a path to the program.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::string program_under_test() {
    const char* bin = getenv("VARLO_BIN");
    if (bin == nullptr || access(bin, X_OK) != 0) return "";
    // A relative path is resolved against the current directory at the time of the call, so ask
    // before the test changes directory.
    return std::filesystem::absolute(bin).string();
}

std::string end_to_end_missing(bool needs_tmux) {
    if (needs_tmux && !has_tool("tmux")) return "tmux is not installed";
    if (program_under_test().empty()) return "VARLO_BIN names no program";
    return "";
}

long cpu_ticks(pid_t pid) {
    // Read with read(2): a stream throws when the process ends during the read (ESRCH).
    std::string text = read_whole("/proc/" + std::to_string(pid) + "/stat");
    // "pid (name) state ..." : the name may hold anything, so the fields count from its ')'.
    size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    // Skips the ')' and the blank after it, so the first word read is field 3, the state.
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;  // state .. cmajflt: fields 3 to 13
    long user = 0, system = 0;
    fields >> user >> system;
    return user + system;
}

bool mounts_of_its_own() {
    // The order matters: unshare first, so that making the mounts private changes only the new
    // table. Without the private step, mounts under a shared parent would still spread to other
    // processes.
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool process_ended(pid_t pid, int limit_ms) {
    // kill treats 0 and negative numbers as process groups, so a failed start's -1 must not reach
    // it.
    if (pid <= 0) return false;
    for (int waited = 0;; waited += 25) {
        // Signal 0 only asks whether the process exists. A zombie still does, hence the look at
        // its state below.
        if (kill(pid, 0) != 0 && errno == ESRCH) return true;
        std::string text = read_whole("/proc/" + std::to_string(pid) + "/stat");
        size_t close = text.rfind(')');
        if (close != std::string::npos && text.compare(close, 3, ") Z") == 0) return true;
        // Tested after the look, so a limit of 0 still looks once.
        if (waited >= limit_ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}
