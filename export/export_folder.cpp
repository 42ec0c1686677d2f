// The export folder: opened once as a descriptor, and every CSV written beside its name as a
// new temporary file, synced, then renamed over the name.
#include "export/export_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files.h"

ExportFolder::~ExportFolder() {
    if (fd_ >= 0) close(fd_);
}

bool ExportFolder::open(const char* path, bool follow_link) {
    if (mkdir(path, 0777) != 0 && errno != EEXIST) return false;
    // mkdir leaves a link (even one to nothing) as it is; O_NOFOLLOW then refuses it.
    int flags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW);
    fd_ = ::open(path, flags);
    if (fd_ >= 0) {
        remove_stale_temporaries();
        return true;
    }
    // Refused as no directory (ENOTDIR): tell a link apart from a plain file.
    struct stat st;
    int error = errno;
    errno = !follow_link && lstat(path, &st) == 0 && S_ISLNK(st.st_mode) ? ELOOP : error;
    return false;
}

// Named as the file layer names temporaries, made new: O_EXCL never opens what is already
// there.
int ExportFolder::make_temp(const char* name, std::string& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        char buf[kMaxTempName];
        if (!temp_file_name(name, temps_++, buf, sizeof buf)) {
            errno = ENAMETOOLONG;
            return -1;
        }
        temp = buf;
        int fd = openat(fd_, buf, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The temporaries an export killed in the middle of a write left in the folder: those whose
// writer is gone for sure (stale_temporary).
void ExportFolder::remove_stale_temporaries() {
    int fd = dup(fd_);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (dir == nullptr) {
        if (fd >= 0) close(fd);
        return;
    }
    while (const dirent* e = readdir(dir)) {
        struct stat st;
        if (e->d_name[0] == '.' && fstatat(fd_, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && stale_temporary(e->d_name, st.st_mtim.tv_sec))
            unlinkat(fd_, e->d_name, 0);
    }
    closedir(dir);
}

// Renames temp to name only when nothing is there under name, in one step where the file
// system can; one that cannot (EINVAL) gets a look first.
int ExportFolder::rename_new(const char* temp, const char* name) {
    if (renameat2(fd_, temp, fd_, name, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    struct stat st;
    if (fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return renameat(fd_, temp, fd_, name);
}

ExportFolder::Outcome ExportFolder::write(const char* name, const std::string& text, bool replace,
                                          int* error, unsigned long long* inode) {
    struct stat old;
    bool had_file = false;
    // A folder in the way is one whether replacing or not: --force cannot help there.
    if (fstatat(fd_, name, &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(old.st_mode)) return Outcome::kFolderThere;
        had_file = replace && S_ISREG(old.st_mode);
    }
    std::string temp;
    int fd = make_temp(name, temp);
    if (fd < 0) {
        *error = errno;
        return Outcome::kFailed;
    }
    // A file replaced keeps its permissions, as an overwrite would have kept them.
    if (had_file) fchmod(fd, old.st_mode & 07777);
    struct stat made;
    if (inode != nullptr) *inode = fstat(fd, &made) == 0 ? made.st_ino : 0;
    int why = 0;
    if (!file_write_all(fd, text.data(), text.size()) || fsync(fd) != 0) why = errno ? errno : EIO;
    if (close(fd) != 0 && why == 0) why = errno;
    if (why == 0) {
        int renamed =
            replace ? renameat(fd_, temp.c_str(), fd_, name) : rename_new(temp.c_str(), name);
        if (renamed != 0) why = errno;
    }
    if (why != 0) {
        unlinkat(fd_, temp.c_str(), 0);
        if (!replace && why == EEXIST) return Outcome::kAlreadyThere;
        *error = why;
        return Outcome::kFailed;
    }
    return Outcome::kWritten;
}

ExportFolder::Found ExportFolder::read(const char* name, size_t cap, std::string& text,
                                       int* error) {
    text.clear();
    int fd = openat(fd_, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Found::kMissing;
        if (errno == ELOOP) return Found::kLink;
        *error = errno;
        return Found::kFailed;
    }
    struct stat st;
    Found found = Found::kRead;
    if (fstat(fd, &st) != 0) {
        *error = errno;
        found = Found::kFailed;
    } else if (!S_ISREG(st.st_mode) || static_cast<unsigned long long>(st.st_size) > cap) {
        found = Found::kOther;
    } else {
        char buf[4096];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                *error = errno;
                found = Found::kFailed;
                break;
            }
            if (n == 0) break;
            text.append(buf, static_cast<size_t>(n));
            if (text.size() > cap) {
                found = Found::kOther;
                break;
            }
        }
    }
    close(fd);
    if (found != Found::kRead) text.clear();
    return found;
}

bool ExportFolder::inode_of(const char* name, unsigned long long* inode) {
    struct stat st;
    if (fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
    *inode = st.st_ino;
    return true;
}

bool ExportFolder::remove_if_same(const char* name, unsigned long long inode) {
    unsigned long long now = 0;
    if (!inode_of(name, &now)) {
        if (errno == 0 || errno != ENOENT) errno = ESTALE;
        return false;
    }
    if (now != inode) {
        errno = ESTALE;
        return false;
    }
    return unlinkat(fd_, name, 0) == 0;
}

void ExportFolder::sync() {
    if (fd_ >= 0) fsync(fd_);
}

bool ExportFolder::dangling_link(const char* path) {
    struct stat st;
    return lstat(path, &st) == 0 && S_ISLNK(st.st_mode) && stat(path, &st) != 0 && errno == ENOENT;
}
