// A pseudo-terminal session for the benchmarks: the real program started on a pty of a given
// size in its own directory, every byte it sends kept, keys typed into it, its CPU time read.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

class PtySession {
  public:
    ~PtySession();
    // Starts binary in dir on a cols x rows pseudo-terminal. False when it cannot start.
    bool start(const std::string& binary, const std::string& dir, int cols = 80, int rows = 25);
    void send(const std::string& bytes);
    // Reads everything the program sends for ms milliseconds; returns the bytes read.
    size_t pump(int ms);
    // Reads until the program has sent nothing for quiet_ms, or timeout_ms have passed;
    // returns the bytes read.
    size_t settle(int quiet_ms, int timeout_ms);
    // Nanoseconds of CPU the program has used so far.
    int64_t cpu_ns() const;
    // Peak resident memory in kB.
    long peak_rss_kb() const;
    // Waits up to timeout_ms for the program to end (then kills it); returns its wait status.
    int finish(int timeout_ms);

    std::string output;  // every byte the program sent
    pid_t pid = -1;

  private:
    int master_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

int64_t monotonic_ns();
