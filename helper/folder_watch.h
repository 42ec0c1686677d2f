// The data folder watched for saves, by its name: inotify on the folder while it is there, on
// its parent while it is gone, and the mount table for a folder mounted over or away; one
// wait that SIGTERM and SIGINT end at once. For varlo-export's watch mode, which writes the
// export again after each save.
#pragma once
#include <string>
#include <vector>

// Installs the watch's answer to SIGTERM and SIGINT: any wait of the watch ends
// (FolderWatch::Event::kStop), a running PDF helper is killed, and watch_stopped() tells the
// export to place no further file.
void stop_watch_on_signals();
// True once SIGTERM or SIGINT came.
bool watch_stopped();

class FolderWatch {
  public:
    FolderWatch() = default;
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches the folder named path (absolute), by that name, for files written whole, made, renamed in or
    // out, or removed, and for the folder's own going. False with errno set when it cannot be
    // watched now.
    bool follow(const char* path);
    void close();

    enum class Event {
        kSaved,    // a data file was renamed in whole (how a save ends): names has it
        kChanged,  // a data file was made, written, removed or renamed away: names has it
        kQuiet,    // nothing within the time
        kGone,     // the folder under the name went (removed, moved away, unmounted)
        kBack,     // a folder is under the name again, and watched
        kStop,     // SIGTERM or SIGINT
    };
    // Waits up to timeout_ms for the next event; a change of any file but a data file (a
    // name ending in ".seq" or ".rnd", any case) is passed over. After kGone the wait
    // watches for the name to come back.
    Event wait(int timeout_ms, std::vector<std::string>& names);
    // Drops the changes that came so far (the export about to read them has them); a going
    // of the folder among them is kept for the next wait.
    void forget_changes();
    // Whether the name is still the watched folder; when it is not, the folder is taken
    // for gone (as the next wait would say) and the name's return is watched for. A folder
    // removed while a process stands in it tells nothing until that process leaves it.
    bool still_there();

  private:
    Event read_folder_events(std::vector<std::string>& names);
    bool watch_parent();
    bool same_folder() const;

    std::string path_;               // the folder's name, absolute
    int folder_fd_ = -1;             // inotify on the folder while it is there, or -1
    int parent_fd_ = -1;             // inotify on the parent while the folder is gone, or -1
    int mounts_fd_ = -1;             // the mount table, polled for a change, or -1
    unsigned long long device_ = 0;  // the watched folder's device and number
    unsigned long long inode_ = 0;
    bool gone_pending_ = false;  // forget_changes saw the folder go: the next wait says so
    int look_ms_ = 0;            // while even the parent is gone: the next look's delay
};
