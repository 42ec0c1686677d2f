// A tmux server of a test's own for driving the real program in a terminal: its socket lives
// in a fresh temporary directory, so tests run side by side and leave nothing behind.
#pragma once
#include <sys/types.h>

#include <string>

class TmuxServer {
  public:
    ~TmuxServer() { close(); }

    // Makes the directory /tmp/<name>-XXXXXX and names the socket <name>; false when no
    // directory can be made.
    bool open(const std::string& name);
    // Kills the server and removes the directory with all in it; nothing when not open.
    void close();
    const std::string& dir() const { return dir_; }

    // One tmux command on this server, its arguments as the shell reads them; what it printed,
    // and its exit status in *status when asked.
    std::string tmux(const std::string& args, int* status = nullptr) const;
    // A detached session of cols x rows whose pane runs the shell command line in the
    // directory where; false when tmux refuses it.
    bool new_session(const std::string& session, const std::string& where,
                     const std::string& command, int cols = 80, int rows = 25) const;
    // The text of the session's pane, a line per row.
    std::string screen(const std::string& session) const;
    // Keys as tmux send-keys names them (or "-l text"), sent without a pause after them.
    void send_keys(const std::string& session, const std::string& keys) const;
    // A format of the session's pane (display -p), without the line end.
    std::string pane(const std::string& session, const std::string& format) const;
    // The pane's own process, which is the program when the session's command starts it with
    // exec; -1 when the session has no pane.
    pid_t program(const std::string& session) const;
    // Waits until the pane shows the text, looking every 50 ms; false after ms milliseconds.
    bool shows(const std::string& session, const std::string& text, int ms = 10000) const;

  private:
    std::string dir_;
    std::string name_;
};
