// The folder's locks: open-file-description locks (fcntl F_OFD_*) on two bytes of the lock
// file. Byte 0 is held exclusively by the copy that holds the folder, for its whole run;
// byte 1 is held exclusively by a save while it writes and shared by a whole-folder reader.
// The kernel drops them when the descriptor closes, also when the process is killed. Every
// wait for a lock is a row of non-blocking tries under a BoundedWait, never a lock call that
// blocks: anyone who may read the lock file can hold byte 1 for as long as they like.
#include "storage/folder_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "storage/bounded_wait.h"
#include "storage/files.h"

namespace {

constexpr off_t kHolderByte = 0;
constexpr off_t kWriteByte = 1;

// A refusal that names the folder's holder, in its parts, so that row 25 can shorten its
// words and names to fit and keep the time.
struct NamedHolder {
    bool named = false;  // the refusal names a holder
    char lead[32] = "";  // what the refusal says first (".varlo.lock was replaced"), or ""
    char user[33] = "";  // the holder's user and host, as the lock file's line gives them
    char host[65] = "";
    int hour = 0, minute = 0;  // the time of day the holder started
    bool replaced = false;     // its own lock file was replaced under it ("lock file replaced")
};
// The holder the last look at the lock file named (open_and_lock), until a refusal takes it.
NamedHolder named_last;

// The lock file of this run and what it gave.
struct FolderLock {
    int fd = -1;                                  // the lock file, open for update, or -1
    FolderAccess access = FolderAccess::kHolder;  // what claim_folder found
    int writes = 0;                               // FolderWrite objects holding byte 1
    char refusal[96] = "";                        // why this copy may not write; "" when it may
    char news[128] = "";    // what the lock's self-check found, for row 25 once; "" for nothing
    NamedHolder named;      // the refusal's parts, when it names a holder
    bool held_once = true;  // this copy held the folder (or used it unlocked) at some time;
                            // as access, true before claim_folder
};
FolderLock folder_lock;

// One try at one byte's lock (F_WRLCK, F_RDLCK or F_UNLCK): 0, or the errno of the refusal
// (EAGAIN or EACCES when someone else holds it).
int try_lock(int fd, off_t byte, short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    for (;;) {
        if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

// A file system without locks (some network mounts), or a kernel without
// open-file-description locks (before Linux 3.15, where F_OFD_SETLK is EINVAL): no copy of
// the program can lock there, so all of them use the folder unlocked alike.
bool no_locks_here(int error) {
    return error == ENOLCK || error == EINVAL;
}

bool is_regular(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Calls line(text, length, context) for each line of the file at path, read a block at a time,
// until it returns true; a line longer than the block is skipped. True when one did.
bool find_line(const char* path, bool (*line)(const char*, size_t, void*), void* context) {
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    char block[4096];
    size_t kept = 0;       // bytes of an unfinished line at the block's start
    bool skipping = false; // inside a line too long for the block
    bool found = false;
    for (;;) {
        ssize_t n = read(fd, block + kept, sizeof block - kept);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        size_t end = kept + static_cast<size_t>(n), start = 0;
        for (size_t i = kept; i < end && !found; ++i) {
            if (block[i] != '\n') continue;
            if (!skipping) found = line(block + start, i - start, context);
            skipping = false;
            start = i + 1;
        }
        if (found) break;
        kept = end - start;
        if (kept == sizeof block) skipping = true, kept = 0;
        if (start > 0 && kept > 0) memmove(block, block + start, kept);
    }
    if (!found && kept > 0 && !skipping) found = line(block, kept, context);
    close(fd);
    return found;
}

struct NameWanted {
    unsigned uid;
    char* out;
    size_t size;
};

bool names_uid(const char* text, size_t length, void* context) {
    auto* wanted = static_cast<NameWanted*>(context);
    return passwd_line_name(text, length, wanted->uid, wanted->out, wanted->size);
}

bool files_first(const char* text, size_t length, void* context) {
    int* answer = static_cast<int*>(context);
    *answer = nsswitch_line_passwd(text, length);
    return *answer >= 0;
}

// The login name of uid, or "user N" when the system has none for it. Where the system's
// name service asks /etc/passwd first, the name is read from there: the library's lookup
// would load its name service configuration and modules for this one line. Any other
// source, or a uid not in the file, goes to the library.
void user_name(uid_t uid, char* out, size_t size) {
    int files = -1;
    NameWanted wanted{static_cast<unsigned>(uid), out, size};
    find_line("/etc/nsswitch.conf", files_first, &files);
    if (files == 1 && find_line("/etc/passwd", names_uid, &wanted)) return;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[1024];
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
        snprintf(out, size, "%s", found->pw_name);
    else
        snprintf(out, size, "user %ld", static_cast<long>(uid));
}

// The host's name up to its first dot.
void host_name(char* out, size_t size) {
    if (gethostname(out, size) != 0) out[0] = '\0';
    out[size - 1] = '\0';
    if (char* dot = strchr(out, '.')) *dot = '\0';
}

// Why the lock file would not open for update (error is open's errno), in words.
void describe_open_failure(int error, char* why, size_t size) {
    struct stat st;
    switch (error) {
        case ELOOP: snprintf(why, size, "%s is a link", kLockFileName); return;
        case EISDIR: snprintf(why, size, "%s is a directory", kLockFileName); return;
        case EROFS: snprintf(why, size, "the folder is on a read-only file system"); return;
        case EACCES:
        case EPERM:
            if (lstat(kLockFileName, &st) == 0 && st.st_uid != geteuid()) {
                char owner[40];
                user_name(st.st_uid, owner, sizeof owner);
                snprintf(why, size, "%s belongs to %.20s: permission denied", kLockFileName, owner);
            } else {
                snprintf(why, size, "permission denied on %s", kLockFileName);
            }
            return;
        default:
            snprintf(why, size, "%s could not be opened: %s", kLockFileName, file_problem(error));
            return;
    }
}

// Opens the lock file for update, making it with the folder's permissions when missing:
// never through a link, and never blocking on a FIFO planted under its name. -1 with the
// reason in why.
int open_lock_file(char* why, size_t size) {
    constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = open(kLockFileName, kFlags);
    if (fd < 0 && errno == ENOENT) {
        fd = open(kLockFileName, kFlags | O_CREAT | O_EXCL, 0600);
        if (fd >= 0)
            give_folder_permissions(fd);
        else if (errno == EEXIST)
            fd = open(kLockFileName, kFlags);  // another copy made it meanwhile
    }
    if (fd < 0) {
        describe_open_failure(errno, why, size);
        return -1;
    }
    if (!is_regular(fd)) {
        close(fd);
        snprintf(why, size, "%s is no regular file", kLockFileName);
        return -1;
    }
    return fd;
}

// The holder's line: "USER HOST PROCESS SINCE\n", written over the file's start and then cut
// to its length, so a reader sees the old line or the new one, never a mix of two.
void write_holder(int fd) {
    char user[40], host[64], text[160];
    user_name(geteuid(), user, sizeof user);
    host_name(host, sizeof host);
    // A name with a blank would split the line's fields: the blank becomes "_".
    for (char* c = user; *c; ++c)
        if (*c == ' ') *c = '_';
    int n = snprintf(text, sizeof text, "%s %s %ld %lld\n", user, host[0] ? host : "-",
                     static_cast<long>(getpid()), static_cast<long long>(time(nullptr)));
    if (n <= 0 || n >= static_cast<int>(sizeof text)) return;
    if (pwrite(fd, text, static_cast<size_t>(n), 0) == n && ftruncate(fd, n) != 0) {
        // A line that could not be cut keeps old bytes after its end: a reader stops at
        // the first line's end.
    }
}

// A field of the holder's line: 1 to size - 1 printable characters without a blank.
bool take_field(const char*& p, char* out, size_t size) {
    size_t n = 0;
    while (*p > ' ' && *p < 127) {
        if (n + 1 >= size) return false;
        out[n++] = *p++;
    }
    out[n] = '\0';
    if (n == 0) return false;
    if (*p == ' ') ++p;
    return true;
}

// The lock file's line, "USER HOST PROCESS SINCE", as read.
struct HolderLine {
    char user[33], host[65];
    long pid;
    long long since;
    bool this_host;  // HOST is this machine's name
};

// Reads the holder's line of the lock file open on fd; false when it holds no valid one.
bool read_holder(int fd, HolderLine& line) {
    char text[160];
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return false;
    text[n] = '\0';
    char* end = strchr(text, '\n');
    if (end == nullptr) return false;
    *end = '\0';
    char pid_text[12], since_text[21];
    const char* p = text;
    if (!take_field(p, line.user, sizeof line.user) ||
        !take_field(p, line.host, sizeof line.host) || !take_field(p, pid_text, sizeof pid_text) ||
        !take_field(p, since_text, sizeof since_text) || *p != '\0')
        return false;
    char* number_end = nullptr;
    line.pid = strtol(pid_text, &number_end, 10);
    if (*number_end != '\0' || line.pid <= 0) return false;
    line.since = strtoll(since_text, &number_end, 10);
    if (*number_end != '\0' || line.since <= 0) return false;
    // Hosts are named up to their first dot, as write_holder names them.
    if (char* dot = strchr(line.host, '.')) *dot = '\0';
    char here[64];
    host_name(here, sizeof here);
    line.this_host = strcmp(here, line.host) == 0;
    return true;
}

// name in at most keep characters: its first keep - 1 and "~" when it is longer.
void shorten(const char* name, size_t keep, char* out, size_t size) {
    size_t n = strlen(name);
    if (n <= keep)
        snprintf(out, size, "%s", name);
    else
        snprintf(out, size, "%.*s~", int(keep - 1), name);
}

// The holder line's words for the refusal: "alice on pc7 holds this folder (since 14:05)",
// with note inside the parentheses when there is one.
void holder_words(const HolderLine& line, const char* note, char* why, size_t size) {
    time_t start = static_cast<time_t>(line.since);
    struct tm local;
    if (localtime_r(&start, &local) == nullptr) local = tm{};
    char user[13], host[17];
    shorten(line.user, 12, user, sizeof user);
    shorten(line.host, 16, host, sizeof host);
    snprintf(why, size, "%s on %s holds this folder (since %02d:%02d%s%s)", user, host,
             local.tm_hour, local.tm_min, *note ? "; " : "", note);
    named_last = NamedHolder{true, "", "", "", local.tm_hour, local.tm_min, *note != '\0'};
    snprintf(named_last.user, sizeof named_last.user, "%s", line.user);
    snprintf(named_last.host, sizeof named_last.host, "%s", line.host);
}

// Who holds the folder, from the lock file's line, as the words of the refusal: the user, the
// host and the time of day the holder started; when the line is no valid one or names a
// process of this host that is gone, another program holds the lock.
void name_holder(int fd, char* why, size_t size) {
    snprintf(why, size, "another program holds %s", kLockFileName);
    HolderLine line;
    if (!read_holder(fd, line)) return;
    if (line.this_host && kill(static_cast<pid_t>(line.pid), 0) != 0 && errno == ESRCH) return;
    holder_words(line, "", why, size);
}

// True when the lock file open on fd, though its lock was free, names a holder of this machine
// that still runs (not this process): its lock file was replaced under it, so the folder is
// that holder's all the same. why then says so.
bool named_holder_runs(int fd, char* why, size_t size) {
    HolderLine line;
    if (!read_holder(fd, line) || !line.this_host || line.pid == static_cast<long>(getpid()) ||
        process_gone_since(line.pid, line.since))
        return false;
    holder_words(line, "lock file replaced", why, size);
    return true;
}

// Takes the folder, or says in why why not. On kHolder *fd is the lock file's descriptor.
FolderAccess open_and_lock(int* fd_out, char* why, size_t size) {
    why[0] = '\0';
    named_last = NamedHolder{};
    // Only a user who may write the folder may hold it: one who may not could otherwise lock
    // its owner out. That also covers a lock file that cannot be made.
    if (access(".", W_OK) != 0) {
        snprintf(why, size, "%s",
                 errno == EROFS ? "the folder is on a read-only file system"
                                : "you may not write this folder");
        return FolderAccess::kReadOnly;
    }
    int fd = open_lock_file(why, size);
    if (fd < 0) return FolderAccess::kReadOnly;
    int error = try_lock(fd, kHolderByte, F_WRLCK);
    if (error == 0 && named_holder_runs(fd, why, size)) {
        close(fd);  // the lock goes with the descriptor; the line stays the holder's
        return FolderAccess::kReadOnly;
    }
    if (error == 0) {
        write_holder(fd);
        // A lock file this user made before follows the folder's permissions as they are now.
        give_folder_permissions(fd);
        *fd_out = fd;
        return FolderAccess::kHolder;
    }
    if (no_locks_here(error)) {
        close(fd);
        return FolderAccess::kUnlocked;
    }
    if (error == EAGAIN || error == EACCES)
        name_holder(fd, why, size);
    else
        snprintf(why, size, "%s could not be locked: %s", kLockFileName, file_problem(error));
    close(fd);
    return FolderAccess::kReadOnly;
}

}  // namespace

FolderAccess claim_folder() {
    release_folder();
    folder_lock.access =
        open_and_lock(&folder_lock.fd, folder_lock.refusal, sizeof folder_lock.refusal);
    folder_lock.held_once = folder_writable();
    folder_lock.named = named_last;
    return folder_lock.access;
}

bool folder_ever_held() {
    return folder_lock.held_once;
}

FolderAccess folder_access() {
    return folder_lock.access;
}

bool folder_writable() {
    return folder_lock.access != FolderAccess::kReadOnly;
}

void release_folder() {
    if (folder_lock.fd >= 0) {
        // The holder's line goes with it, so no line names a copy that has left.
        if (ftruncate(folder_lock.fd, 0) != 0) {
            // Left as it is: a later copy finds the lock free and writes its own line.
        }
        close(folder_lock.fd);
    }
    folder_lock = FolderLock{};
}

const char* folder_refusal() {
    if (folder_writable()) return "";
    return folder_lock.refusal[0] ? folder_lock.refusal : "another copy of VARLO holds this folder";
}

namespace {

// The refusal that names its holder in one of three forms, each shorter than the one before,
// every one with the time: 0 "LEAD; USER on HOST holds this folder (since HH:MM; NOTE)",
// 1 "LEAD; USER on HOST holds it (since HH:MM)", 2 "SHORT LEAD; USER on HOST since HH:MM".
int compose(const NamedHolder& n, int form, const char* user, const char* host, char* out,
            size_t size) {
    char lead[40] = "";
    const char* lead_words = n.lead;
    // ".varlo.lock was replaced" said shorter.
    if (form == 2 && n.lead[0])
        lead_words = strstr(n.lead, "removed") ? "lock removed" : "lock replaced";
    if (lead_words[0]) snprintf(lead, sizeof lead, "%s; ", lead_words);
    switch (form) {
        case 0:
            return snprintf(out, size, "%s%s on %s holds this folder (since %02d:%02d%s)", lead,
                            user, host, n.hour, n.minute, n.replaced ? "; lock file replaced" : "");
        case 1:
            return snprintf(out, size, "%s%s on %s holds it (since %02d:%02d)", lead, user, host,
                            n.hour, n.minute);
        default:
            return snprintf(out, size, "%s%s on %s since %02d:%02d", lead, user, host, n.hour,
                            n.minute);
    }
}

}  // namespace

void folder_refusal_fitted(char* out, size_t cells) {
    const NamedHolder& n = folder_lock.named;
    if (!n.named || strlen(folder_refusal()) <= cells) {
        snprintf(out, cells + 1, "%s", folder_refusal());
        return;
    }
    for (int form = 0; form < 3; ++form)
        if (size_t(compose(n, form, n.user, n.host, out, cells + 1)) <= cells) return;
    // The names lose letters, the longer one first, down to three and a "~" each.
    size_t user_keep = strlen(n.user), host_keep = strlen(n.host);
    char user[sizeof n.user], host[sizeof n.host];
    while (user_keep > 4 || host_keep > 4) {
        if (host_keep >= user_keep && host_keep > 4)
            --host_keep;
        else
            --user_keep;
        shorten(n.user, user_keep, user, sizeof user);
        shorten(n.host, host_keep, host, sizeof host);
        if (size_t(compose(n, 2, user, host, out, cells + 1)) <= cells) return;
    }
}

bool take_folder_over() {
    if (folder_lock.access != FolderAccess::kReadOnly)
        return folder_lock.access == FolderAccess::kHolder;
    char why[sizeof folder_lock.refusal];
    int fd = -1;
    FolderAccess now = open_and_lock(&fd, why, sizeof why);
    if (now == FolderAccess::kHolder) {
        folder_lock.fd = fd;
        folder_lock.access = now;
        folder_lock.refusal[0] = '\0';
        folder_lock.held_once = true;
        return true;
    }
    // Still read-only, perhaps for another reason now (another copy took it meanwhile).
    if (why[0]) {
        snprintf(folder_lock.refusal, sizeof folder_lock.refusal, "%s", why);
        folder_lock.named = named_last;
    }
    return false;
}

bool check_folder_lock() {
    if (folder_lock.access != FolderAccess::kHolder || folder_lock.fd < 0 || folder_lock.writes > 0)
        return true;
    struct stat held, there;
    bool removed = lstat(kLockFileName, &there) != 0;
    if (fstat(folder_lock.fd, &held) == 0 && !removed && held.st_dev == there.st_dev &&
        held.st_ino == there.st_ino)
        return true;
    // The lock held is on a file no longer in the folder: it keeps out no copy that starts
    // now. Let go of it (no line to clear: the file is no one's now, or another's) and take
    // the folder again, as at start-up.
    close(folder_lock.fd);
    folder_lock.fd = -1;
    const char* what = removed ? "removed" : "replaced";
    char why[sizeof folder_lock.refusal];
    int fd = -1;
    folder_lock.access = open_and_lock(&fd, why, sizeof why);
    switch (folder_lock.access) {
        case FolderAccess::kHolder:
            folder_lock.fd = fd;
            snprintf(folder_lock.news, sizeof folder_lock.news,
                     "%s was %s: this copy holds the folder again", kLockFileName, what);
            break;
        case FolderAccess::kReadOnly:
            snprintf(folder_lock.refusal, sizeof folder_lock.refusal, "%s was %s; %.68s",
                     kLockFileName, what, why);
            folder_lock.named = named_last;
            snprintf(folder_lock.named.lead, sizeof folder_lock.named.lead, "%s was %s",
                     kLockFileName, what);
            snprintf(folder_lock.news, sizeof folder_lock.news, "Read-only: %s",
                     folder_lock.refusal);
            break;
        case FolderAccess::kUnlocked:
            snprintf(folder_lock.news, sizeof folder_lock.news, "%s was %s: no locks here now",
                     kLockFileName, what);
            break;
    }
    return false;
}

const char* folder_news() {
    return folder_lock.news;
}

void clear_folder_news() {
    folder_lock.news[0] = '\0';
}

FolderWrite::FolderWrite() {
    // Before each save: a holder whose lock file was removed or replaced may be one no more.
    if (!check_folder_lock() && !folder_writable()) {
        error_ = kFolderHeld;
        return;
    }
    if (folder_lock.fd < 0) return;
    if (folder_lock.writes == 0) {
        BoundedWait wait("a reader of the folder", wait_limits.lock_ms);
        while (try_lock(folder_lock.fd, kWriteByte, F_WRLCK) != 0) {
            if (!wait.go_on(wait_limits.step_ms)) {
                error_ = wait.end() == WaitEnd::kGaveUp ? kLockGaveUp : kLockTimedOut;
                return;
            }
        }
    }
    ++folder_lock.writes;
    held_ = true;
}

FolderWrite::~FolderWrite() {
    if (held_ && folder_lock.fd >= 0 && --folder_lock.writes == 0)
        try_lock(folder_lock.fd, kWriteByte, F_UNLCK);
}

FolderRead::FolderRead(const char* what)
    : fd_(open(kLockFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) {
    if (fd_ < 0) return;
    if (!is_regular(fd_)) {
        close(fd_);
        fd_ = -1;
        return;
    }
    BoundedWait wait(what, wait_limits.lock_ms);
    for (;;) {
        int error = try_lock(fd_, kWriteByte, F_RDLCK);
        if (error == 0) return;
        // Where nothing can be locked no save locks either: read as the holder writes.
        if (no_locks_here(error)) break;
        if (!wait.go_on(wait_limits.step_ms)) {
            ok_ = false;
            break;
        }
    }
    close(fd_);
    fd_ = -1;
}

FolderRead::~FolderRead() {
    if (fd_ >= 0) close(fd_);
}

bool folder_holder_runs(const char* program) {
    int fd = open(kLockFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    char text[160];
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    close(fd);
    if (n <= 0) return false;
    text[n] = '\0';
    char user[33], host[65], pid_text[12];
    const char* p = text;
    if (!take_field(p, user, sizeof user) || !take_field(p, host, sizeof host) ||
        !take_field(p, pid_text, sizeof pid_text))
        return false;
    if (char* dot = strchr(host, '.')) *dot = '\0';
    char here[64];
    host_name(here, sizeof here);
    long pid = strtol(pid_text, nullptr, 10);
    if (strcmp(here, host) != 0 || pid <= 0) return false;
    char comm[64] = "";
    if (read_process_file(pid, "comm", comm, sizeof comm) <= 0) return false;
    if (char* end = strchr(comm, '\n')) *end = '\0';
    // comm holds at most 15 characters of the name.
    return strncmp(comm, program, 15) == 0;
}

namespace {

// The word at p (up to a blank, a tab or end), its length.
size_t word_length(const char* p, const char* end) {
    const char* q = p;
    while (q < end && *q != ' ' && *q != '\t') ++q;
    return static_cast<size_t>(q - p);
}

const char* skip_blanks(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    return p;
}

}  // namespace

int nsswitch_line_passwd(const char* text, size_t length) {
    const char* end = text + length;
    const char* p = skip_blanks(text, end);
    constexpr char kKey[] = "passwd:";
    constexpr size_t kKeyLength = sizeof kKey - 1;
    if (static_cast<size_t>(end - p) < kKeyLength || memcmp(p, kKey, kKeyLength) != 0) return -1;
    p = skip_blanks(p + kKeyLength, end);
    size_t n = word_length(p, end);
    bool files = (n == 5 && memcmp(p, "files", 5) == 0) || (n == 6 && memcmp(p, "compat", 6) == 0);
    return files ? 1 : 0;
}

bool passwd_line_name(const char* text, size_t length, unsigned uid, char* out, size_t size) {
    // NAME:PASSWORD:UID:...; a compat line (+ or -) names users of another source.
    if (length == 0 || text[0] == '+' || text[0] == '-' || size == 0) return false;
    const char* end = text + length;
    const char* name_end = static_cast<const char*>(memchr(text, ':', length));
    if (name_end == nullptr || name_end == text) return false;
    const char* p = static_cast<const char*>(memchr(name_end + 1, ':', end - name_end - 1));
    if (p == nullptr) return false;
    unsigned long value = 0;
    const char* digits = ++p;
    while (p < end && *p >= '0' && *p <= '9' && value <= 0xffffffffUL)
        value = value * 10 + static_cast<unsigned>(*p++ - '0');
    if (p == digits || p == end || *p != ':' || value != uid) return false;
    size_t n = static_cast<size_t>(name_end - text);
    if (n >= size) n = size - 1;
    memcpy(out, text, n);
    out[n] = '\0';
    return true;
}
