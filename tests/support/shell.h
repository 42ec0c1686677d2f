// Shell commands for the tests: run one and keep what it printed, quote a word for it; a
// process's CPU time; and the program the end-to-end tests drive.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// Runs the command with sh and returns its standard output; its exit status (as pclose gives
// it, -1 when it could not start) goes to *status when asked.
std::string run_command(const std::string& command, int* status = nullptr);
// The text as one shell word: in single quotes, each quote inside written '\''.
std::string quote(const std::string& text);

// A command's standard output and error together, and its exit status as pclose gives it.
struct ShellRun {
    std::string out;
    int status;
};
ShellRun run_shell(const std::string& command);
// True when the command is found on the PATH.
bool has_tool(const char* tool);
// Starts args[0] with args, its standard output to /dev/null, and its standard error too when
// quiet_errors; its pid, -1 when it could not be started.
pid_t start_program(const std::vector<std::string>& args, bool quiet_errors);

// The program under test: VARLO_BIN as an absolute path; empty when it names no program.
std::string program_under_test();
// Why an end-to-end test cannot run here: tmux is not installed (when it needs tmux) or
// VARLO_BIN names no program; empty when it can.
std::string end_to_end_missing(bool needs_tmux = true);

// The CPU time process pid has used, in clock ticks (user and system), from /proc; -1 when
// it cannot be read.
long cpu_ticks(pid_t pid);
// Gives this test process a mount table of its own, so the file systems it mounts are seen by
// no other process (a watch elsewhere follows the machine's mounts); false where it may not.
bool mounts_of_its_own();

// How long a test waits for a program to end once it has been told to: it ends in a few
// milliseconds alone, but the whole suite run with a job a core can hold it up for seconds.
constexpr int kProgramEndMs = 20000;
// True once process pid has ended (gone, or a zombie its parent has yet to reap), looking
// every 25 ms; false when it still runs after limit_ms.
bool process_ended(pid_t pid, int limit_ms = kProgramEndMs);
