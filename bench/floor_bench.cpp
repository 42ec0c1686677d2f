// varlo against the floor: what a user's machine pays for varlo's player menu and a score
// sheet of 120 games, beside the least a full-screen terminal program can be (floor_terminal:
// raw mode, one frame, 35 bytes a key), on the same 80 x 25 pseudo-terminal. The two run in
// turn, round after round in one run, so both meet the same load; each figure is the median
// of the rounds, and each of varlo's is also given as a ratio to the floor's.
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/pty_session.h"
#include "tests/support/bench_book.h"
#include "tests/support/data_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kQuietMs = 10;  // no byte for this long ends a key's screen update

// One round's figures of one screen. Memory in MB, times in ms; -1 where not measured.
struct Sample {
    double peak_rss = -1, pss = -1, private_mem = -1, libc = -1;
    double first_byte = -1, key_median = -1, key_p99 = -1, bytes_per_move = -1;
};

// The figures a table row shows: its name, how to read it from a sample, its unit.
struct Column {
    const char* name;
    double Sample::*value;
    const char* unit;
};

const Column kColumns[] = {
    {"peak RSS", &Sample::peak_rss, "MB"},
    {"PSS", &Sample::pss, "MB"},
    {"private memory", &Sample::private_mem, "MB"},
    {"  resident in libc's pages", &Sample::libc, "MB"},
    {"first byte", &Sample::first_byte, "ms"},
    {"key to screen, median", &Sample::key_median, "ms"},
    {"key to screen, 99th percentile", &Sample::key_p99, "ms"},
    {"bytes a move, median", &Sample::bytes_per_move, "bytes"},
};

struct Bench {
    std::string varlo, floor, dir;
    int rounds = 5;
    int keys = 300;                                         // cursor keys per screen per round
    std::vector<Sample> floor_runs, menu_runs, sheet_runs;  // one sample per round
};

void read_memory(const PtySession& s, Sample& out) {
    out.peak_rss = double(s.peak_rss_kb()) / 1024;
    out.pss = double(s.rollup_kb("Pss:")) / 1024;
    out.private_mem = double(s.rollup_kb("Private_Clean:") + s.rollup_kb("Private_Dirty:")) / 1024;
    out.libc = double(s.resident_of_kb("/libc.so")) / 1024;
}

// The bench's count of cursor keys, taken from keys in turn, each sent once the update of the
// one before it is complete: the time to its last byte and its bytes. False when a key brought
// nothing back.
bool cursor_keys(Bench& b, PtySession& s, std::vector<const char*> keys, Sample& out) {
    std::vector<double> latency, bytes;
    for (int i = 0; i < b.keys; ++i) {
        Response r = s.respond(keys[size_t(i) % keys.size()], kQuietMs, 1000);
        if (r.bytes == 0) return false;
        latency.push_back(ms(r.last_ns));
        bytes.push_back(double(r.bytes));
    }
    out.key_median = percentile(latency, 0.5);
    out.key_p99 = percentile(latency, 0.99);
    out.bytes_per_move = percentile(bytes, 0.5);
    return true;
}

bool shows(PtySession& s, size_t from, const char* text, const char* what) {
    if (s.wait_for(text, from, 10000)) {
        s.settle(200, 5000);
        return true;
    }
    fprintf(stderr, "%s did not appear\n", what);
    return false;
}

bool floor_round(Bench& b) {
    PtySession s;
    Sample out;
    int64_t t0 = monotonic_ns();
    if (!s.start(b.floor, b.dir) || !shows(s, 0, "q ends", "the floor's frame")) return false;
    out.first_byte = ms(s.arrival_ns(0) - t0);
    if (!cursor_keys(b, s, {"\x1b[B", "\x1b[A"}, out)) return false;
    read_memory(s, out);
    s.send("q");
    s.finish(2000);
    b.floor_runs.push_back(out);
    return true;
}

// The player menu from the title, then the first player's sheet; each screen's memory is read
// once its keys are done, as the user leaves it.
bool varlo_round(Bench& b) {
    PtySession s;
    Sample menu, sheet;
    int64_t t0 = monotonic_ns();
    if (!s.start(b.varlo, b.dir) || !shows(s, 0, "Press any key", "the title screen")) return false;
    menu.first_byte = ms(s.arrival_ns(0) - t0);
    size_t from = s.output.size();
    s.send("x");
    if (!shows(s, from, "Player names:", "the player menu")) return false;
    if (!cursor_keys(b, s, {"\x1b[B", "\x1b[A"}, menu)) return false;
    read_memory(s, menu);
    from = s.output.size();
    s.send("\r");
    if (!shows(s, from, "Shot", "the score sheet")) return false;
    if (!cursor_keys(b, s, {"\x1b[A", "\x1b[B"}, sheet)) return false;
    read_memory(s, sheet);
    s.signal(SIGTERM);
    s.finish(2000);
    b.menu_runs.push_back(menu);
    b.sheet_runs.push_back(sheet);
    return true;
}

double median_of(const std::vector<Sample>& runs, double Sample::*value) {
    std::vector<double> v;
    for (const Sample& s : runs)
        if (s.*value >= 0) v.push_back(s.*value);
    return percentile(v, 0.5);
}

void cell(double value, double floor) {
    if (value < 0)
        printf(" %9s %6s", "-", "");
    else if (floor > 0)
        printf(" %9.2f %5.2fx", value, value / floor);
    else
        printf(" %9.2f %6s", value, "");
}

void print_table(const Bench& b) {
    printf("\n%-38s %9s %16s %16s\n", "median of the rounds", "floor", "varlo menu", "varlo sheet");
    for (const Column& c : kColumns) {
        double floor = median_of(b.floor_runs, c.value);
        printf("%-32s %5s %9.2f", c.name, c.unit, floor);
        cell(median_of(b.menu_runs, c.value), floor);
        cell(median_of(b.sheet_runs, c.value), floor);
        printf("\n");
    }
}

struct Goal {
    const char* what;
    double value, most;
};

// The goals on the player menu; false when one is missed.
bool print_goals(const Bench& b) {
    double floor_key = median_of(b.floor_runs, &Sample::key_median);
    double floor_first = median_of(b.floor_runs, &Sample::first_byte);
    const Goal goals[] = {
        {"menu: peak RSS, MB", median_of(b.menu_runs, &Sample::peak_rss), 2.2},
        {"menu: PSS, MB", median_of(b.menu_runs, &Sample::pss), 0.6},
        {"menu: key to screen, x the floor's",
         median_of(b.menu_runs, &Sample::key_median) / floor_key, 1.25},
        {"menu: first byte less the floor's, ms",
         median_of(b.menu_runs, &Sample::first_byte) - floor_first, 1.0},
    };
    bool all = true;
    printf("\n");
    for (const Goal& g : goals) {
        bool met = g.value <= g.most;
        all = all && met;
        printf("%-40s %7.2f  goal <= %-5.3g %s\n", g.what, g.value, g.most, met ? "met" : "MISSED");
    }
    return all;
}

// A full book, 40 players of 120 games, brought in by the real varlo-import.
bool write_book(const Bench& b, const std::string& importer) {
    fs::path csv = fs::path(b.dir) / "csv";
    fs::create_directory(csv);
    std::vector<std::string> args{importer, "--data", b.dir};
    for (const std::string& file : write_csv_book(csv.string())) args.push_back(file);
    bool ok = timed_run(args) >= 0;
    fs::remove_all(csv);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Bench b;
    b.varlo = VARLO_BIN_DEFAULT;
    b.floor = FLOOR_BIN_DEFAULT;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            b.rounds = atoi(argv[++i]);
        else if (strcmp(argv[i], "--keys") == 0 && i + 1 < argc)
            b.keys = atoi(argv[++i]);
        else
            b.varlo = fs::absolute(argv[i]).string();  // started from the book's folder
    }
    b.dir = make_scratch_dir(false);
    printf(
        "%s beside %s on an 80 x 25 pseudo-terminal, %d rounds in turn, %d keys a screen;\n"
        "a book of %d players of %d games\n",
        b.varlo.c_str(), b.floor.c_str(), b.rounds, b.keys, kCsvBookPlayers, kCsvBookGames);
    bool ok = write_book(b, VARLO_IMPORT_DEFAULT);
    if (!ok) fprintf(stderr, "varlo-import could not bring in the benchmark's book\n");
    // The order changes each round, so neither program always starts on a warm cache.
    for (int r = 0; ok && r < b.rounds; ++r)
        ok = r % 2 ? varlo_round(b) && floor_round(b) : floor_round(b) && varlo_round(b);
    if (ok) print_table(b);
    bool met = ok && print_goals(b);
    fs::remove_all(b.dir);
    return !ok ? 1 : met ? 0 : 2;
}
