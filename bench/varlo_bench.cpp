// Benchmarks of the real program on a pseudo-terminal, over a seeded book: start-up, CPU while
// the title shimmers and while the menu waits, and on the player menu, the score sheet and the
// course picker the bytes and the time of each key's screen update; beside it a peer, a menu
// of 20 items drawn by dialog (and whiptail when installed) on the same kind of terminal.
// Each step of the table runs in order on one session; a later benchmark is one more step.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/pty_session.h"
#include "tests/support/seed_book.h"

namespace {

constexpr int kQuietMs = 10;  // no byte for this long ends a key's screen update
constexpr int kStarts = 10;   // start-up is timed over this many starts
constexpr int kEscTries = 20;
constexpr double kWipePausesMs = 120;  // the start-up wipe's twelve 10 ms pauses

struct Figure {
    std::string name;
    double value;
    const char* unit;
    double goal;         // at most this; negative for a figure without a goal
    bool below = false;  // the goal is under goal, not at most
};

bool met(const Figure& f) {
    return f.below ? f.value < f.goal : f.value <= f.goal;
}

// A program beside which varlo is measured: started on the same pseudo-terminal, it shows a
// menu; shows is a text of that screen, complete once nothing more comes for 200 ms.
struct Peer {
    const char* name;
    std::vector<std::string> argv;
    const char* shows;
    double first_byte_ms = -1;  // median of the starts
    double peak_rss_mb = -1;    // median of the starts, read on its menu
};

struct Run {
    std::string binary, dir;
    PtySession session;
    int seconds = 10;
    int keys = 1000;
    std::vector<Figure> figures;
    double first_byte_ms = -1;  // varlo's start-up to the first byte (median)
    double menu_rss_mb = -1;    // varlo's peak resident memory on the player menu
    std::vector<Peer> peers;    // those installed, measured
};

void figure(Run& run, const std::string& name, double value, const char* unit, double goal = -1) {
    run.figures.push_back({name, value, unit, goal});
}

// The start-up of a fresh program: the first byte, the first frame (the blank screen the wipe
// starts from), and the last byte of the first complete title screen.
bool one_start(Run& run, std::vector<double> (&times)[3]) {
    PtySession s;
    int64_t t0 = monotonic_ns();
    if (!s.start(run.binary, run.dir)) return false;
    if (!s.wait_for("Press any key", 0, 5000)) return false;
    s.settle(5, 1000);
    size_t blank = s.output.find("\x1b[2J");
    if (blank == std::string::npos) return false;
    times[0].push_back(ms(s.arrival_ns(0) - t0));
    times[1].push_back(ms(s.arrival_ns(blank + 3) - t0));
    times[2].push_back(ms(s.arrival_ns(s.output.size() - 1) - t0));
    s.signal(SIGTERM);
    s.finish(2000);
    return true;
}

bool startup(Run& run) {
    std::vector<double> times[3];
    for (int i = 0; i < kStarts; ++i)
        if (!one_start(run, times)) {
            fprintf(stderr, "the title screen did not appear\n");
            return false;
        }
    double title = percentile(times[2], 0.5);
    run.first_byte_ms = percentile(times[0], 0.5);
    figure(run, "start-up to the first byte (median)", run.first_byte_ms, "ms", 50);
    figure(run, "start-up to the first frame (median)", percentile(times[1], 0.5), "ms", 50);
    figure(run, "start-up to the complete title (median)", title, "ms");
    figure(run, "  the same less the wipe's 120 ms pauses", title - kWipePausesMs, "ms", 50);
    return true;
}

// Percent of one core the program uses while the session is pumped for the run's seconds.
double cpu_percent(Run& run, size_t* bytes) {
    int64_t cpu0 = run.session.cpu_ns(), t0 = monotonic_ns();
    size_t n = run.session.pump(run.seconds * 1000);
    int64_t cpu1 = run.session.cpu_ns(), t1 = monotonic_ns();
    if (bytes) *bytes = n;
    return 100.0 * double(cpu1 - cpu0) / double(t1 - t0);
}

bool wait_for(Run& run, size_t from, const char* text, const char* screen) {
    if (run.session.wait_for(text, from, 10000)) {
        run.session.settle(200, 5000);
        return true;
    }
    fprintf(stderr, "the %s did not appear\n", screen);
    return false;
}

bool start_session(Run& run) {
    return run.session.start(run.binary, run.dir) &&
           wait_for(run, 0, "Press any key", "title screen");
}

bool title_cpu(Run& run) {
    size_t bytes = 0;
    double cpu = cpu_percent(run, &bytes);
    figure(run, "CPU while the title shimmers", cpu, "% of one core", 5.0);
    figure(run, "  bytes sent meanwhile", double(bytes), "bytes");
    return true;
}

bool to_menu(Run& run) {
    size_t from = run.session.output.size();
    run.session.send("x");
    return wait_for(run, from, "Player names:", "player menu");
}

// Peak resident memory (VmHWM) as the player menu first stands on the screen.
bool menu_memory(Run& run) {
    run.menu_rss_mb = double(run.session.peak_rss_kb()) / 1024;
    figure(run, "player menu: peak resident memory", run.menu_rss_mb, "MB", 2.6);
    return true;
}

bool menu_idle_cpu(Run& run) {
    size_t bytes = 0;
    double cpu = cpu_percent(run, &bytes);
    figure(run, "CPU idle at the player menu", cpu, "% of one core", 0.5);
    figure(run, "  bytes sent meanwhile", double(bytes), "bytes");
    return true;
}

// The run's count of cursor keys, taken from keys in turn, each sent once the update of the
// one before it is complete.
bool cursor_keys(Run& run, const char* screen, std::vector<const char*> keys) {
    std::vector<double> latency, bytes;
    int silent = 0;
    for (int i = 0; i < run.keys; ++i) {
        Response r = run.session.respond(keys[size_t(i) % keys.size()], kQuietMs, 1000);
        if (r.bytes == 0) {
            ++silent;
            continue;
        }
        latency.push_back(ms(r.last_ns));
        bytes.push_back(double(r.bytes));
    }
    std::string s = screen;
    figure(run, s + ": cursor move, bytes (median)", percentile(bytes, 0.5), "bytes");
    figure(run, s + ": cursor move, bytes (largest)", percentile(bytes, 1), "bytes", 150);
    figure(run, s + ": key to screen (median)", percentile(latency, 0.5), "ms", 2);
    figure(run, s + ": key to screen (99th percentile)", percentile(latency, 0.99), "ms");
    if (silent > 0) figure(run, s + ": keys with no update", silent, "keys", 0);
    return true;
}

// The whole screen sent again, as after a resize.
bool full_redraw(Run& run, const char* screen) {
    run.session.signal(SIGWINCH);
    Response r = run.session.respond("", 50, 2000);
    figure(run, std::string(screen) + ": full redraw", double(r.bytes), "bytes");
    return r.bytes > 0;
}

// Keys that move a page: the bytes of each (a page of the table drawn anew).
bool page_keys(Run& run, const char* screen, const char* there, const char* back) {
    std::vector<double> bytes;
    for (int i = 0; i < 20; ++i) {
        Response r = run.session.respond(i % 2 ? back : there, 50, 2000);
        bytes.push_back(double(r.bytes));
    }
    figure(run, std::string(screen) + ": page key, bytes (median)", percentile(bytes, 0.5),
           "bytes");
    return true;
}

bool menu_cursor(Run& run) {
    return cursor_keys(run, "player menu", {"\x1b[B", "\x1b[A"});
}
bool menu_redraw(Run& run) {
    return full_redraw(run, "player menu");
}

// Esc alone can only be told from the start of a sequence by the pause after it: the time
// from the Esc that abandons a name's editing to the first byte of the menu drawn again.
bool lone_esc(Run& run) {
    std::vector<double> acted;
    for (int i = 0; i < kEscTries; ++i) {
        if (run.session
                .respond("\x1b"
                         "e",
                         kQuietMs, 1000)
                .bytes == 0)
            break;
        Response r = run.session.respond("\x1b", kQuietMs, 1000);
        if (r.bytes > 0) acted.push_back(ms(r.first_ns));
    }
    if (acted.size() != size_t(kEscTries)) {
        fprintf(stderr, "Esc did not end the name editor\n");
        return false;
    }
    figure(run, "lone Esc acting (median)", percentile(acted, 0.5), "ms");
    figure(run, "lone Esc acting (slowest)", percentile(acted, 1), "ms", 30);
    return true;
}

bool open_sheet(Run& run) {
    size_t from = run.session.output.size();
    run.session.send("\r");
    return wait_for(run, from, "Shot", "score sheet");
}
bool sheet_cursor(Run& run) {
    return cursor_keys(run, "score sheet", {"\x1b[A", "\x1b[B"});
}
bool sheet_page(Run& run) {
    return page_keys(run, "score sheet", "\x1b[5~", "\x1b[6~");
}
bool sheet_redraw(Run& run) {
    return full_redraw(run, "score sheet");
}

// From the Date column of the insertion line: Enter twice to Place, Alt-S.
bool open_picker(Run& run) {
    size_t from = run.session.output.size();
    run.session.send("\r");
    run.session.settle(50, 1000);
    run.session.send("\r");
    run.session.settle(50, 1000);
    run.session.send("\x1bs");
    return wait_for(run, from, "Course Names:", "course picker");
}
bool picker_cursor(Run& run) {
    return cursor_keys(run, "course picker", {"\x1b[B", "\x1b[A"});
}
bool picker_page(Run& run) {
    return page_keys(run, "course picker", "\x1b[6~", "\x1b[5~");
}
bool picker_redraw(Run& run) {
    return full_redraw(run, "course picker");
}

// Esc out of the picker and the sheet; the sheet asks to save (the picker was opened), N.
bool back_to_menu(Run& run) {
    size_t from = run.session.output.size();
    run.session.send("\x1b");
    if (!wait_for(run, from, "Shot", "score sheet")) return false;
    from = run.session.output.size();
    run.session.send("\x1b");
    if (!wait_for(run, from, "Save", "save question")) return false;
    from = run.session.output.size();
    run.session.send("n");
    return wait_for(run, from, "Player names:", "player menu");
}

bool memory(Run& run) {
    figure(run, "peak resident memory", double(run.session.peak_rss_kb()) / 1024, "MB", 8);
    return true;
}

// A menu of 20 names, the player menu's task, for the peers.
std::vector<std::string> menu_args(std::vector<std::string> argv) {
    for (int i = 1; i <= 20; ++i) {
        argv.push_back(std::to_string(i));
        argv.push_back("PLAYER " + std::to_string(i));
    }
    return argv;
}

bool in_path(const char* name) {
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string file = dirs.substr(at, end - at) + "/" + name;
        if (access(file.c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

// The peer started as varlo is in the start-up step: the first byte timed from the fork in
// the same way, the peak resident memory read once its menu has stood for 200 ms.
bool measure_peer(Run& run, Peer& peer) {
    std::vector<double> first, rss;
    for (int i = 0; i < kStarts; ++i) {
        PtySession s;
        int64_t t0 = monotonic_ns();
        if (!s.start(peer.argv, run.dir) || !s.wait_for(peer.shows, 0, 5000)) {
            fprintf(stderr, "%s did not show its menu: not measured\n", peer.name);
            return false;
        }
        s.settle(200, 2000);
        first.push_back(ms(s.arrival_ns(0) - t0));
        rss.push_back(double(s.peak_rss_kb()) / 1024);
        s.signal(SIGTERM);
        s.finish(2000);
    }
    peer.first_byte_ms = percentile(first, 0.5);
    peer.peak_rss_mb = percentile(rss, 0.5);
    return true;
}

// dialog is the peer of the first-byte goal: varlo's first byte comes sooner than its. When
// it is not installed (or shows no menu) the goal is skipped; whiptail is measured when it
// is there. Each menu is 24 rows by 40 columns, 16 of its 20 names in view.
bool peers(Run& run) {
    Peer all[] = {
        {"dialog", menu_args({"dialog", "--menu", "Player names:", "24", "40", "16"}), "Cancel"},
        {"whiptail", menu_args({"whiptail", "--menu", "Player names:", "24", "40", "16"}),
         "Cancel"},
    };
    for (Peer& peer : all) {
        bool dialog = strcmp(peer.name, "dialog") == 0;
        if (!in_path(peer.name)) {
            printf("%s is not installed: %s\n", peer.name,
                   dialog ? "varlo's first byte is not compared with its (goal skipped)"
                          : "not measured");
            continue;
        }
        if (!measure_peer(run, peer)) continue;
        run.peers.push_back(peer);
        if (dialog) {
            Figure f{"start-up to the first byte, under dialog's", run.first_byte_ms, "ms",
                     peer.first_byte_ms, true};
            run.figures.push_back(f);
        }
    }
    return true;
}

bool leave(Run& run) {
    run.session.send("\x1bx");
    int status = run.session.finish(5000);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    fprintf(stderr, "Alt-X did not end the program cleanly (wait status %d)\n", status);
    return false;
}

struct Step {
    const char* name;
    bool (*run)(Run&);
};

const Step kSteps[] = {
    {"startup", startup},
    {"peers", peers},
    {"title", start_session},
    {"title-cpu", title_cpu},
    {"menu", to_menu},
    {"menu-memory", menu_memory},
    {"menu-idle-cpu", menu_idle_cpu},
    {"menu-cursor", menu_cursor},
    {"menu-redraw", menu_redraw},
    {"lone-esc", lone_esc},
    {"sheet", open_sheet},
    {"sheet-cursor", sheet_cursor},
    {"sheet-page", sheet_page},
    {"sheet-redraw", sheet_redraw},
    {"picker", open_picker},
    {"picker-cursor", picker_cursor},
    {"picker-page", picker_page},
    {"picker-redraw", picker_redraw},
    {"back-to-menu", back_to_menu},
    {"memory", memory},
    {"exit", leave},
};

void report(const std::vector<Figure>& figures) {
    for (const Figure& f : figures) {
        if (f.goal < 0) {
            printf("%-46s %9.2f %s\n", f.name.c_str(), f.value, f.unit);
            continue;
        }
        printf("%-46s %9.2f %-14s goal %-2s %-5.3g %s\n", f.name.c_str(), f.value, f.unit,
               f.below ? "<" : "<=", f.goal, met(f) ? "met" : "MISSED");
    }
}

// varlo and its peers side by side: each one's menu on the same 80 x 25 pseudo-terminal.
void report_peers(const Run& run) {
    if (run.peers.empty()) return;
    printf("\n%-46s %12s %12s\n", "a menu on the same pseudo-terminal", "first byte",
           "peak memory");
    printf("%-46s %9.2f ms %9.2f MB\n", "varlo (player menu)", run.first_byte_ms, run.menu_rss_mb);
    for (const Peer& p : run.peers)
        printf("%-46s %9.2f ms %9.2f MB\n", (std::string(p.name) + " --menu, 20 items").c_str(),
               p.first_byte_ms, p.peak_rss_mb);
}

}  // namespace

int main(int argc, char** argv) {
    Run run;
    run.binary = VARLO_BIN_DEFAULT;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            run.seconds = atoi(argv[++i]);
        else if (strcmp(argv[i], "--keys") == 0 && i + 1 < argc)
            run.keys = atoi(argv[++i]);
        else
            run.binary = argv[i];
    }
    char dir_template[] = "/tmp/varlo-bench-XXXXXX";
    if (!mkdtemp(dir_template)) return 1;
    run.dir = dir_template;
    printf(
        "%s on an 80 x 25 pseudo-terminal in %s, over a book of %d games and %d courses;\n"
        "%d s per CPU figure, %d keys per screen\n",
        run.binary.c_str(), run.dir.c_str(), kSeedGames, kSeedCourses, run.seconds, run.keys);
    bool ok = seed_book(run.dir);
    if (!ok) fprintf(stderr, "the book could not be written\n");
    for (const Step& step : kSteps) {
        if (!ok) break;
        ok = step.run(run);
        if (!ok) fprintf(stderr, "step %s failed\n", step.name);
    }
    report(run.figures);
    report_peers(run);
    run.session.finish(1000);
    std::filesystem::remove_all(run.dir);
    bool all_met = ok;
    for (const Figure& f : run.figures)
        if (f.goal >= 0 && !met(f)) all_met = false;
    return all_met ? 0 : 2;
}
