// The export's figures: a full book, 40 players of 120 games each and 120 courses (brought in
// once from the CSV files of the import's benchmark by the real varlo-import), written out by
// the real varlo-export into a fresh export folder, CSV files only, with every player's chart,
// with the web pages (whose charts need no PDF) and with both, each timed from its start to
// its end (median of kRuns).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/bench_book.h"
#include "tests/support/data_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 5;

// A kind of export: its name in the table and the options that ask for it.
struct ExportKind {
    const char* what;
    std::vector<std::string> options;
};

// The median time of kRuns exports into a fresh folder each, with the fastest and slowest;
// empty when a run failed.
std::vector<double> time_export(const std::string& program, const fs::path& data,
                                const ExportKind& kind) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        fs::path out = data.parent_path() / "out";
        fs::remove_all(out);
        std::vector<std::string> args{program, "--data", data.string()};
        args.insert(args.end(), kind.options.begin(), kind.options.end());
        args.push_back(out.string());
        double ms = timed_run(args);
        if (ms < 0) return {};
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    return {times[kRuns / 2], times.front(), times.back()};
}

}  // namespace

int main(int argc, char** argv) {
    std::string exporter = argc > 1 ? argv[1] : VARLO_EXPORT_DEFAULT;
    std::string importer = argc > 2 ? argv[2] : VARLO_IMPORT_DEFAULT;
    fs::path scratch = make_scratch_dir(false), data = scratch / "data";
    fs::create_directory(data);
    std::vector<std::string> seed{importer, "--data", data.string()};
    for (const std::string& csv : write_csv_book(scratch.string())) seed.push_back(csv);
    if (timed_run(seed) < 0) {
        fprintf(stderr, "varlo-import could not bring in the benchmark's book\n");
        return 1;
    }
    const ExportKind kinds[] = {{"CSV files only", {}},
                                {"with the charts", {"--charts"}},
                                {"with the pages", {"--html"}},
                                {"charts and pages", {"--charts", "--html"}}};
    printf("export of %d players x %d games and %d courses, median of %d runs\n", kCsvBookPlayers,
           kCsvBookGames, kCsvBookCourses, kRuns);
    printf("  %-20s %10s %10s %10s\n", "", "median ms", "fastest", "slowest");
    for (const ExportKind& kind : kinds) {
        std::vector<double> t = time_export(exporter, data, kind);
        if (t.empty()) {
            fprintf(stderr, "varlo-export failed (%s)\n", kind.what);
            return 1;
        }
        printf("  %-20s %10.1f %10.1f %10.1f\n", kind.what, t[0], t[1], t[2]);
    }
    fs::remove_all(scratch);
    return 0;
}
