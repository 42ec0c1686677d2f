// Shell commands run by the tests through popen.
#include "tests/support/shell.h"

#include <cstdio>

// Runs shell commands through popen and gathers their output until end of file, before pclose
// waits for the exit status. run_shell and has_tool both go through run_command; has_tool judges
// by whether anything was printed, not by the status.
std::string run_command(const std::string& command, int* status) {
    std::string out;
    if (status != nullptr) *status = -1;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int ended = pclose(p);
    if (status != nullptr) *status = ended;
    return out;
}

std::string quote(const std::string& text) {
    std::string q = "'";
    // A single-quoted word cannot hold a quote, so each one closes the word, adds an escaped quote
    // and opens it again: it's becomes 'it'\''s'.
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
