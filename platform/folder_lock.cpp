// The folder's locks: open-file-description locks (fcntl F_OFD_*) on two bytes of the lock
// file. Byte 0 is held exclusively by the copy that holds the folder, for its whole run;
// byte 1 is held exclusively by a save while it writes and shared by a whole-folder reader.
// The kernel drops them when the descriptor closes, also when the process is killed.
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr off_t kHolderByte = 0;
constexpr off_t kWriteByte = 1;

// The lock file of this run and what it gave.
struct FolderLock {
    int fd = -1;                                  // the lock file, open for update, or -1
    FolderAccess access = FolderAccess::kHolder;  // what claim_folder found
    int writes = 0;                               // FolderWrite objects alive (they nest)
};
FolderLock folder_lock;

// One byte's lock: type is F_WRLCK, F_RDLCK or F_UNLCK; wait blocks until it is granted.
bool lock_byte(int fd, off_t byte, short type, bool wait) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool is_regular(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

FolderAccess open_and_lock() {
    // Never through a link, and never blocking on a FIFO planted under the lock file's name.
    int fd = open(kLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        struct stat st;
        bool missing = lstat(kLockFileName, &st) != 0 && errno == ENOENT;
        // A folder where no lock file can be made cannot be saved into by anyone either.
        return missing ? FolderAccess::kUnlocked : FolderAccess::kReadOnly;
    }
    if (!is_regular(fd)) {
        close(fd);
        return FolderAccess::kReadOnly;
    }
    // Everyone who shares the folder must be able to lock it, whatever our umask.
    fchmod(fd, 0666);
    if (!lock_byte(fd, kHolderByte, F_WRLCK, false)) {
        int error = errno;
        close(fd);
        // A file system without locks (some network mounts) leaves the folder unlocked.
        return error == ENOLCK || error == EINVAL ? FolderAccess::kUnlocked
                                                  : FolderAccess::kReadOnly;
    }
    folder_lock.fd = fd;
    return FolderAccess::kHolder;
}

}  // namespace

FolderAccess claim_folder() {
    release_folder();
    folder_lock.access = open_and_lock();
    return folder_lock.access;
}

FolderAccess folder_access() {
    return folder_lock.access;
}

bool folder_writable() {
    return folder_lock.access != FolderAccess::kReadOnly;
}

void release_folder() {
    if (folder_lock.fd >= 0) close(folder_lock.fd);
    folder_lock = FolderLock{};
}

const char* folder_refusal() {
    return folder_writable() ? "" : "another copy of VARLO holds this folder";
}

bool take_folder_over() {
    if (folder_lock.access != FolderAccess::kReadOnly)
        return folder_lock.access == FolderAccess::kHolder;
    FolderAccess now = open_and_lock();
    if (now == FolderAccess::kHolder) folder_lock.access = now;
    return now == FolderAccess::kHolder;
}

FolderWrite::FolderWrite() {
    if (folder_lock.fd >= 0 && folder_lock.writes++ == 0)
        lock_byte(folder_lock.fd, kWriteByte, F_WRLCK, true);
}

FolderWrite::~FolderWrite() {
    if (folder_lock.fd >= 0 && --folder_lock.writes == 0)
        lock_byte(folder_lock.fd, kWriteByte, F_UNLCK, false);
}

FolderRead::FolderRead()
    : fd_(open(kLockFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)) {
    if (fd_ < 0) return;
    if (!is_regular(fd_) || !lock_byte(fd_, kWriteByte, F_RDLCK, true)) {
        close(fd_);
        fd_ = -1;
    }
}

FolderRead::~FolderRead() {
    if (fd_ >= 0) close(fd_);
}
