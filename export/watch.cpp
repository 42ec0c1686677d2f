// The watch: wait on the folder by its name, let a change settle, export, say so; a folder
// gone is waited for and caught up with when back, an export that fails is tried again after
// a while, and nothing wakes the watch while nothing is to be done.
#include "export/watch.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "helper/folder_watch.h"
#include "storage/files.h"
#include "text/shown_text.h"

namespace {

// How long the folder must be quiet before the export runs, in ms. A save of VARLO ends in
// the rename of its file, and a save of several files holds the folder's write lock, which
// the export waits for: after a rename a moment is enough to take in the rest of a burst.
// Files made, written or removed by other tools (a copy, a restore) settle for longer; a
// folder that never goes quiet is exported after kLongestSettleMs all the same.
constexpr int kSavedQuietMs = 30;
constexpr int kQuietMs = 500;
constexpr int kLongestSettleMs = 10000;
// The longest sleep with nothing to do; only a bound, as every change wakes the watch.
constexpr int kIdleMs = 60 * 60 * 1000;
// An export that could not be written is tried again after kFirstRetryMs, then twice as
// long each time up to kLongestRetryMs, until one is written or a change comes.
constexpr int kFirstRetryMs = 1000;
constexpr int kLongestRetryMs = 60 * 1000;

// What the export after a folder's return follows, for its line.
const char kBackWhy[] = "data folder back";

// The watched folder, for the export's word that it now reads the folder.
struct WatchedFolder {
    FolderWatch folder;  // the data folder, by its name
};
WatchedFolder watched;

// The export holds the read lock: every change seen so far is in what it reads.
void forget_seen_changes() {
    watched.folder.forget_changes();
}

long long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// The local time of day, as the run's line gives it.
std::string clock_now() {
    time_t now = time(nullptr);
    struct tm t;
    char text[32] = "";
    if (localtime_r(&now, &t) != nullptr) strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t);
    return text;
}

void say(FILE* report, const std::string& what) {
    fprintf(report, "varlo-export: %s: %s\n", clock_now().c_str(), what.c_str());
    fflush(report);
}

// What changed, for the run's line: the names, at most a few.
std::string what_changed(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size() && i < 4; ++i)
        text += (i ? ", " : "") + shown_bytes(names[i]);
    if (names.size() > 4) text += " and " + std::to_string(names.size() - 4) + " more";
    return text + " changed";
}

// The export to come: why, and when it is due.
struct NextExport {
    bool due = false;          // an export is to run
    std::string why;           // what it follows, for its line
    long long at_ms = 0;       // when (the monotonic clock)
    long long first_ms = 0;    // when the change it follows began settling, 0 for a retry
    int retry_ms = kFirstRetryMs;  // the wait before the next try after a failure
};

// A change came: the export runs once the folder has been quiet for quiet_ms.
void settle(NextExport& next, const std::string& why, int quiet_ms) {
    long long now = now_ms();
    if (!next.due || next.first_ms == 0) next.first_ms = now;
    // The changes that follow a folder's return are part of its coming back.
    if (!next.due || next.why != kBackWhy) next.why = why;
    next.due = true;
    long long latest = next.first_ms + kLongestSettleMs;
    next.at_ms = now + quiet_ms < latest ? now + quiet_ms : latest;
}

void say_gone(FILE* report, const char* data_dir) {
    say(report, "'" + shown_bytes(data_dir) + "': data folder gone; waiting for it");
}

// Runs the export in the folder under the name data_dir, and tells it in one line (run: how
// it ended); an export that could not be written is set to run again after its backoff.
// False when the watch was asked to end.
bool export_now(const ExportOptions& options, const char* data_dir, NextExport& next,
                FILE* report, ExportRun& run) {
    next.due = false;
    run = ExportRun{};
    // The watch stands outside the folder between exports: a folder removed while a process
    // stands in it tells its watch nothing.
    int error = watched.folder.still_there() ? enter_folder(data_dir) : ENOENT;
    if (error != 0) {
        say_gone(report, data_dir);
        return true;
    }
    ExportOptions o = options;
    o.stop_asked = watch_stopped;
    o.reading = forget_seen_changes;
    o.run = &run;
    int problems = export_book(o, report);
    enter_folder("/");
    if (run.stopped || watch_stopped()) return false;
    std::string line = next.why + ", export ";
    if (problems == 0) {
        next.retry_ms = kFirstRetryMs;
        say(report, line + "written");
        return true;
    }
    line += "not written whole (" + std::to_string(problems) +
            (problems == 1 ? " problem)" : " problems)");
    if (problems == run.book_problems) {
        // Only a change of the data folder can mend the book: nothing is tried before it.
        next.retry_ms = kFirstRetryMs;
        say(report, line + "; tried again at the next change");
        return true;
    }
    say(report, line + "; tried again in " + std::to_string(next.retry_ms / 1000) + " s");
    next = NextExport{true, "tried again", now_ms() + next.retry_ms, 0, next.retry_ms};
    next.retry_ms = next.retry_ms * 2 < kLongestRetryMs ? next.retry_ms * 2 : kLongestRetryMs;
    return true;
}

}  // namespace

int watch_and_export(const ExportOptions& options, const char* data_dir, FILE* report) {
    stop_watch_on_signals();
    FolderWatch& watch = watched.folder;
    if (!watch.follow(data_dir)) {
        fprintf(report, "varlo-export: cannot watch '%s': %s\n", shown_bytes(data_dir).c_str(),
                strerror(errno));
        return kWatchCannotStart;
    }
    NextExport next{true, "started", now_ms(), 0, kFirstRetryMs};
    ExportRun run;
    // A folder that holds no book at the start is no folder to watch: a wrong name.
    if (export_now(options, data_dir, next, report, run) && run.no_book) return kWatchCannotStart;
    std::vector<std::string> changed;
    while (!watch_stopped()) {
        long long left = next.due ? next.at_ms - now_ms() : kIdleMs;
        if (next.due && left <= 0) {
            if (!export_now(options, data_dir, next, report, run)) break;
            changed.clear();
            continue;
        }
        switch (watch.wait(static_cast<int>(left), changed)) {
            case FolderWatch::Event::kStop: break;
            case FolderWatch::Event::kQuiet: break;
            case FolderWatch::Event::kSaved: settle(next, what_changed(changed), kSavedQuietMs); break;
            case FolderWatch::Event::kChanged: settle(next, what_changed(changed), kQuietMs); break;
            case FolderWatch::Event::kGone:
                // Nothing is exported while the folder is gone: the board stays as it is.
                next.due = false;
                changed.clear();
                say_gone(report, data_dir);
                break;
            case FolderWatch::Event::kBack:
                changed.clear();
                settle(next, kBackWhy, kQuietMs);
                break;
        }
    }
    say(report, "watch ended");
    return 0;
}
