// The pseudo-terminal session of the benchmarks.
#include "bench/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// CLOCK_MONOTONIC keeps running evenly when the wall clock is set, so a difference of two readings
// is a true duration. The cast comes before the multiplication to keep the product in 64 bits.
int64_t monotonic_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

double ms(int64_t ns) {
    return double(ns) / 1e6;
}

// Nearest rank, without interpolation: 300 values at 0.99 give 299 * 0.99 + 0.5 = 296.51, so
// v[296] of the sorted copy. An even count at 0.5 takes the upper of the middle two. An empty list
// gives -1, which the tables read as not measured.
double percentile(std::vector<double> v, double fraction) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    size_t i = size_t(fraction * double(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

namespace {

// The number after key in a /proc file of the process ("VmHWM:" in status), in kB; -1 when
// the key is not there.
long proc_kb(pid_t pid, const char* file, const char* key) {
    // Words are split at white space, so the key must be given whole, with its colon. A file that
    // cannot be opened yields no words and so -1.
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string word;
    while (in >> word)
        if (word == key) {
            long kb = -1;
            in >> kb;
            return kb;
        }
    return -1;
}

}  // namespace

PtySession::~PtySession() {
    if (pid > 0 && !reaped_) finish(0);
    if (master_ >= 0) close(master_);
}

bool PtySession::start(const std::string& binary, const std::string& dir, int cols, int rows) {
    return start(std::vector<std::string>{binary}, dir, cols, rows);
}

bool PtySession::start(const std::vector<std::string>& argv, const std::string& dir, int cols,
                       int rows) {
    // The argument vector is made before the fork, so the child only sets up and calls exec.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    // The child gets the terminal as its standard input, output and error, with its size already
    // set when the program first asks for it.
    pid = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid < 0) return false;
    if (pid == 0) {
        // A failure here still lets start() return true; it shows as exit code 126 or 127 in the
        // status from finish(). _exit leaves the parent's copied stdio buffers unflushed.
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("TERM", term.c_str(), 1);
        setenv("LC_ALL", locale.c_str(), 1);
        unsetenv("NO_COLOR");
        execvp(args[0], args.data());
        _exit(127);
    }
    return true;
}

void PtySession::send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += size_t(n);
    }
}

// The timeout limits the wait for the first byte; from then on each read moves the end to quiet_ms
// after itself. With quiet_ms 10 and a last byte at 3 ms it returns at about 13 ms, but last_ns
// stays 3 ms. Output still pending from before would be counted too, so let the screen settle
// first.
Response PtySession::respond(const std::string& bytes, int quiet_ms, int timeout_ms) {
    Response r;
    int64_t t0 = monotonic_ns();
    send(bytes);
    for (;;) {
        int64_t now = monotonic_ns();
        int64_t wait_ns = r.bytes == 0 ? t0 + int64_t(timeout_ms) * 1000000 - now
                                       : t0 + r.last_ns + int64_t(quiet_ms) * 1000000 - now;
        if (wait_ns <= 0) return r;
        pollfd fd = {master_, POLLIN, 0};
        timespec limit = {time_t(wait_ns / 1000000000), long(wait_ns % 1000000000)};
        // A timeout or an interrupted call goes back to the top, where the time left is worked out
        // afresh.
        if (ppoll(&fd, 1, &limit, nullptr) <= 0) continue;
        char buf[65536];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return r;
        take(buf, size_t(n));
        int64_t at = arrivals_.back().ns - t0;
        if (r.bytes == 0) r.first_ns = at;
        r.last_ns = at;
        r.bytes += size_t(n);
    }
}

bool PtySession::wait_for(const char* text, size_t from, int timeout_ms) {
    int64_t deadline = monotonic_ns() + int64_t(timeout_ms) * 1000000;
    // The search runs over all the output kept since from, so a text split between two reads is
    // still found.
    while (output.find(text, from) == std::string::npos) {
        if (monotonic_ns() >= deadline) return false;
        pump(5);
    }
    return true;
}

void PtySession::take(const char* bytes, size_t n) {
    output.append(bytes, n);
    // Each entry holds the end offset of one read: reads of 10 and 5 bytes give ends 10 and 15, so
    // offset 10 belongs to the second.
    arrivals_.push_back({output.size(), monotonic_ns()});
}

int64_t PtySession::arrival_ns(size_t offset) const {
    for (const Arrival& a : arrivals_)
        if (offset < a.end) return a.ns;
    return -1;
}

void PtySession::signal(int sig) {
    // Once reaped, the pid may belong to another process.
    if (pid > 0 && !reaped_) kill(pid, sig);
}

size_t PtySession::pump(int ms) {
    size_t got = 0;
    int64_t deadline = monotonic_ns() + int64_t(ms) * 1000000;
    for (;;) {
        int64_t left = (deadline - monotonic_ns()) / 1000000;
        if (left <= 0) return got;
        pollfd fd = {master_, POLLIN, 0};
        if (poll(&fd, 1, int(left)) <= 0) continue;
        char buf[65536];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return got;  // the program has ended
        take(buf, size_t(n));
        got += size_t(n);
    }
}

// Quiet means one whole pump() window without a byte. The timeout is checked between windows, so
// the call can overrun it by up to one window.
size_t PtySession::settle(int quiet_ms, int timeout_ms) {
    size_t got = 0;
    int64_t deadline = monotonic_ns() + int64_t(timeout_ms) * 1000000;
    while (monotonic_ns() < deadline) {
        size_t n = pump(quiet_ms);
        got += n;
        if (n == 0) break;
    }
    return got;
}

int64_t PtySession::cpu_ns() const {
    std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
    int64_t ns = -1;
    if (sched >> ns) return ns;
    // Without scheduler statistics: user and system time in clock ticks.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The command name in parentheses may itself hold spaces or parentheses, so fields are counted
    // from the last one. What follows starts at field 3; 14 and 15 are the user and system ticks.
    size_t close_paren = line.rfind(')');
    if (close_paren == std::string::npos) return -1;
    std::istringstream fields(line.substr(close_paren + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return (int64_t(utime) + stime) * 1000000000 / sysconf(_SC_CLK_TCK);
}

long PtySession::peak_rss_kb() const {
    return proc_kb(pid, "status", "VmHWM:");
}

long PtySession::rollup_kb(const char* key) const {
    return proc_kb(pid, "smaps_rollup", key);
}

// Each mapping's header line names its file last; its Rss line follows a few lines after.
long PtySession::resident_of_kb(const char* part) const {
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string line;
    bool counted = false;
    long kb = 0;
    while (std::getline(smaps, line)) {
        // Field names such as AnonHugePages also begin with a hex digit; the dash of the address
        // range, before the first space, tells a header apart.
        bool header = !line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
                      line.find('-') < line.find(' ');
        if (header)
            counted = line.find(part) != std::string::npos;
        else if (counted && line.compare(0, 4, "Rss:") == 0)
            kb += std::atol(line.c_str() + 4);
    }
    return kb;
}

int PtySession::finish(int timeout_ms) {
    if (reaped_) return status_;
    int64_t deadline = monotonic_ns() + int64_t(timeout_ms) * 1000000;
    for (;;) {
        pid_t done = waitpid(pid, &status_, WNOHANG);
        if (done == pid) break;
        if (monotonic_ns() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status_, 0);
            break;
        }
        // Draining the terminal lets a program blocked on writing to it go on and exit.
        pump(20);
    }
    reaped_ = true;
    return status_;
}
