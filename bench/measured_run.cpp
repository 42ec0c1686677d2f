// A program run whole, timed, with its peak resident memory from wait4's usage.
#include "bench/measured_run.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>

#include "tests/support/shell.h"

MeasuredRun measured_run(const std::vector<std::string>& args) {
    MeasuredRun run;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = start_program(args, true);
    if (pid <= 0) return run;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    auto end = std::chrono::steady_clock::now();
    // wait4's ru_maxrss is the larger of the program's own peak and its children's.
    run.peak_kib = usage.ru_maxrss;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        run.ms = std::chrono::duration<double, std::milli>(end - start).count();
    return run;
}
