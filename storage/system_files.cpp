// The program's own file, its helper's, folders by path and the processes under /proc.
#include "storage/system_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "storage/files.h"

bool own_program_file(char* path, size_t size) {
    if (size == 0) return false;
    // readlink adds no terminating zero, so one byte of the buffer is held back for the one
    // written below.
    ssize_t len = readlink("/proc/self/exe", path, size - 1);
    if (len <= 0) return false;
    path[len] = '\0';
    return true;
}

bool is_executable_file(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

bool nothing_at(const char* path) {
    struct stat st;
    // A link whose target is missing counts as nothing here; any other failure, such as a folder
    // that may not be searched, gives false.
    return stat(path, &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool is_folder(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool folder_identity(const char* path, unsigned long long* device, unsigned long long* inode) {
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    *device = st.st_dev;
    *inode = st.st_ino;
    return true;
}

bool name_free(const char* name) {
    struct stat st;
    // lstat looks at the link itself, so a dangling link still takes the name.
    return lstat(name, &st) != 0 && errno == ENOENT;
}

int child_processes(long parent, long* pids, int cap) {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return 0;
    int count = 0;
    while (const dirent* e = readdir(proc)) {
        // Process folders have names that start with 1 to 9; once cap pids are stored, the
        // remaining entries are passed over.
        if (e->d_name[0] < '1' || e->d_name[0] > '9' || count == cap) continue;
        char stat_line[512];
        // A process may end between the listing and this read, so a failed read skips only that
        // entry.
        if (read_process_file(atol(e->d_name), "stat", stat_line, sizeof stat_line) <= 0) continue;
        // "pid (name) state ppid ...": the name may hold anything, so read from its last ')'.
        const char* after = strrchr(stat_line, ')');
        char state = 0;
        long its_parent = 0;
        // For "42 (a) b) S 7 ..." the scan starts after "b)" and gives state S and parent 7.
        if (after == nullptr || sscanf(after + 1, " %c %ld", &state, &its_parent) != 2) continue;
        if (its_parent == parent) pids[count++] = atol(e->d_name);
    }
    closedir(proc);
    return count;
}
