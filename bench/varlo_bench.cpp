// Benchmarks of the real program on a pseudo-terminal: CPU while the title shimmers and while
// the player menu waits, and the bytes one key sends to the terminal. Each step of the table
// runs in order on one session; a later benchmark is one more step.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/pty_session.h"

namespace {

struct Figure {
    std::string name;
    double value;
    const char* unit;
    double goal;  // at most this; negative for a figure without a goal
};

struct Run {
    PtySession session;
    int seconds = 10;
    std::vector<Figure> figures;
    size_t menu_from = 0;  // where the menu's output begins
};

bool contains_from(const std::string& s, size_t from, const char* text) {
    return s.find(text, from) != std::string::npos;
}

// Percent of one core the program uses while the session is pumped for the run's seconds.
double cpu_percent(Run& run, size_t* bytes) {
    int64_t cpu0 = run.session.cpu_ns(), t0 = monotonic_ns();
    size_t n = run.session.pump(run.seconds * 1000);
    int64_t cpu1 = run.session.cpu_ns(), t1 = monotonic_ns();
    if (bytes) *bytes = n;
    return 100.0 * double(cpu1 - cpu0) / double(t1 - t0);
}

bool title_shown(Run& run) {
    int64_t t0 = monotonic_ns();
    for (int waited = 0; waited < 10000; waited += 10) {
        run.session.pump(10);
        if (contains_from(run.session.output, 0, "Press any key")) {
            run.figures.push_back({"start-up to the title", (monotonic_ns() - t0) / 1e6, "ms", -1});
            return true;
        }
    }
    fprintf(stderr, "the title screen did not appear\n");
    return false;
}

bool title_cpu(Run& run) {
    run.session.pump(500);
    size_t bytes = 0;
    double cpu = cpu_percent(run, &bytes);
    run.figures.push_back({"CPU while the title shimmers", cpu, "% of one core", 5.0});
    run.figures.push_back({"  bytes sent meanwhile", double(bytes), "bytes", -1});
    return true;
}

bool to_menu(Run& run) {
    run.menu_from = run.session.output.size();
    run.session.send("x");
    run.session.settle(700, 15000);
    if (contains_from(run.session.output, run.menu_from, "Player names:")) return true;
    fprintf(stderr, "the player menu did not appear\n");
    return false;
}

bool menu_idle_cpu(Run& run) {
    size_t bytes = 0;
    double cpu = cpu_percent(run, &bytes);
    run.figures.push_back({"CPU idle at the player menu", cpu, "% of one core", 0.5});
    run.figures.push_back({"  bytes sent meanwhile", double(bytes), "bytes", -1});
    return true;
}

bool down_key_bytes(Run& run) {
    size_t from = run.session.output.size();
    run.session.send("\x1b[B");
    size_t n = run.session.settle(300, 3000);
    run.figures.push_back({"bytes for one Down key in the menu", double(n), "bytes", 60});
    std::string shown;
    for (unsigned char c : run.session.output.substr(from)) {
        char esc[8];
        snprintf(esc, sizeof esc, c < 0x20 || c >= 0x7F ? "\\x%02x" : "%c", c);
        shown += esc;
    }
    printf("  Down key sent: %s\n", shown.c_str());
    return true;
}

bool memory(Run& run) {
    run.figures.push_back({"peak resident memory", double(run.session.peak_rss_kb()), "kB", -1});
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
    {"title", title_shown},
    {"title-cpu", title_cpu},
    {"menu", to_menu},
    {"menu-idle-cpu", menu_idle_cpu},
    {"down-key", down_key_bytes},
    {"memory", memory},
    {"exit", leave},
};

void report(const std::vector<Figure>& figures) {
    for (const Figure& f : figures) {
        if (f.goal < 0) {
            printf("%-38s %10.2f %s\n", f.name.c_str(), f.value, f.unit);
            continue;
        }
        printf("%-38s %10.2f %-14s goal <= %-5g %s\n", f.name.c_str(), f.value, f.unit, f.goal,
               f.value <= f.goal ? "met" : "MISSED");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string binary = VARLO_BIN_DEFAULT;
    Run run;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            run.seconds = atoi(argv[++i]);
        else
            binary = argv[i];
    }
    char dir_template[] = "/tmp/varlo-bench-XXXXXX";
    if (!mkdtemp(dir_template)) return 1;
    std::string dir = dir_template;
    printf("%s on an 80 x 25 pseudo-terminal in %s, %d s per CPU figure\n", binary.c_str(),
           dir.c_str(), run.seconds);
    bool ok = run.session.start(binary, dir);
    for (const Step& step : kSteps) {
        if (!ok) break;
        ok = step.run(run);
        if (!ok) fprintf(stderr, "step %s failed\n", step.name);
    }
    report(run.figures);
    run.session.finish(1000);
    std::filesystem::remove_all(dir);
    bool met = ok;
    for (const Figure& f : run.figures)
        if (f.goal >= 0 && f.value > f.goal) met = false;
    return met ? 0 : 2;
}
