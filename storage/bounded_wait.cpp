// The bounded wait: a monotonic clock, the limit, and the waiter asked at every step.
#include "storage/bounded_wait.h"

#include <time.h>

WaitLimits wait_limits;
Waiter waiter;

Waiter install_waiter(const Waiter& w) {
    Waiter before = waiter;
    waiter = w;
    return before;
}

int64_t wait_clock_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

BoundedWait::BoundedWait(const char* what, int limit_ms)
    : what_(what), limit_ms_(limit_ms), started_ms_(wait_clock_ms()) {}

BoundedWait::~BoundedWait() {
    if (asked_ && waiter.finished) waiter.finished(waiter.context);
}

int BoundedWait::elapsed_ms() const {
    return int(wait_clock_ms() - started_ms_);
}

bool BoundedWait::go_on(int step_ms) {
    if (elapsed_ms() >= limit_ms_) {
        end_ = WaitEnd::kTimedOut;
        return false;
    }
    int64_t step_start = wait_clock_ms();
    if (waiter.keep_waiting) {
        asked_ = true;
        if (!waiter.keep_waiting(waiter.context, what_, elapsed_ms(), step_ms)) {
            end_ = WaitEnd::kGaveUp;
            return false;
        }
    }
    // A waiter that answered at once (a scripted terminal, or none) still lets the step pass,
    // so a wait never spins.
    int64_t left = step_start + step_ms - wait_clock_ms();
    if (left > 0) {
        timespec pause{time_t(left / 1000), long(left % 1000) * 1000000L};
        while (nanosleep(&pause, &pause) != 0) {
        }
    }
    return true;
}
