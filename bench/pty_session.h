// A pseudo-terminal session for the benchmarks: the real program started on a pty of a given
// size in its own directory, every byte it sends kept, keys typed into it, its CPU time read.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// What one burst of input brought back: its bytes, and when the first and the last of them
// arrived, in nanoseconds after the input was sent (-1 when nothing came).
struct Response {
    size_t bytes = 0;
    int64_t first_ns = -1;
    int64_t last_ns = -1;
};

class PtySession {
  public:
    ~PtySession();
    // The terminal the program is told it runs in; set before start.
    std::string term = "xterm-256color";
    std::string locale = "C.UTF-8";

    // Starts binary in dir on a cols x rows pseudo-terminal. False when it cannot start.
    bool start(const std::string& binary, const std::string& dir, int cols = 80, int rows = 25);
    // The same with arguments: argv[0] is the program, looked up in PATH when it has no '/'.
    bool start(const std::vector<std::string>& argv, const std::string& dir, int cols = 80,
               int rows = 25);
    void send(const std::string& bytes);
    // Sends bytes, then reads until the program has been quiet for quiet_ms after its last
    // byte, or timeout_ms have passed without one.
    Response respond(const std::string& bytes, int quiet_ms, int timeout_ms);
    // Reads until text appears in the output after offset from; false after timeout_ms.
    bool wait_for(const char* text, size_t from, int timeout_ms);
    void signal(int sig);
    // Reads everything the program sends for ms milliseconds; returns the bytes read.
    size_t pump(int ms);
    // Reads until the program has sent nothing for quiet_ms, or timeout_ms have passed;
    // returns the bytes read.
    size_t settle(int quiet_ms, int timeout_ms);
    // Nanoseconds of CPU the program has used so far.
    int64_t cpu_ns() const;
    // Peak resident memory in kB.
    long peak_rss_kb() const;
    // A line of /proc/PID/smaps_rollup in kB ("Pss:", "Private_Dirty:"), -1 when not there.
    long rollup_kb(const char* key) const;
    // The resident memory of the mappings whose file name holds part ("libc.so"), in kB.
    long resident_of_kb(const char* part) const;
    // Waits up to timeout_ms for the program to end (then kills it); returns its wait status.
    int finish(int timeout_ms);

    // When the byte at offset of output arrived (monotonic nanoseconds), -1 when not yet.
    int64_t arrival_ns(size_t offset) const;

    std::string output;  // every byte the program sent
    pid_t pid = -1;

  private:
    void take(const char* bytes, size_t n);

    struct Arrival {
        size_t end;  // one past the last byte of a read
        int64_t ns;
    };
    std::vector<Arrival> arrivals_;
    int master_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

int64_t monotonic_ns();
// Nanoseconds as milliseconds.
double ms(int64_t ns);
// The value below which the given fraction of the values lie; -1 for none.
double percentile(std::vector<double> values, double fraction);
