// Every wait on something the program does not control (the folder's write lock while a
// reader holds it, the PDF helper while it draws) is bounded, and while it lasts the one who
// waits is asked, step by step, whether to go on: the program's screen reads keys then, says
// on row 25 what it waits for and lets Esc give up; the exporter says it once on standard
// error. Nothing below the screens draws, so the asking goes through the Waiter installed
// from above.
#pragma once
#include <cstdint>

// The limits, in milliseconds. Tests set short ones.
struct WaitLimits {
    int show_after_ms = 500;  // quiet this long before the waiter says what it waits for
    int lock_ms = 15000;      // the longest wait for the folder's write lock
    int helper_ms = 5000;     // the longest run of the PDF helper (a real job takes < 0.2 s)
    int step_ms = 50;         // how often a wait looks again
    int reap_ms = 1000;       // the longest wait for a killed helper to be gone
};
extern WaitLimits wait_limits;

// The one asked while something is waited for. what names it ("a reader of the folder");
// elapsed_ms is how long the wait has lasted. keep_waiting may itself wait up to step_ms
// (for a key); false gives up. finished is called once when a wait it was asked about ends.
// Without one installed a wait goes on quietly until its limit.
struct Waiter {
    bool (*keep_waiting)(void* context, const char* what, int elapsed_ms, int step_ms) = nullptr;
    void (*finished)(void* context) = nullptr;
    void* context = nullptr;
};
extern Waiter waiter;
// Makes w the waiter asked from now on and returns the one before (to be put back).
Waiter install_waiter(const Waiter& w);

enum class WaitEnd {
    kDone,      // what was waited for came
    kGaveUp,    // the user gave up (Esc)
    kTimedOut,  // the limit passed
};

// One wait, from its construction: after each step that did not bring what is waited for,
// go_on says whether to try again.
//
//   BoundedWait wait("a reader of the folder", wait_limits.lock_ms);
//   while (!try_lock()) if (!wait.go_on(wait_limits.step_ms)) return wait.end();
class BoundedWait {
  public:
    BoundedWait(const char* what, int limit_ms);
    ~BoundedWait();
    BoundedWait(const BoundedWait&) = delete;
    BoundedWait& operator=(const BoundedWait&) = delete;
    // Asks the waiter and lets up to step_ms pass (the rest of the step is slept when the
    // waiter returns sooner; 0 when the caller has waited already, in poll). False when the
    // wait is over: end() then says why.
    bool go_on(int step_ms);
    WaitEnd end() const { return end_; }
    int elapsed_ms() const;

  private:
    const char* what_;
    int limit_ms_;
    int64_t started_ms_;
    bool asked_ = false;  // the waiter was asked at least once
    WaitEnd end_ = WaitEnd::kDone;
};

// Monotonic milliseconds, the clock of every wait.
int64_t wait_clock_ms();
