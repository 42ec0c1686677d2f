// The export's figures: a full book, 40 players of 120 games each and 120 courses (brought in
// once from the CSV files of the import's benchmark by the real varlo-import), written out by
// the real varlo-export into a fresh export folder, CSV files only, with every player's chart,
// with the web pages (whose charts need no PDF) and with both, each timed from its start to
// its end (median of kRuns). And the watch: from a save to the new board, its wake-ups while
// idle, and the exports that follow one import of many players.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/measured_run.h"
#include "records/book_state.h"
#include "records/course_directory.h"
#include "records/players.h"
#include "records/score_file.h"
#include "tests/support/bench_book.h"
#include "tests/support/data_files.h"
#include "tests/support/shell.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 5;

// A kind of export: its name in the table and the options that ask for it.
struct ExportKind {
    const char* what;
    std::vector<std::string> options;
};

// The median time of kRuns exports into a fresh folder each, with the fastest and slowest,
// and the median peak resident memory in MB; empty when a run failed.
std::vector<double> time_export(const std::string& program, const fs::path& data,
                                const ExportKind& kind) {
    std::vector<double> times, peaks;
    for (int i = 0; i < kRuns; ++i) {
        fs::path out = data.parent_path() / "out";
        fs::remove_all(out);
        std::vector<std::string> args{program, "--data", data.string()};
        args.insert(args.end(), kind.options.begin(), kind.options.end());
        args.push_back(out.string());
        MeasuredRun run = measured_run(args);
        if (run.ms < 0) return {};
        times.push_back(run.ms);
        peaks.push_back(double(run.peak_kib) / 1024);
    }
    std::sort(times.begin(), times.end());
    std::sort(peaks.begin(), peaks.end());
    return {times[kRuns / 2], times.front(), times.back(), peaks[kRuns / 2]};
}

// The board's number on disk: a new board is a new index.html (written whole, renamed in).
unsigned long long board_inode(const fs::path& board) {
    struct stat st;
    return stat((board / "index.html").c_str(), &st) == 0 ? st.st_ino : 0;
}

// Starts varlo-export --watch --html on the data folder into board, its standard error into
// log: its pid, or -1.
pid_t start_watch(const std::string& program, const fs::path& data, const fs::path& board,
                  const fs::path& log) {
    std::string args[] = {program, "--watch", "--html", "--data", data.string(), board.string()};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                    args[4].data(), args[5].data(), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, program.c_str(), &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    return spawned == 0 ? pid : -1;
}

// How often the kernel has put process pid to sleep and woken it (nr_switches of
// /proc/PID/sched); -1 when it cannot be read.
long switches(pid_t pid) {
    std::ifstream sched("/proc/" + std::to_string(pid) + "/sched");
    for (std::string line; std::getline(sched, line);)
        if (line.rfind("nr_switches", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

// The lines of the log that end in text.
int lines_ending(const fs::path& log, const std::string& text) {
    std::ifstream in(log);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.ends_with(text);
    return n;
}

// varlo-export --watch --html on the folder: from a save (a score file replaced whole, as
// the program saves it) to the new board on disk, median of kRuns with the fastest and
// slowest, in ms; and the watch's wake-ups over three idle seconds. Empty on failure.
std::vector<double> time_watch(const std::string& program, const fs::path& data, long* idle) {
    fs::path board = data.parent_path() / "board";
    fs::remove_all(board);
    pid_t pid = start_watch(program, data, board, data.parent_path() / "watch.log");
    if (pid < 0) return {};
    auto wait_new_board = [&](unsigned long long old, double limit_ms) {
        auto start = std::chrono::steady_clock::now();
        for (;;) {
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            unsigned long long now = board_inode(board);
            if (now != 0 && now != old) return ms;
            if (ms > limit_ms) return -1.0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    std::vector<double> times;
    if (wait_new_board(0, 20000) >= 0) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        long before = switches(pid);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        *idle = switches(pid) - before;
        fs::path book;
        for (const auto& e : fs::directory_iterator(data))
            if (e.path().extension() == kScoreFileExtension &&
                e.path().filename() != kPlayerNamesFile &&
                e.path().filename() != kCourseDirectoryFile)
                book = e.path();
        for (int i = 0; i < kRuns && !book.empty(); ++i) {
            unsigned long long old = board_inode(board);
            fs::path temp = book.string() + ".bench";
            fs::copy_file(book, temp, fs::copy_options::overwrite_existing);
            fs::rename(temp, book);  // the save: the whole file renamed in
            double ms = wait_new_board(old, 20000);
            if (ms < 0) break;
            times.push_back(ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (times.size() != static_cast<size_t>(kRuns)) return {};
    std::sort(times.begin(), times.end());
    return {times[kRuns / 2], times.front(), times.back()};
}

// One import of every player but the first into a folder the watch follows (a burst of
// renames under the folder's write lock): the exports that follow it, counted from the
// watch's lines once it has been quiet for two seconds. -1 on failure.
int exports_after_an_import(const std::string& program, const std::string& importer,
                            const fs::path& scratch, const std::vector<std::string>& csvs) {
    fs::path data = scratch / "burst", board = scratch / "burst-board", log = scratch / "burst.log";
    fs::create_directory(data);
    if (timed_run({importer, "--data", data.string(), csvs[0], csvs[1]}) < 0) return -1;
    pid_t pid = start_watch(program, data, board, log);
    if (pid < 0) return -1;
    for (int i = 0; i < 200 && lines_ending(log, "export written") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<std::string> rest{importer, "--data", data.string()};
    rest.insert(rest.end(), csvs.begin() + 2, csvs.end());
    double ran = timed_run(rest);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    int exports = lines_ending(log, "export written") - 1;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return ran < 0 ? -1 : exports;
}

}  // namespace

int main(int argc, char** argv) {
    std::string exporter = argc > 1 ? argv[1] : VARLO_EXPORT_DEFAULT;
    std::string importer = argc > 2 ? argv[2] : VARLO_IMPORT_DEFAULT;
    fs::path scratch = make_scratch_dir(false), data = scratch / "data";
    fs::create_directory(data);
    std::vector<std::string> seed = write_csv_book(scratch.string());
    std::vector<std::string> import{importer, "--data", data.string()};
    import.insert(import.end(), seed.begin(), seed.end());
    if (timed_run(import) < 0) {
        fprintf(stderr, "varlo-import could not bring in the benchmark's book\n");
        return 1;
    }
    const ExportKind kinds[] = {{"CSV files only", {}},
                                {"with the charts", {"--charts"}},
                                {"with the pages", {"--html"}},
                                {"charts and pages", {"--charts", "--html"}}};
    printf(
        "export of %d players x %d games and %d courses, median of %d runs\n"
        "(peak MB: the exporter's, or its PDF helper's where that is larger)\n",
        kCsvBookPlayers, kCsvBookGames, kCsvBookCourses, kRuns);
    printf("  %-20s %10s %10s %10s %10s\n", "", "median ms", "fastest", "slowest", "peak MB");
    for (const ExportKind& kind : kinds) {
        std::vector<double> t = time_export(exporter, data, kind);
        if (t.empty()) {
            fprintf(stderr, "varlo-export failed (%s)\n", kind.what);
            return 1;
        }
        printf("  %-20s %10.1f %10.1f %10.1f %10.2f\n", kind.what, t[0], t[1], t[2], t[3]);
    }
    long idle = -1;
    std::vector<double> watch = time_watch(exporter, data, &idle);
    if (watch.empty()) {
        fprintf(stderr, "varlo-export --watch did not follow the saves\n");
        return 1;
    }
    printf("  %-20s %10.1f %10.1f %10.1f\n", "--watch, save to board", watch[0], watch[1],
           watch[2]);
    printf("  --watch idle: %ld wake-ups in 3 s\n", idle);
    int burst = exports_after_an_import(exporter, importer, scratch, seed);
    printf("  --watch after one import of %d players: %d export(s)\n", kCsvBookPlayers - 1, burst);
    fs::remove_all(scratch);
    return 0;
}
