// The file layer: names found regardless of letter case in the current directory, reads of a
// whole file into a table, and whole-file saves through a temporary file and a rename.
#include "console/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Counter that makes each temporary name of this process unique.
struct TempNames {
    unsigned next = 0;
};
TempNames temp_names;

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

// Creates a new file beside the target that no other file or process holds.
int file_create_temp(const char* actual, char* temp, size_t size) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        snprintf(temp, size, ".%s.%ld.%u.tmp", actual, static_cast<long>(getpid()),
                 temp_names.next++);
        int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void remove_stale_temporaries() {
    DIR* dir = opendir(".");
    if (dir == nullptr) return;
    while (const dirent* e = readdir(dir)) {
        // ".<file>.<process>.<count>.tmp": take the process from the two numbers at the end.
        const char* name = e->d_name;
        size_t n = strlen(name);
        if (name[0] != '.' || n < 9 || strcmp(name + n - 4, ".tmp") != 0) continue;
        char head[kMaxFileName + 32];
        snprintf(head, sizeof head, "%.*s", static_cast<int>(n - 4), name);
        char* count = strrchr(head, '.');
        if (count == nullptr || count == head) continue;
        *count = '\0';
        char* process = strrchr(head, '.');
        if (process == nullptr || process == head) continue;
        char* end = nullptr;
        long pid = strtol(process + 1, &end, 10);
        if (end == process + 1 || *end != '\0' || pid <= 0) continue;
        struct stat st;
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH && lstat(name, &st) == 0 &&
            S_ISREG(st.st_mode))
            unlink(name);
    }
    closedir(dir);
}

namespace {

void sync_directory() {
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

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

FILE* file_open(const char* name, const char* mode, NameMatch match) {
    char actual[kMaxFileName];
    if (!find_name(name, match, actual, sizeof actual)) return nullptr;
    FILE* f = fopen(actual, mode);
    if (f == nullptr) return nullptr;
    // A directory (or a device) under a data file's name is no data file.
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        fclose(f);
        return nullptr;
    }
    return f;
}

long file_read(const char* name, void* buffer, size_t size, NameMatch match) {
    FILE* f = file_open(name, "rb", match);
    if (f == nullptr) return -1;
    size_t n = fread(buffer, 1, size, f);
    fclose(f);
    return static_cast<long>(n);
}

bool file_save(const char* name, const void* data, size_t size, NameMatch match) {
    char actual[kMaxFileName];
    if (!find_name(name, match, actual, sizeof actual)) return false;
    // A file that may not be written keeps its contents, as it would with an open for writing.
    struct stat old;
    bool replacing = stat(actual, &old) == 0;
    if (replacing && access(actual, W_OK) != 0) return false;
    char temp[kMaxFileName + 32];
    int fd = file_create_temp(actual, temp, sizeof temp);
    if (fd < 0) return false;
    if (replacing && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);
    bool ok = file_write_all(fd, data, size) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp, actual) == 0;
    if (!ok) {
        unlink(temp);
        return false;
    }
    sync_directory();
    return true;
}
