// The watch of the data folder: one inotify descriptor on the folder and a pipe the signal
// handler writes, both polled in steps of at most kStepMs.
#include "helper/folder_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "helper/pdf_helper.h"
#include "storage/files.h"
#include "storage/system_files.h"

namespace {

// The longest single sleep in poll: every wait is a run of these, each bounded.
constexpr int kStepMs = 1000;

// What the signal handler and the waits share.
struct WatchSignals {
    int pipe[2] = {-1, -1};          // written once by the handler: the wait ends
    volatile sig_atomic_t stop = 0;  // SIGTERM or SIGINT came
    volatile sig_atomic_t busy = 0;  // an export runs: the signal ends the program
};
WatchSignals watch_signals;

void on_stop_signal(int sig) {
    watch_signals.stop = 1;
    if (watch_signals.busy) {
        kill_running_helper();
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    int saved = errno;
    char byte = 1;
    ssize_t written = write(watch_signals.pipe[1], &byte, 1);  // a full pipe holds the news
    (void)written;
    errno = saved;
}

// A data file's name: one ending in ".seq" (the names, the directory, a score file) or
// ".rnd" (the course records), any case; not the save's temporaries, which end in ".tmp".
bool data_file(const char* name) {
    return data_file_name(name, strlen(name));
}

// Polls the descriptor (or none, -1) and the signal pipe for at most timeout_ms, in steps.
// 1: the descriptor is readable, 0: the time passed, -1: stopped.
int wait_readable(int fd, int timeout_ms) {
    while (timeout_ms > 0) {
        if (watch_signals.stop) return -1;
        pollfd fds[2] = {{watch_signals.pipe[0], POLLIN, 0}, {fd, POLLIN, 0}};
        int step = timeout_ms < kStepMs ? timeout_ms : kStepMs;
        int n = poll(fds, fd >= 0 ? 2 : 1, step);
        if (n < 0 && errno != EINTR) return 0;
        if (watch_signals.stop) return -1;
        if (n > 0 && fd >= 0 && (fds[1].revents & POLLIN)) return 1;
        if (n >= 0) timeout_ms -= step;
    }
    return 0;
}

}  // namespace

void stop_watch_on_signals() {
    if (watch_signals.pipe[0] < 0 && pipe2(watch_signals.pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction stop = {};
    stop.sa_handler = on_stop_signal;
    sigemptyset(&stop.sa_mask);
    for (int sig : {SIGTERM, SIGINT}) sigaction(sig, &stop, nullptr);
}

void set_watch_busy(bool busy) {
    watch_signals.busy = busy;
}

bool watch_stopped() {
    return watch_signals.stop != 0;
}

FolderWatch::~FolderWatch() {
    close();
}

void FolderWatch::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool FolderWatch::open(const char* path) {
    close();
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return false;
    const uint32_t mask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE |
                          IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (inotify_add_watch(fd_, path, mask) < 0) {
        int error = errno;
        close();
        errno = error;
        return false;
    }
    return true;
}

FolderWatch::Event FolderWatch::wait(int timeout_ms, std::vector<std::string>& names) {
    for (;;) {
        int ready = wait_readable(fd_, timeout_ms);
        if (ready < 0) return Event::kStop;
        if (ready == 0) return Event::kQuiet;
        alignas(inotify_event) char buf[16 * 1024];
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) continue;
        bool changed = false, gone = false;
        for (char* p = buf; p < buf + n;) {
            const inotify_event* e = reinterpret_cast<const inotify_event*>(p);
            if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) gone = true;
            if (e->mask & IN_Q_OVERFLOW) changed = true;  // events lost: something changed
            if (e->len > 0 && data_file(e->name)) {
                changed = true;
                bool known = false;
                for (const std::string& name : names) known |= name == e->name;
                if (!known) names.emplace_back(e->name);
            }
            p += sizeof(inotify_event) + e->len;
        }
        if (gone) return Event::kGone;
        if (changed) return Event::kChanged;
    }
}

bool watch_pause(int timeout_ms) {
    return wait_readable(-1, timeout_ms) >= 0;
}

bool folder_there(const char* path) {
    return is_folder(path);
}
