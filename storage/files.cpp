// The file layer: names found regardless of letter case in the current directory, reads of a
// whole file into a table, and whole-file saves through a temporary file and a rename.
#include "storage/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "storage/folder_lock.h"

namespace {

// What makes each temporary name of this process unique, and the machine it names.
struct TempNames {
    unsigned next = 0;  // the count of the next temporary
    char host[9] = "";  // the machine's tag (8 hex digits), worked out at the first use
};
TempNames temp_names;

// 8 hex digits for the machine's name (FNV-1a): a host name may be long and hold dots,
// and the tag only has to tell the machines on one shared folder apart.
const char* host_tag() {
    if (temp_names.host[0] != '\0') return temp_names.host;
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    uint32_t hash = 2166136261u;
    for (const char* c = host; *c != '\0'; ++c) hash = (hash ^ uint8_t(*c)) * 16777619u;
    snprintf(temp_names.host, sizeof temp_names.host, "%08x", hash);
    return temp_names.host;
}

bool usable_name(const char* name) {
    size_t n = strnlen(name, kMaxFileName);
    if (n == 0 || n >= kMaxFileName) return false;
    if (strchr(name, '/') != nullptr) return false;
    return strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

bool exists(const char* name) {
    struct stat st;
    return lstat(name, &st) == 0;
}

// The name of the current directory that matches name ignoring case; when several do, the
// smallest in byte order, so the choice does not depend on the order of the directory.
bool find_ignoring_case(const char* name, char* actual, size_t size) {
    DIR* dir = opendir(".");
    if (dir == nullptr) return false;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name) != 0) continue;
        if (strlen(entry->d_name) >= size) continue;
        if (!found || strcmp(entry->d_name, actual) < 0) {
            strcpy(actual, entry->d_name);
            found = true;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

bool file_write_all(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

namespace {

// Gives fd the permissions of folder: its group, and its read and write bits.
void give_permissions_of(int folder, int fd) {
    struct stat st;
    if (fstatat(folder, ".", &st, 0) != 0) return;
    // The group first: a change of group may clear bits that the mode then sets.
    if (fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Not a member of the folder's group: the file keeps the user's own group.
    }
    fchmod(fd, st.st_mode & 0666);
}

// Creates a new file beside target in folder that no other file or process holds, with the
// permission bits given (less the umask).
int create_temp(int folder, const char* target, char* temp, size_t size, mode_t bits) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!temp_file_name(target, temp_names.next++, temp, size)) {
            errno = ENAMETOOLONG;
            return -1;
        }
        int fd = openat(folder, temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, bits);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

void give_folder_permissions(int fd) {
    give_permissions_of(AT_FDCWD, fd);
}

bool temp_file_name(const char* target, unsigned count, char* temp, size_t size) {
    int n = snprintf(temp, size, ".%s.%s.%ld.%u.tmp", target, host_tag(),
                     static_cast<long>(getpid()), count);
    return n > 0 && size_t(n) < size;
}

// Made private and then given the folder's permissions, so no umask widens or narrows them.
int file_create_temp(const char* actual, char* temp, size_t size) {
    int fd = create_temp(AT_FDCWD, actual, temp, size, 0600);
    if (fd >= 0) give_folder_permissions(fd);
    return fd;
}

// ---- The one writer of whole files ----

static_assert(kDataFolder == AT_FDCWD);

int whole_file_begin(WholeFile& f, int folder, const char* name, NewFileMode mode) {
    f = WholeFile{};
    f.folder = folder;
    int n = snprintf(f.name, sizeof f.name, "%s", name);
    if (n < 0 || size_t(n) >= sizeof f.name) return ENAMETOOLONG;
    bool umask_bits = mode == NewFileMode::kUmaskOrOld;
    f.fd = create_temp(folder, name, f.temp, sizeof f.temp, umask_bits ? 0666 : 0600);
    if (f.fd < 0) {
        f.temp[0] = '\0';
        return errno ? errno : EIO;
    }
    if (!umask_bits) give_permissions_of(folder, f.fd);
    struct stat old;
    if (mode != NewFileMode::kFolder && fstatat(folder, name, &old, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(old.st_mode)) {
        // The new file is the old one's for everyone who shares the folder: its group, then
        // its mode (a change of group may clear bits).
        if (mode == NewFileMode::kLikeOld &&
            fchown(f.fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Not a member of that group: the file keeps the folder's.
        }
        fchmod(f.fd, old.st_mode & 07777);
    }
    struct stat made;
    if (fstat(f.fd, &made) == 0) f.inode = made.st_ino;
    return 0;
}

bool whole_file_write(WholeFile& f, const void* data, size_t size) {
    if (f.error != 0) return false;
    errno = 0;
    if (f.fd >= 0 && file_write_all(f.fd, data, size)) return true;
    f.error = errno ? errno : EIO;
    errno = f.error;
    return false;
}

void whole_file_flush_soon(WholeFile& f) {
    // A failure here shows again, and is told, in the seal's fsync.
    if (f.fd >= 0 && f.error == 0) sync_file_range(f.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int whole_file_seal(WholeFile& f, struct stat* written) {
    int error = f.fd < 0 ? EBADF : f.error;
    if (error == 0 && fsync(f.fd) != 0) error = errno ? errno : EIO;
    if (error == 0 && written != nullptr && fstat(f.fd, written) != 0) error = errno;
    if (f.fd >= 0 && close(f.fd) != 0 && error == 0) error = errno;
    f.fd = -1;
    if (error != 0) {
        whole_file_discard(f);
        return error;
    }
    f.sealed = true;
    return 0;
}

namespace {

// Renames temp to name only when nothing is there under name; see whole_file_place.
int rename_only_new(int folder, const char* temp, const char* name) {
    if (renameat2(folder, temp, folder, name, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A link refuses a name that is taken as the rename would have.
    if (linkat(folder, temp, folder, name, 0) == 0) {
        unlinkat(folder, temp, 0);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    struct stat st;
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return renameat(folder, temp, folder, name) == 0 ? 0 : errno;
}

}  // namespace

int whole_file_place(WholeFile& f, Placement how, const char* as) {
    if (!f.sealed) return EINVAL;
    const char* name = as != nullptr ? as : f.name;
    int error = 0;
    if (how == Placement::kOnlyNew)
        error = rename_only_new(f.folder, f.temp, name);
    else if (f.folder == kDataFolder)
        error = commit_rename(f.temp, name) == 0 ? 0 : errno;
    else
        error = renameat(f.folder, f.temp, f.folder, name) == 0 ? 0 : errno;
    if (error == 0) {
        f.sealed = false;
        f.temp[0] = '\0';
    }
    return error;
}

void whole_file_discard(WholeFile& f) {
    if (f.fd >= 0) close(f.fd);
    f.fd = -1;
    if (f.temp[0] != '\0') unlinkat(f.folder, f.temp, 0);
    f.temp[0] = '\0';
    f.sealed = false;
}

void folder_sync(int folder) {
    if (folder != kDataFolder) {
        fsync(folder);
        return;
    }
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

namespace {

// Reads the start of a file of /proc into buffer, zero-terminated; false when it cannot.
bool read_proc(const char* path, char* buffer, size_t size) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ssize_t n = read(fd, buffer, size - 1);
    close(fd);
    if (n <= 0) return false;
    buffer[n] = '\0';
    return true;
}

// Whether the process pid is gone, or is not the one that last changed its temporary at
// changed_s: a process number is used again (after a reboot above all, or soon in a small
// container), so a running process of that number proves nothing unless it started before.
// A zombie has ended. What /proc does not tell counts as running.
bool writer_gone(long pid, long long changed_s) {
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
    char path[48];
    snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    char stat_line[1024];
    if (!read_proc(path, stat_line, sizeof stat_line)) return false;
    // "pid (name) state ppid ...": the name may hold anything, so count from its last ')'.
    const char* p = strrchr(stat_line, ')');
    if (p == nullptr || p[1] != ' ') return false;
    p += 2;
    if (*p == 'Z' || *p == 'X') return true;
    // The 22nd field is the start, in clock ticks after the machine's boot.
    for (int field = 3; field < 22 && p != nullptr; ++field) {
        p = strchr(p, ' ');
        if (p != nullptr) ++p;
    }
    char boot_line[4096];
    const char* boot = read_proc("/proc/stat", boot_line, sizeof boot_line)
                           ? strstr(boot_line, "\nbtime ")
                           : nullptr;
    long ticks = sysconf(_SC_CLK_TCK);
    if (p == nullptr || boot == nullptr || ticks <= 0) return false;
    long long started_s = atoll(boot + 7) + atoll(p) / ticks;
    // Both clocks count whole seconds: a margin of one keeps a writer of the same second.
    return started_s > changed_s + 1;
}

bool all_hex(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!isxdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

}  // namespace

bool stale_temporary(const char* name, long long changed_s) {
    // ".<file>.<host>.<process>.<count>.tmp", or without <host> as written before: the
    // numbers are taken from the end, since the file's own name may hold dots.
    size_t n = strlen(name);
    if (name[0] != '.' || n < 9 || n >= kMaxTempName + 16 || strcmp(name + n - 4, ".tmp") != 0)
        return false;
    char head[kMaxTempName + 16];
    snprintf(head, sizeof head, "%.*s", static_cast<int>(n - 4), name);
    char* count = strrchr(head, '.');
    if (count == nullptr || count == head || count[1] == '\0') return false;
    *count = '\0';
    char* process = strrchr(head, '.');
    if (process == nullptr || process == head) return false;
    char* end = nullptr;
    long pid = strtol(process + 1, &end, 10);
    if (end == process + 1 || *end != '\0' || pid <= 0) return false;
    *process = '\0';
    char* host = strrchr(head, '.');
    // A tag needs a file's name before it: ".<8 hex digits>.<process>..." is the old form.
    if (host != nullptr && host != head && strlen(host + 1) == 8 && all_hex(host + 1, 8) &&
        strcmp(host + 1, host_tag()) != 0)
        return false;  // another machine's: its process cannot be seen from here
    return writer_gone(pid, changed_s);
}

long read_process_file(long pid, const char* what, char* text, size_t size) {
    if (size == 0) return -1;
    char path[64];
    snprintf(path, sizeof path, "/proc/%ld/%.20s", pid, what);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    ssize_t n = read(fd, text, size - 1);
    close(fd);
    if (n < 0) return -1;
    text[n] = '\0';
    return static_cast<long>(n);
}

bool process_gone_since(long pid, long long since_s) {
    return writer_gone(pid, since_s);
}

void remove_stale_temporaries(int folder) {
    // The temporaries a journal names are a save half done: finished first, not removed.
    if (folder == kDataFolder) finish_journal();
    int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (dir == nullptr) {
        if (fd >= 0) close(fd);
        return;
    }
    while (const dirent* e = readdir(dir)) {
        struct stat st;
        if (e->d_name[0] == '.' && fstatat(folder, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && stale_temporary(e->d_name, st.st_mtim.tv_sec))
            unlinkat(folder, e->d_name, 0);
    }
    closedir(dir);
}

bool data_file_name(const char* name, size_t length) {
    return length > 4 && (strncasecmp(name + length - 4, kSeqExtension, 4) == 0 ||
                          strncasecmp(name + length - 4, kRndExtension, 4) == 0);
}

bool resolve_name(const char* name, char* actual, size_t size) {
    if (name == nullptr || !usable_name(name) || strlen(name) >= size) return false;
    if (exists(name) || !find_ignoring_case(name, actual, size)) strcpy(actual, name);
    return true;
}

namespace {

bool find_name(const char* name, NameMatch match, char* actual, size_t size) {
    if (match == NameMatch::kAnyCase) return resolve_name(name, actual, size);
    if (name == nullptr || !usable_name(name) || strlen(name) >= size) return false;
    strcpy(actual, name);
    return true;
}

}  // namespace

// ---- What each file held when it was read ----
// No save replaces a file that is no longer what this copy read or last wrote: whoever
// changed it meanwhile (a copy that read the folder while this one held it and took it over,
// a second holder after the lock file was removed, a hand or a sync tool) keeps the change.

namespace {

// One file as this copy read it: see file_unchanged_since_read.
struct ReadStamp {
    char name[kMaxFileName] = "";  // the name as found on disk
    bool present = false;          // false: the file was missing when it was read
    bool in_place = false;         // opened for writing in place since: its writer checks the
                                   // part it writes, the whole file's stamp no longer holds
    off_t size = 0;                // bytes
    timespec mtime = {};           // modification time
    uint64_t sum = 0;              // FNV-1a of the contents
};
// The latest read or save of each file, the least recently stamped first. Many more slots
// than the data files the program reads (40 books and three more files), since every file
// read is stamped (a PDF checked too); when full, the least recently stamped makes room.
struct ReadStamps {
    ReadStamp stamps[160];
    int count = 0;  // slots in use
};
ReadStamps read_stamps;

constexpr uint64_t kSumStart = 14695981039346656037ull;

// The checksum (FNV-1a) of sum's bytes followed by n more.
uint64_t add_to_sum(uint64_t sum, const void* bytes, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < n; ++i) sum = (sum ^ p[i]) * 1099511628211ull;
    return sum;
}

// The state of the file open on fd, its whole contents summed; false when it cannot be read.
bool stamp_open_file(int fd, ReadStamp* stamp) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    stamp->present = true;
    stamp->size = st.st_size;
    stamp->mtime = st.st_mtim;
    uint64_t sum = kSumStart;
    char chunk[4096];
    for (off_t at = 0;;) {
        ssize_t n = pread(fd, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        sum = add_to_sum(sum, chunk, static_cast<size_t>(n));
        at += n;
    }
    stamp->sum = sum;
    return true;
}

// The stamp of the file named actual: under exactly that name, else regardless of case.
ReadStamp* find_stamp(const char* actual) {
    for (int i = 0; i < read_stamps.count; ++i)
        if (strcmp(read_stamps.stamps[i].name, actual) == 0) return &read_stamps.stamps[i];
    for (int i = 0; i < read_stamps.count; ++i)
        if (strcasecmp(read_stamps.stamps[i].name, actual) == 0) return &read_stamps.stamps[i];
    return nullptr;
}

// The stamp for actual, a new blank one at the end (the most recent) in place of any it had.
ReadStamp* stamp_for(const char* actual) {
    ReadStamp* found = find_stamp(actual);
    constexpr int kSlots = sizeof read_stamps.stamps / sizeof read_stamps.stamps[0];
    int drop = found != nullptr && strcmp(found->name, actual) == 0
                   ? static_cast<int>(found - read_stamps.stamps)
                   : (read_stamps.count == kSlots ? 0 : -1);
    if (drop >= 0) {
        memmove(&read_stamps.stamps[drop], &read_stamps.stamps[drop + 1],
                (read_stamps.count - 1 - drop) * sizeof read_stamps.stamps[0]);
        --read_stamps.count;
    }
    found = &read_stamps.stamps[read_stamps.count++];
    *found = ReadStamp{};
    snprintf(found->name, sizeof found->name, "%s", actual);
    return found;
}

// A read of actual: the file open on fd, or fd -1 when it was missing.
void remember_read(const char* actual, int fd) {
    ReadStamp* stamp = stamp_for(actual);
    struct stat st;
    if (fd >= 0 ? !stamp_open_file(fd, stamp) : lstat(actual, &st) == 0) stamp->sum = ~0ull;
}

// This copy opened actual to write in place: its writer checks the part it writes.
void mark_in_place(const char* actual) {
    stamp_for(actual)->in_place = true;
}

// This copy has just written data's size bytes as the file actual, whose state is st.
void remember_written(const char* actual, const struct stat& st, const void* data, size_t size) {
    ReadStamp* stamp = stamp_for(actual);
    stamp->present = true;
    stamp->size = st.st_size;
    stamp->mtime = st.st_mtim;
    stamp->sum = add_to_sum(kSumStart, data, size);
}

// True when the file under actual holds the bytes this copy last read or wrote. A touch, or
// the same bytes copied over it (a backup or sync tool does both), changes its time but not
// its bytes: that is no change, and the stamp takes the new time.
bool unchanged(const char* actual) {
    ReadStamp* then = find_stamp(actual);
    if (then == nullptr || then->in_place) return true;
    ReadStamp now;
    int fd = open(actual, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        struct stat st;
        // Missing now is nothing to lose (a save makes it anew); anything there that cannot
        // be read is a change.
        return lstat(actual, &st) != 0;
    }
    bool read = stamp_open_file(fd, &now);
    close(fd);
    if (!read || !then->present || now.size != then->size || now.sum != then->sum) return false;
    then->mtime = now.mtime;
    return true;
}

}  // namespace

bool file_unchanged_since_read(const char* name, NameMatch match) {
    char actual[kMaxFileName];
    return !find_name(name, match, actual, sizeof actual) || unchanged(actual);
}

namespace {

// True when a whole-file save may replace the file that is under actual: it is what this
// copy last read or wrote. One that appeared where this copy read none, or where it never
// looked, was not read: it counts as changed.
bool replaceable(const char* actual) {
    return find_stamp(actual) != nullptr && unchanged(actual);
}

}  // namespace

void forget_read_files() {
    read_stamps = ReadStamps{};
}

bool file_stamp_as_read(const char* name, FileStamp* stamp) {
    char actual[kMaxFileName];
    const ReadStamp* then =
        find_name(name, NameMatch::kAnyCase, actual, sizeof actual) ? find_stamp(actual) : nullptr;
    if (then == nullptr) return false;
    *stamp = FileStamp{then->present, static_cast<long long>(then->size), then->sum};
    return true;
}

bool file_stamp_now(const char* name, FileStamp* stamp) {
    char actual[kMaxFileName];
    if (!find_name(name, NameMatch::kAnyCase, actual, sizeof actual)) return false;
    *stamp = FileStamp{};
    int fd = open(actual, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        struct stat st;
        return lstat(actual, &st) != 0 && errno == ENOENT;
    }
    ReadStamp now;
    struct stat st;
    bool read = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && stamp_open_file(fd, &now);
    close(fd);
    if (read) *stamp = FileStamp{true, static_cast<long long>(now.size), now.sum};
    return read;
}

namespace {

// The files this run found under their names but could not read; no save replaces them.
// A later read that succeeds takes a name off again.
struct UnreadFiles {
    char names[16][kMaxFileName];  // the names, as found on disk
    int count = 0;                 // entries in use; when full, the oldest make room
};
UnreadFiles unread_files;

int find_unread(const char* actual) {
    for (int i = 0; i < unread_files.count; ++i)
        if (strcmp(unread_files.names[i], actual) == 0) return i;
    return -1;
}

void mark_unread(const char* actual, bool unread) {
    int i = find_unread(actual);
    if (!unread) {
        if (i >= 0)
            memmove(unread_files.names[i], unread_files.names[i + 1],
                    (--unread_files.count - i) * sizeof unread_files.names[0]);
        return;
    }
    if (i >= 0) return;
    constexpr int kSlots = sizeof unread_files.names / sizeof unread_files.names[0];
    if (unread_files.count == kSlots) {
        memmove(unread_files.names[0], unread_files.names[1],
                (kSlots - 1) * sizeof unread_files.names[0]);
        --unread_files.count;
    }
    snprintf(unread_files.names[unread_files.count++], kMaxFileName, "%s", actual);
}

// Why the file open on fd is no data file: EISDIR for a directory, ENODEV for anything else
// that is no regular file (a FIFO, a device); 0 for a regular file.
int not_regular(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    return S_ISREG(st.st_mode) ? 0 : ENODEV;
}

// Opens the resolved name; see file_open. On failure -1, with the reason in *error.
int open_actual(const char* actual, int flags, int* error) {
    bool writing = (flags & O_ACCMODE) != O_RDONLY;
    if (writing && !folder_writable()) {
        *error = kFolderHeld;
        return -1;
    }
    int fd = open(actual, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = errno;
        if (!writing && *error == ENOENT) remember_read(actual, -1);
        return -1;
    }
    *error = not_regular(fd);
    // Reads of a regular file never block anyway; later writes should wait as usual.
    if (*error == 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) *error = errno;
    if (*error != 0) {
        close(fd);
        return -1;
    }
    if (writing)
        mark_in_place(actual);
    else
        remember_read(actual, fd);
    return fd;
}

}  // namespace

void forget_unread_files() {
    unread_files = UnreadFiles{};
}

FileResult file_result(const char* name, int error, bool opened) {
    FileResult result;
    result.error = error;
    result.opened = opened;
    snprintf(result.file, sizeof result.file, "%s", name ? name : "");
    return result;
}

const char* file_problem(int error) {
    switch (error) {
        case 0: return "no problem";
        case kFolderHeld: return *folder_refusal() ? folder_refusal() : "the folder is held";
        case kNotRead: return "it could not be read";
        case kChangedSinceRead: return "it changed since it was read";
        case kLockGaveUp: return "given up waiting for a reader";
        case kLockTimedOut: return "a reader held the folder too long";
        case EACCES:
        case EPERM: return "permission denied";
        case ELOOP: return "it is a link";
        case EISDIR: return "it is a directory";
        case ENODEV:
        case ENXIO: return "it is no regular file";
        case ENOENT: return "no such file";
        case ENOSPC:
        case EDQUOT: return "the disk is full";
        case EROFS: return "read-only file system";
        case EFBIG: return "the file is too large";
        default: return "input/output error";
    }
}

int file_open(const char* name, int flags, int* error, NameMatch match) {
    char actual[kMaxFileName];
    int why = EINVAL;
    int fd = find_name(name, match, actual, sizeof actual) ? open_actual(actual, flags, &why) : -1;
    if (fd < 0 && error != nullptr) *error = why;
    return fd;
}

FileRead file_read(const char* name, void* buffer, size_t size, NameMatch match) {
    FileRead result;
    char actual[kMaxFileName];
    if (!find_name(name, match, actual, sizeof actual)) return result;
    int why = 0;
    int fd = open_actual(actual, O_RDONLY, &why);
    if (fd < 0) {
        struct stat st;
        // Missing means no entry at all; a dangling link is an entry that cannot be used.
        if (why == ENOENT && lstat(actual, &st) != 0) return result;
        result.state = FileState::kUnusable;
        result.error = why;
        mark_unread(actual, true);
        return result;
    }
    char* p = static_cast<char*>(buffer);
    size_t got = 0;
    int error = 0;
    while (got < size) {
        ssize_t n = read(fd, p + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    char probe;
    result.longer = error == 0 && got == size && read(fd, &probe, 1) == 1;
    close(fd);
    if (error != 0) {
        result.state = FileState::kUnusable;
        result.error = error;
        mark_unread(actual, true);
        return result;
    }
    mark_unread(actual, false);
    result.state = FileState::kRead;
    result.bytes = static_cast<long>(got);
    return result;
}

FileResult file_append(const char* name, const void* data, size_t size) {
    char actual[kMaxFileName];
    if (!find_name(name, NameMatch::kExact, actual, sizeof actual))
        return file_result(name, EINVAL, false);
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = open(actual, kFlags);
    if (fd < 0 && errno == ENOENT) {
        // Made new, it takes the folder's permissions; one that is there keeps its own.
        fd = open(actual, kFlags | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) give_folder_permissions(fd);
    }
    if (fd < 0) return file_result(actual, errno, false);
    int error = not_regular(fd);
    if (error == 0 && !file_write_all(fd, data, size)) error = errno ? errno : EIO;
    if (close(fd) != 0 && error == 0) error = errno;
    return file_result(actual, error, true);
}

namespace {

// True when the file under actual is a regular file that holds exactly data's size bytes, or
// is missing and data is what a missing file reads as (missing_image, when given).
bool holds_already(const char* actual, const void* data, size_t size, const void* missing_image) {
    int fd = open(actual, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        struct stat st;
        return missing_image != nullptr && lstat(actual, &st) != 0 && errno == ENOENT &&
               memcmp(data, missing_image, size) == 0;
    }
    struct stat st;
    bool same = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) == size;
    const char* p = static_cast<const char*>(data);
    char chunk[4096];
    for (size_t at = 0; same && at < size;) {
        ssize_t n = pread(fd, chunk, std::min(sizeof chunk, size - at), off_t(at));
        if (n < 0 && errno == EINTR) continue;
        same = n > 0 && memcmp(chunk, p + at, size_t(n)) == 0;
        at += n > 0 ? size_t(n) : 0;
    }
    close(fd);
    return same;
}

}  // namespace

namespace {

// Why the file on disk under actual may not be replaced; 0 when it may (or is missing).
int refuse_replacing(const char* actual) {
    // A holder whose lock file was removed or replaced may hold the folder no more.
    check_folder_lock();
    if (!folder_writable()) return kFolderHeld;
    struct stat st;
    // Nothing there is nothing to lose: a book made new, or one removed since, is written.
    if (lstat(actual, &st) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISLNK(st.st_mode)) return ELOOP;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return ENODEV;
    if (find_unread(actual) >= 0 || access(actual, R_OK) != 0) return kNotRead;
    if (!replaceable(actual)) return kChangedSinceRead;
    // A file that may not be written keeps its contents, as it would with an open for writing.
    if (access(actual, W_OK) != 0) return EACCES;
    return 0;
}

// A save of data over actual that need not write: the file holds these bytes already (a save
// with nothing changed, or another copy's save of the same). Its time stays, so nobody else's
// stamp of it goes stale, and this copy's stamp is of it as it is. False when it must write.
bool same_as_saved(const char* actual, const void* data, size_t size) {
    if (!holds_already(actual, data, size, nullptr)) return false;
    int fd = open(actual, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    remember_read(actual, fd);
    if (fd >= 0) close(fd);
    return true;
}

// Why a save of data over actual may not go on (refuse_replacing), or 0; *same is then true
// when it need not write at all.
int refuse_saving(const char* actual, const void* data, size_t size, bool* same) {
    *same = false;
    int refused = refuse_replacing(actual);
    if (refused != 0 && refused != kChangedSinceRead) return refused;
    *same = same_as_saved(actual, data, size);
    return *same ? 0 : refused;
}

}  // namespace

FileResult file_save(const char* name, const void* data, size_t size, NameMatch match) {
    char actual[kMaxFileName];
    if (!find_name(name, match, actual, sizeof actual)) return file_result(name, EINVAL, false);
    bool same = false;
    if (int refused = refuse_saving(actual, data, size, &same))
        return file_result(actual, refused, false);
    if (same) return file_result(actual, 0);
    // Nothing is written until the write lock is had; a save that waited in vain did not
    // happen.
    FolderWrite writing;
    if (!writing.ok()) return file_result(actual, writing.error(), false);
    WholeFile f;
    if (int error = whole_file_begin(f, kDataFolder, actual, NewFileMode::kLikeOld))
        return file_result(actual, error, false);
    whole_file_write(f, data, size);
    struct stat written;
    int error = whole_file_seal(f, &written);
    if (error == 0) error = whole_file_place(f, Placement::kReplace);
    whole_file_discard(f);
    if (error != 0) return file_result(actual, error);
    folder_sync(kDataFolder);
    remember_written(actual, written, data, size);
    return file_result(actual, 0);
}

FileResult file_save_beside(const char* name, const void* data, size_t size, NameMatch match,
                            const void* missing_image) {
    char actual[kMaxFileName];
    if (!find_name(name, match, actual, sizeof actual)) return file_result(name, EINVAL, false);
    // A rescue replaces nothing, so a copy that lost the folder (its lock file removed or
    // replaced, another copy holding it now) still keeps what it typed. A copy read-only from
    // its start typed nothing: it writes none.
    if (!folder_ever_held()) return file_result(actual, kFolderHeld, false);
    // Only a real change is rescued: a rescue file the same as its file would only mislead.
    if (holds_already(actual, data, size, missing_image)) return file_result(actual, 0, false);
    // A rescue file is a new file, no part of the book, never one a reader could see half of:
    // it is written without the folder's write lock, so no reader can hold up a hang-up.
    WholeFile f;
    if (int error = whole_file_begin(f, kDataFolder, actual, NewFileMode::kOldMode))
        return file_result(actual, error, false);
    whole_file_write(f, data, size);
    int error = whole_file_seal(f);
    // Named <name>.save, or .save.1, .save.2 ... when taken, never replacing what is there.
    char written[kMaxFileName];
    for (int copy = 0; error == 0; ++copy) {
        int n = copy == 0 ? snprintf(written, sizeof written, "%s.save", actual)
                          : snprintf(written, sizeof written, "%s.save.%d", actual, copy);
        if (copy == 100)
            error = EEXIST;
        else if (n < 0 || size_t(n) >= sizeof written)
            error = ENAMETOOLONG;
        else if ((error = whole_file_place(f, Placement::kOnlyNew, written)) == EEXIST)
            error = 0;
        else
            break;
    }
    whole_file_discard(f);
    if (error != 0) return file_result(actual, error);
    folder_sync(kDataFolder);
    return file_result(written, 0);
}

// ---- A data file written in place ----

size_t file_read_at(int fd, long long offset, void* buffer, size_t size) {
    char* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, p + done, size - done, off_t(offset) + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool file_write_at(int fd, long long offset, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(fd, p + done, size - done, off_t(offset) + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

long long file_size(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

bool file_truncate(int fd, long long size) {
    return ftruncate(fd, off_t(size)) == 0;
}

bool file_sync(int fd) {
    return fsync(fd) == 0;
}

int file_close(int fd) {
    return close(fd) == 0 ? 0 : errno;
}

// ---- A folder of one's own, opened as a descriptor ----

int folder_open(const char* path, bool follow_link, int* error) {
    if (mkdir(path, 0777) != 0 && errno != EEXIST) return *error = errno, -1;
    // mkdir leaves a link (even one to nothing) as it is; O_NOFOLLOW then refuses it.
    int flags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW);
    int fd = open(path, flags);
    if (fd >= 0) return fd;
    // Refused as no directory (ENOTDIR): tell a link apart from a plain file.
    struct stat st;
    int why = errno;
    *error = !follow_link && lstat(path, &st) == 0 && S_ISLNK(st.st_mode) ? ELOOP : why;
    return -1;
}

void folder_close(int folder) {
    if (folder >= 0) close(folder);
}

bool folder_holds_folder(int folder, const char* name) {
    struct stat st;
    return fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

int folder_file_inode(int folder, const char* name, unsigned long long* inode) {
    struct stat st;
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return ESTALE;
    *inode = st.st_ino;
    return 0;
}

int folder_remove_if_same(int folder, const char* name, unsigned long long inode) {
    unsigned long long now = 0;
    int error = folder_file_inode(folder, name, &now);
    if (error != 0) return error;
    if (now != inode) return ESTALE;
    return unlinkat(folder, name, 0) == 0 ? 0 : errno;
}

int folder_read_file(int folder, const char* name, size_t cap, std::string& text) {
    text.clear();
    int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    int error = 0;
    if (fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = ENODEV;
    } else if (static_cast<unsigned long long>(st.st_size) > cap) {
        error = EFBIG;
    } else {
        char buf[4096];
        for (;;) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) error = errno;
            if (n <= 0) break;
            text.append(buf, static_cast<size_t>(n));
            if (text.size() > cap) {
                error = EFBIG;
                break;
            }
        }
    }
    close(fd);
    if (error != 0) text.clear();
    return error;
}

bool dangling_link(const char* path) {
    struct stat st;
    return lstat(path, &st) == 0 && S_ISLNK(st.st_mode) && stat(path, &st) != 0 && errno == ENOENT;
}

// ---- The current directory ----

int enter_folder(const char* path) {
    return chdir(path) == 0 ? 0 : errno;
}

bool current_folder(char* path, size_t size) {
    return getcwd(path, size) != nullptr;
}

bool name_taken(const char* name) {
    char actual[kMaxFileName];
    return resolve_name(name, actual, sizeof actual) && exists(actual);
}

bool name_ending_taken(const char* ending, const char* const* except) {
    DIR* dir = opendir(".");
    if (dir == nullptr) return false;
    size_t tail = strlen(ending);
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        size_t n = strlen(entry->d_name);
        if (found || n <= tail || strcasecmp(entry->d_name + n - tail, ending) != 0) continue;
        found = true;
        for (const char* const* e = except; *e != nullptr; ++e)
            found &= strcasecmp(entry->d_name, *e) != 0;
    }
    closedir(dir);
    return found;
}

// ---- Files named by the user for reading ----

int input_open(const char* path, long long* size, int* error) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return *error = errno, -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        close(fd);
        return -1;
    }
    *size = st.st_size;
    return fd;
}

long input_read(int fd, long long offset, void* buffer, size_t size) {
    for (;;) {
        ssize_t n = pread(fd, buffer, size, off_t(offset));
        if (n >= 0 || errno != EINTR) return long(n);
    }
}

bool same_input(int a, int b) {
    struct stat sa, sb;
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

void input_close(int fd) {
    if (fd >= 0) close(fd);
}

// ---- A save of many files, all or nothing ----

int (*commit_rename)(const char* from, const char* to) = rename;

FileResult file_stage(const char* name, const void* data, size_t size, StagedFile& out,
                      NameMatch match) {
    FileResult r = file_stage_unsynced(name, data, size, out, match);
    return r.ok() ? file_stage_sync(out) : r;
}

FileResult file_stage_unsynced(const char* name, const void* data, size_t size, StagedFile& out,
                               NameMatch match) {
    out = StagedFile{};
    if (!find_name(name, match, out.target, sizeof out.target))
        return file_result(name, EINVAL, false);
    if (int refused = refuse_saving(out.target, data, size, &out.same))
        return file_result(out.target, refused, false);
    if (out.same) return file_result(out.target, 0);
    FolderWrite writing;
    if (!writing.ok()) return file_result(out.target, writing.error(), false);
    if (int error = whole_file_begin(out.file, kDataFolder, out.target, NewFileMode::kLikeOld))
        return file_result(out.target, error, false);
    if (!whole_file_write(out.file, data, size)) {
        int error = out.file.error;
        whole_file_discard(out.file);
        return file_result(out.target, error);
    }
    whole_file_flush_soon(out.file);
    out.written = true;
    return file_result(out.target, 0);
}

FileResult file_stage_sync(StagedFile& out) {
    if (out.same) return file_result(out.target, 0);
    if (!out.written) return file_result(out.target, EINVAL, false);
    out.written = false;
    if (int error = whole_file_seal(out.file)) return file_result(out.target, error);
    out.staged = true;
    return file_result(out.target, 0);
}

FileResult file_commit(StagedFile& staged, FolderSync sync) {
    if (staged.same) return file_result(staged.target, 0);
    if (!staged.staged) return file_result(staged.target, EINVAL, false);
    staged.staged = false;
    int error = whole_file_place(staged.file, Placement::kReplace);
    whole_file_discard(staged.file);
    if (error != 0) return file_result(staged.target, error);
    if (sync == FolderSync::kNow) folder_sync(kDataFolder);
    // The file now holds what this copy wrote: stamped as read, so a later save of this copy
    // may replace it and one of another copy's may not.
    int fd = open(staged.target, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    remember_read(staged.target, fd);
    if (fd >= 0) close(fd);
    return file_result(staged.target, 0);
}

void file_discard(StagedFile& staged) {
    whole_file_discard(staged.file);
    staged.staged = staged.written = false;
}

// ---- The journal ----

namespace {

// The journal's text: a first line, the writer (its process and machine), then one line a
// temporary to rename, the fields split by TABs, which no stored name may hold.
constexpr char kJournalHead[] = "varlo journal 1\n";
constexpr int kJournalEntries = 48;  // more than the files of one book: 40 books and 3 more
constexpr size_t kJournalBytes = kJournalEntries * (kMaxTempName + kMaxFileName + 24) + 64;

struct JournalEntry {
    unsigned long long inode;
    char temp[kMaxTempName];
    char target[kMaxFileName];
};
// The journal as read at start-up, and what the look found.
struct JournalState {
    JournalEntry entries[kJournalEntries];  // the temporaries it names
    int count;                              // how many
    long pid;                               // its writer
    char host[9];                           // the writer's machine (host_tag)
    JournalNews news;                       // what the last look found
};
JournalState journal;

// A name of the data folder itself: no path, no "." or "..".
bool plain_name(const char* name) {
    return name[0] != '\0' && strchr(name, '/') == nullptr && strcmp(name, ".") != 0 &&
           strcmp(name, "..") != 0;
}

JournalNews journal_says(JournalFound found, const char* why) {
    JournalNews news;
    news.found = found;
    snprintf(news.why, sizeof news.why, "%s", why);
    return news;
}

// Reads the journal into journal.entries; false (why in *news) for one that is no journal.
bool read_journal(JournalNews* news, long long* changed_s) {
    static char text[kJournalBytes + 1];
    int fd = open(kJournalFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) close(fd);
        *news = journal_says(JournalFound::kRefused, "is no regular file");
        return false;
    }
    ssize_t n = read(fd, text, kJournalBytes);
    close(fd);
    *changed_s = st.st_mtim.tv_sec;
    text[n > 0 ? n : 0] = '\0';
    journal.count = 0;
    char* line = strstr(text, kJournalHead) == text ? text + strlen(kJournalHead) : nullptr;
    if (line == nullptr || sscanf(line, "%ld\t%8s", &journal.pid, journal.host) != 2) {
        *news = journal_says(JournalFound::kRefused, "is damaged");
        return false;
    }
    for (line = strchr(line, '\n'); line != nullptr && line[1] != '\0';) {
        char* end = strchr(++line, '\n');
        char* temp = strchr(line, '\t');
        char* target = temp != nullptr ? strchr(temp + 1, '\t') : nullptr;
        if (end == nullptr || target == nullptr || target > end ||
            journal.count == kJournalEntries || size_t(target - temp - 1) >= kMaxTempName ||
            size_t(end - target - 1) >= kMaxFileName) {
            *news = journal_says(JournalFound::kRefused, "is damaged");
            return false;
        }
        JournalEntry& e = journal.entries[journal.count++];
        e.inode = strtoull(line, nullptr, 10);
        snprintf(e.temp, sizeof e.temp, "%.*s", int(target - temp - 1), temp + 1);
        snprintf(e.target, sizeof e.target, "%.*s", int(end - target - 1), target + 1);
        line = end;
    }
    return true;
}

// Whether each temporary is still to be renamed (pending[i]) or was (its number is the
// target's now); false (why in *news) for a name outside the folder or a missing temporary.
bool check_journal(bool* pending, JournalNews* news) {
    for (int i = 0; i < journal.count; ++i) {
        const JournalEntry& e = journal.entries[i];
        struct stat st;
        char why[sizeof news->why];
        if (!plain_name(e.temp) || !plain_name(e.target)) {
            snprintf(why, sizeof why, "names a path outside the folder (%.60s)",
                     plain_name(e.temp) ? e.target : e.temp);
            *news = journal_says(JournalFound::kRefused, why);
            return false;
        }
        pending[i] = lstat(e.temp, &st) == 0 && S_ISREG(st.st_mode) && st.st_ino == e.inode;
        bool done = !pending[i] && lstat(e.target, &st) == 0 && st.st_ino == e.inode;
        if (!pending[i] && !done) {
            snprintf(why, sizeof why, "names a temporary that is missing (%.100s)", e.temp);
            *news = journal_says(JournalFound::kRefused, why);
            return false;
        }
    }
    return true;
}

}  // namespace

int journal_begin(const StagedFile* staged, size_t count) {
    static char text[kJournalBytes];
    size_t at = size_t(snprintf(text, sizeof text, "%s%ld\t%s\n", kJournalHead,
                                static_cast<long>(getpid()), host_tag()));
    for (size_t i = 0; i < count; ++i) {
        if (!staged[i].staged) continue;
        if (at + kMaxTempName + kMaxFileName + 24 > sizeof text) return E2BIG;
        at += size_t(snprintf(text + at, sizeof text - at, "%llu\t%s\t%s\n", staged[i].file.inode,
                              staged[i].file.temp, staged[i].target));
    }
    WholeFile f;
    if (int error = whole_file_begin(f, kDataFolder, kJournalFile, NewFileMode::kFolder))
        return error;
    whole_file_write(f, text, at);
    int error = whole_file_seal(f);
    if (error == 0) error = whole_file_place(f, Placement::kReplace);
    whole_file_discard(f);
    if (error == 0) folder_sync(kDataFolder);
    return error;
}

void journal_end() {
    unlink(kJournalFile);
    folder_sync(kDataFolder);
}

JournalNews finish_journal() {
    JournalNews& news = journal.news;
    news = JournalNews{};
    struct stat st;
    if (lstat(kJournalFile, &st) != 0) return news;
    long long changed_s = 0;
    bool pending[kJournalEntries] = {};
    if (!read_journal(&news, &changed_s)) {
        if (S_ISREG(st.st_mode)) journal_end();
        return news;
    }
    char why[sizeof news.why];
    if (strcmp(journal.host, host_tag()) != 0 || !writer_gone(journal.pid, changed_s)) {
        snprintf(why, sizeof why, "its writer, process %ld%s, may still run", journal.pid,
                 strcmp(journal.host, host_tag()) != 0 ? " of another machine" : "");
        return news = journal_says(JournalFound::kLeft, why);
    }
    if (!check_journal(pending, &news)) {
        journal_end();
        return news;
    }
    for (int i = 0; i < journal.count; ++i) {
        if (!pending[i]) continue;
        if (commit_rename(journal.entries[i].temp, journal.entries[i].target) != 0) {
            snprintf(why, sizeof why, "%s could not be renamed: %s", journal.entries[i].target,
                     strerror(errno));
            folder_sync(kDataFolder);
            return news = journal_says(JournalFound::kLeft, why);
        }
        ++news.renamed;
    }
    folder_sync(kDataFolder);
    journal_end();
    news.found = JournalFound::kFinished;
    return news;
}

const JournalNews& journal_news() {
    return journal.news;
}
