// The import's figure: a full folder, 40 players of 120 games each and a course directory of
// 120 courses, brought from their CSV files into an empty data folder by the real
// varlo-import, timed from its start to its end (median of kRuns); and the peak memory and
// the output of an import of a 60 MB file of bad rows, which must stay flat and short.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/measured_run.h"
#include "tests/support/bench_book.h"
#include "tests/support/data_files.h"
#include "tests/support/scripted_terminal.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 7;

// One run of varlo-import into an empty folder: its time in ms (-1 when it failed) and its
// peak resident memory.
MeasuredRun run(const std::string& program, const fs::path& data,
                const std::vector<std::string>& csv) {
    fs::remove_all(data);
    fs::create_directory(data);
    std::vector<std::string> args{program, "--data", data.string()};
    args.insert(args.end(), csv.begin(), csv.end());
    return measured_run(args);
}

// Runs varlo-import on the file, its standard error into err_path; the peak resident memory
// of the run in KiB, or -1 when it could not be run.
long peak_kib(const std::string& program, const fs::path& data, const std::string& csv,
              const std::string& err_path) {
    fs::remove_all(data);
    fs::create_directory(data);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int out = open("/dev/null", O_WRONLY),
            err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0) _exit(127);
        dup2(out, 1), dup2(err, 2);
        execl(program.c_str(), program.c_str(), "--data", data.c_str(), csv.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) return -1;
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    std::string program = argc > 1 ? argv[1] : VARLO_IMPORT_DEFAULT;
    fs::path scratch = make_scratch_dir(false);
    std::vector<std::string> csv = write_csv_book(scratch.string());
    std::vector<double> times, peaks;
    for (int i = 0; i < kRuns; ++i) {
        MeasuredRun r = run(program, scratch / "data", csv);
        if (r.ms < 0) {
            fprintf(stderr, "varlo-import failed on the benchmark's files\n");
            return 1;
        }
        times.push_back(r.ms);
        peaks.push_back(double(r.peak_kib) / 1024);
    }
    std::sort(times.begin(), times.end());
    std::sort(peaks.begin(), peaks.end());
    printf("%-58s %9.2f ms (fastest %.2f, slowest %.2f)\n",
           "import 40 players x 120 games and 120 courses, median", times[kRuns / 2], times[0],
           times[kRuns - 1]);
    printf("%-58s %9.2f MB\n", "  its peak resident memory, median", peaks[kRuns / 2]);

    // 60 MB of rows the sheet would refuse, and 60 MB of one good game again and again
    // (which fills the book, then overflows it, and warns on every row), of rows of one hole
    // (the same hole again and again), and of rows 600 columns wide: memory and output stay
    // small.
    const std::string games = "Player,Date,Course,Strokes,Par,Rating\r\n";
    std::string wide_header = "Player,Date,Course,Strokes", wide_row = "JOHN,6/6/93,Oak,eighty";
    for (int i = 0; i < 596; ++i) wide_header += ",Sensor " + std::to_string(i), wide_row += ",0.5";
    wide_header += "\r\n", wide_row += "\r\n";
    struct Bad {
        const char* what;
        std::string header, row;
    } bad_files[] = {
        {"import of a 60 MB file of bad rows", games, "JOHN,6/6/93,Oak,eighty,72,70.5\r\n"},
        {"import of a 60 MB file of one unlikely game", games, "JOHN,6/6/93,Oak,999,72,70.5\r\n"},
        {"import of a 60 MB file of one row a hole", "Player,Date,Course,Hole,Strokes\r\n",
         "JOHN,6/6/93,Oak,1,5\r\n"},
        {"import of a 60 MB file of rows 600 columns wide", wide_header, wide_row},
    };
    for (const Bad& b : bad_files) {
        std::string bad = (scratch / "bad.csv").string();
        FILE* f = fopen(bad.c_str(), "w");
        if (f == nullptr) return 1;
        fputs(b.header.c_str(), f);
        for (long written = 0; written < 60L << 20; written += long(b.row.size()))
            fputs(b.row.c_str(), f);
        fclose(f);
        std::string err = (scratch / "err.txt").string();
        long kib = peak_kib(program, scratch / "data", bad, err);
        std::string told = read_whole(err);
        long lines = long(std::count(told.begin(), told.end(), '\n'));
        printf("%-58s %9.1f MB peak, %ld lines, %zu bytes on stderr\n", b.what, double(kib) / 1024,
               lines, told.size());
    }
    fs::remove_all(scratch);
    return 0;
}
