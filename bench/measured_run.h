// A program run whole for the benchmarks, with what it cost: its time from start to end and
// its peak resident memory.
#pragma once
#include <string>
#include <vector>

struct MeasuredRun {
    double ms = -1;      // start to end; -1 when it could not start or did not exit 0
    long peak_kib = -1;  // the peak resident set of the program, or of a child it waited for
                         // when that one's was larger (the PDF helper of an export)
};

// Runs args[0] with args, its standard output and error to /dev/null, and waits for it.
MeasuredRun measured_run(const std::vector<std::string>& args);
