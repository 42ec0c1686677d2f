// The data folder watched for saves: inotify on the folder, a wait of bounded steps that a
// SIGTERM or SIGINT ends at once, and whether the folder is still there. For varlo-export's
// watch mode, which writes the export again after each save.
#pragma once
#include <string>
#include <vector>

// Installs the watch's answer to SIGTERM and SIGINT: while the watch waits, the wait ends
// (FolderWatch::Event::kStop); while set_watch_busy(true) (an export runs) the running PDF
// helper is killed and the signal ends the program as it would have.
void stop_watch_on_signals();
void set_watch_busy(bool busy);
// True once SIGTERM or SIGINT came.
bool watch_stopped();

class FolderWatch {
  public:
    FolderWatch() = default;
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches the folder at path for files written whole, made, renamed in or out, or
    // removed, and for the folder's own going. False with errno set when it cannot be watched.
    bool open(const char* path);
    void close();

    enum class Event {
        kChanged,  // a data file changed: its name added to the names given
        kQuiet,    // nothing within the time
        kGone,     // the folder was removed or moved away
        kStop,     // SIGTERM or SIGINT
    };
    // Waits up to timeout_ms for the next change of a data file (a name ending in ".seq" or
    // ".rnd", any case); other names are passed over.
    Event wait(int timeout_ms, std::vector<std::string>& names);

  private:
    int fd_ = -1;  // the inotify instance, or -1
};

// Waits up to timeout_ms, or until SIGTERM or SIGINT: false when stopped.
bool watch_pause(int timeout_ms);
// Whether path is a folder now.
bool folder_there(const char* path);
