// The import's figure: a full folder, 40 players of 120 games each and a course directory of
// 120 courses, brought from their CSV files into an empty data folder by the real
// varlo-import, timed from its start to its end (median of kRuns).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/bench_book.h"
#include "tests/support/data_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 7;

// One run of varlo-import into an empty folder; its time in ms, or -1 when it failed.
double run(const std::string& program, const fs::path& data, const std::vector<std::string>& csv) {
    fs::remove_all(data);
    fs::create_directory(data);
    std::vector<std::string> args{program, "--data", data.string()};
    args.insert(args.end(), csv.begin(), csv.end());
    return timed_run(args);
}

}  // namespace

int main(int argc, char** argv) {
    std::string program = argc > 1 ? argv[1] : VARLO_IMPORT_DEFAULT;
    fs::path scratch = make_scratch_dir(false);
    std::vector<std::string> csv = write_csv_book(scratch.string());
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        double ms = run(program, scratch / "data", csv);
        if (ms < 0) {
            fprintf(stderr, "varlo-import failed on the benchmark's files\n");
            return 1;
        }
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    printf("%-58s %9.2f ms (fastest %.2f, slowest %.2f)\n",
           "import 40 players x 120 games and 120 courses, median", times[kRuns / 2], times[0],
           times[kRuns - 1]);
    fs::remove_all(scratch);
    return 0;
}
