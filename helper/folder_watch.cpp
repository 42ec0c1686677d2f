// The watch of the data folder by its name: one inotify descriptor on the folder (or, while it
// is gone, on its parent), the mount table and a pipe the signal handler writes, all in one
// poll that sleeps until one of them speaks or the caller's time is up.
#include "helper/folder_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "helper/pdf_helper.h"
#include "storage/files.h"
#include "storage/system_files.h"

namespace {

// While even the folder's parent is gone nothing can be watched: the name is looked for
// after kFirstLookMs, then twice as long each time up to kLongestLookMs.
constexpr int kFirstLookMs = 1000;
constexpr int kLongestLookMs = 60 * 1000;

// What the signal handler and the waits share.
struct WatchSignals {
    int pipe[2] = {-1, -1};          // written once by the handler: the wait ends
    volatile sig_atomic_t stop = 0;  // SIGTERM or SIGINT came
};
WatchSignals watch_signals;

void on_stop_signal(int) {
    int saved = errno;
    watch_signals.stop = 1;
    // A chart being drawn ends with the watch; the export sees the helper gone and stops.
    kill_running_helper();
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

long long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// A new inotify descriptor watching path with mask: the descriptor, or -1 with errno set.
int inotify_on(const char* path, uint32_t mask) {
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return -1;
    if (inotify_add_watch(fd, path, mask) < 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Reads the parent's events, which only wake the wait to look at the name again; false when
// the parent itself went, so nothing more comes from it.
bool parent_stays(int fd) {
    bool stays = true;
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        for (char* p = buf; p < buf + n;) {
            const inotify_event* e = reinterpret_cast<const inotify_event*>(p);
            p += sizeof(inotify_event) + e->len;
            if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) stays = false;
        }
    return stays;
}

bool folder_there(const char* path) {
    return is_folder(path);
}

}  // namespace

void stop_watch_on_signals() {
    if (watch_signals.pipe[0] < 0 && pipe2(watch_signals.pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction stop = {};
    stop.sa_handler = on_stop_signal;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT}) sigaction(sig, &stop, nullptr);
}

bool watch_stopped() {
    return watch_signals.stop != 0;
}

FolderWatch::~FolderWatch() {
    close();
}

void FolderWatch::close() {
    close_fd(folder_fd_);
    close_fd(parent_fd_);
    if (mounts_fd_ >= 0) input_close(mounts_fd_);
    mounts_fd_ = -1;
    gone_pending_ = false;
}

bool FolderWatch::follow(const char* path) {
    close();
    path_ = path;
    const uint32_t mask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE |
                          IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
    folder_fd_ = inotify_on(path, mask);
    if (folder_fd_ < 0) return false;
    folder_identity(path, &device_, &inode_);
    // A folder mounted over the name, or its file system unmounted and mounted again, shows
    // in the mount table and nowhere else. Without it the watch still follows every other way.
    long long size = 0;
    int error = 0;
    mounts_fd_ = input_open("/proc/self/mountinfo", &size, &error);
    look_ms_ = kFirstLookMs;
    return true;
}

// Whether the name is still the folder being watched.
bool FolderWatch::same_folder() const {
    unsigned long long device = 0, inode = 0;
    return folder_identity(path_.c_str(), &device, &inode) && device == device_ && inode == inode_;
}

// The folder went: from now on its parent is watched for the name's return (made, or
// renamed in). False when even the parent cannot be watched (then the name is looked for).
bool FolderWatch::watch_parent() {
    close_fd(folder_fd_);
    close_fd(parent_fd_);
    std::string parent = path_.substr(0, path_.rfind('/'));
    if (parent.empty()) parent = "/";
    parent_fd_ = inotify_on(parent.c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF |
                                                IN_MOVE_SELF | IN_ONLYDIR);
    return parent_fd_ >= 0;
}

FolderWatch::Event FolderWatch::read_folder_events(std::vector<std::string>& names) {
    Event found = Event::kQuiet;
    alignas(inotify_event) char buf[16 * 1024];
    for (ssize_t n; (n = read(folder_fd_, buf, sizeof buf)) > 0;) {
        for (char* p = buf; p < buf + n;) {
            const inotify_event* e = reinterpret_cast<const inotify_event*>(p);
            p += sizeof(inotify_event) + e->len;
            if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                found = Event::kGone;
                continue;
            }
            bool lost = e->mask & IN_Q_OVERFLOW;  // events lost: something changed
            if (!lost && (e->len == 0 || !data_file(e->name))) continue;
            if (found != Event::kGone)
                found = (e->mask & IN_MOVED_TO) && found != Event::kChanged ? Event::kSaved
                                                                            : Event::kChanged;
            std::string name = lost ? "?" : e->name;
            bool known = false;
            for (const std::string& had : names) known |= had == name;
            if (!known) names.push_back(name);
        }
    }
    return found;
}

bool FolderWatch::still_there() {
    if (folder_fd_ >= 0 && same_folder()) return true;
    if (folder_fd_ >= 0) watch_parent();
    return false;
}

void FolderWatch::forget_changes() {
    std::vector<std::string> names;
    if (folder_fd_ >= 0 && read_folder_events(names) == Event::kGone) gone_pending_ = true;
}

FolderWatch::Event FolderWatch::wait(int timeout_ms, std::vector<std::string>& names) {
    const long long deadline = now_ms() + timeout_ms;
    for (;;) {
        if (watch_signals.stop) return Event::kStop;
        if (gone_pending_) {
            gone_pending_ = false;
            watch_parent();
            return Event::kGone;
        }
        if (folder_fd_ < 0 && folder_there(path_.c_str()) && follow(path_.c_str()))
            return Event::kBack;
        // A parent that went may be back too: watched again, else looked at after a while.
        if (folder_fd_ < 0 && parent_fd_ < 0 && watch_parent()) continue;
        long long left = deadline - now_ms();
        if (left <= 0) return Event::kQuiet;
        int step = static_cast<int>(left);
        if (folder_fd_ < 0 && parent_fd_ < 0) {
            step = step < look_ms_ ? step : look_ms_;
            look_ms_ = look_ms_ * 2 < kLongestLookMs ? look_ms_ * 2 : kLongestLookMs;
        }
        int watched = folder_fd_ >= 0 ? folder_fd_ : parent_fd_;
        pollfd fds[3] = {{watch_signals.pipe[0], POLLIN, 0},
                         {watched, POLLIN, 0},
                         {mounts_fd_, POLLPRI, 0}};
        int n = poll(fds, 3, step);
        if (n < 0 && errno != EINTR) return Event::kQuiet;
        if (watch_signals.stop) return Event::kStop;
        if (n <= 0) continue;
        if ((fds[2].revents & (POLLPRI | POLLERR)) && folder_fd_ >= 0 && !same_folder()) {
            watch_parent();
            return Event::kGone;
        }
        if (fds[1].revents & POLLIN) {
            if (folder_fd_ < 0) {
                if (!parent_stays(parent_fd_)) close_fd(parent_fd_);
                continue;  // the name is looked at again above
            }
            Event e = read_folder_events(names);
            if (e == Event::kGone) {
                watch_parent();
                return e;
            }
            if (e != Event::kQuiet) return e;
        }
    }
}
