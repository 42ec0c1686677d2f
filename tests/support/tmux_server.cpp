// The tests' own tmux servers, each driven through the shell.
#include "tests/support/tmux_server.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/shell.h"

// Drives a private tmux server by building shell command lines. Opening makes the directory that
// holds the socket, and mkdtemp writes the chosen letters over the X's in pattern. The directory
// and socket name are kept only once that succeeds, and every later command is built from them, so
// open must come first. Closing ends the server, then deletes the directory.
bool TmuxServer::open(const std::string& name) {
    std::string pattern = "/tmp/" + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return false;
    dir_ = pattern;
    name_ = name;
    return true;
}

void TmuxServer::close() {
    // An empty dir_ means not open, so the destructor does nothing after an explicit close.
    if (dir_.empty()) return;
    tmux("kill-server 2>/dev/null");
    // With an error code remove_all reports a file system error instead of throwing, which matters
    // because the destructor runs this.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    dir_.clear();
}

// No configuration file is read, so the user's own cannot change what the pane shows.
std::string TmuxServer::tmux(const std::string& args, int* status) const {
    // args goes in unquoted, so callers quote their own words.
    return run_command(
        "TMUX_TMPDIR=" + quote(dir_) + " tmux -L " + quote(name_) + " -f /dev/null " + args,
        status);
}

bool TmuxServer::new_session(const std::string& session, const std::string& where,
                             const std::string& command, int cols, int rows) const {
    int status = -1;
    tmux("new-session -d -s " + quote(session) + " -x " + std::to_string(cols) + " -y " +
             std::to_string(rows) + " -c " + quote(where) + " " + quote(command),
         &status);
    return status == 0;
}

std::string TmuxServer::screen(const std::string& session) const {
    return tmux("capture-pane -p -t " + quote(session));
}

void TmuxServer::send_keys(const std::string& session, const std::string& keys) const {
    tmux("send-keys -t " + quote(session) + " " + keys);
}

std::string TmuxServer::pane(const std::string& session, const std::string& format) const {
    std::string value = tmux("display -p -t " + quote(session) + " " + quote(format));
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
    return value;
}

pid_t TmuxServer::program(const std::string& session) const {
    std::string pid = pane(session, "#{pane_pid}");
    // A missing session prints no pid; the digit check also keeps stol from throwing on other
    // text.
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) return -1;
    return static_cast<pid_t>(std::stol(pid));
}

bool TmuxServer::shows(const std::string& session, const std::string& text, int ms) const {
    for (int waited = 0; waited < ms; waited += 50) {
        if (screen(session).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One last look catches text that came during the final sleep, and makes ms = 0 a single look.
    return screen(session).find(text) != std::string::npos;
}
