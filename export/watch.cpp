// The watch: wait on the folder, let a save settle, export, say so; a folder gone is waited
// for, an export that fails is tried again at the next change.
#include "export/watch.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "storage/files.h"
#include "helper/folder_watch.h"
#include "text/shown_text.h"

namespace {

// A save is settled when the folder has been quiet this long (half a second, so the board is
// on disk within a second of a save); a folder that never goes quiet is exported after
// kLongestSettleMs all the same.
constexpr int kSettleMs = 500;
constexpr int kLongestSettleMs = 10000;
// How often a folder that went away is looked for.
constexpr int kLookAgainMs = 1000;

// The local time of day, as the run's line gives it.
std::string clock_now() {
    time_t now = time(nullptr);
    struct tm t;
    char text[32] = "";
    if (localtime_r(&now, &t) != nullptr) strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t);
    return text;
}

// What changed, for the run's line: the names, at most a few.
std::string what_changed(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size() && i < 4; ++i)
        text += (i ? ", " : "") + shown_bytes(names[i]);
    if (names.size() > 4) text += " and " + std::to_string(names.size() - 4) + " more";
    return text + " changed";
}

// One run of the export, told in one line after whatever the export said itself.
void export_once(const ExportOptions& options, const std::string& why, FILE* report) {
    set_watch_busy(true);
    int problems = export_book(options, report);
    set_watch_busy(false);
    if (problems == 0)
        fprintf(report, "varlo-export: %s: %s, export written\n", clock_now().c_str(), why.c_str());
    else
        fprintf(report,
                "varlo-export: %s: %s, export not written whole (%d %s); tried again at the "
                "next change\n",
                clock_now().c_str(), why.c_str(), problems, problems == 1 ? "problem" : "problems");
    fflush(report);
}

// Waits for the data folder to be there again, enters it and watches it; false when stopped
// first.
bool wait_for_folder(FolderWatch& watch, const char* data_dir, FILE* report) {
    watch.close();
    fprintf(report, "varlo-export: %s: data folder '%s' is gone; waiting for it\n",
            clock_now().c_str(), shown_bytes(data_dir).c_str());
    fflush(report);
    for (;;) {
        if (folder_there(data_dir) && enter_folder(data_dir) == 0 && watch.open(".")) return true;
        if (!watch_pause(kLookAgainMs)) return false;
    }
}

// After a change: waits until the folder has been quiet for kSettleMs (a save of several
// files is one change), or kLongestSettleMs at the most. kQuiet then, else what ended it.
FolderWatch::Event settle(FolderWatch& watch, std::vector<std::string>& changed) {
    for (int waited = 0; waited < kLongestSettleMs; waited += kSettleMs) {
        FolderWatch::Event more = watch.wait(kSettleMs, changed);
        if (more != FolderWatch::Event::kChanged) return more;
    }
    return FolderWatch::Event::kQuiet;
}

}  // namespace

int watch_and_export(const ExportOptions& options, const char* data_dir, FILE* report) {
    stop_watch_on_signals();
    FolderWatch watch;
    if (!watch.open(".")) {
        fprintf(report, "varlo-export: cannot watch '%s': %s\n", shown_bytes(data_dir).c_str(),
                strerror(errno));
        return 1;
    }
    export_once(options, "started", report);
    std::vector<std::string> changed;
    while (!watch_stopped()) {
        FolderWatch::Event event = watch.wait(60 * 60 * 1000, changed);
        if (event == FolderWatch::Event::kQuiet) continue;
        if (event == FolderWatch::Event::kChanged) event = settle(watch, changed);
        if (event == FolderWatch::Event::kStop || watch_stopped()) break;
        if (event == FolderWatch::Event::kGone) {
            if (!wait_for_folder(watch, data_dir, report)) break;
            export_once(options, "data folder back", report);
        } else {
            export_once(options, what_changed(changed), report);
        }
        changed.clear();
    }
    fprintf(report, "varlo-export: %s: watch ended\n", clock_now().c_str());
    return 0;
}
