// The other copy of the folder-lock tests.
#include "tests/support/other_copy.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "storage/folder_lock.h"

// Takes one-byte locks on a lock file, from this process or from a forked child. Open file
// description locks conflict even within one process, so a second descriptor can stand for another
// copy; closing it releases the lock.
bool OtherCopy::hold() {
    fd_ = open(kLockFileName, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &lock) == 0;
}

void OtherCopy::leave() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

pid_t hold_lock_byte(const std::string& lock_file, off_t byte, short type) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(lock_file.c_str(), (type == F_RDLCK ? O_RDONLY : O_RDWR) | O_CREAT, 0666);
        struct flock lock = {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = byte;
        lock.l_len = 1;
        char ok = fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1 || ok != 'y') _exit(1);
        pause();
        _exit(0);
    }
    // With the parent's write end closed, a child that dies before answering makes the read return
    // 0 instead of blocking.
    close(ready[1]);
    char ok = 'n';
    if (read(ready[0], &ok, 1) != 1) ok = 'n';
    close(ready[0]);
    if (ok == 'y') return pid;
    // A child that failed to lock exits by itself and is reaped here.
    waitpid(pid, nullptr, 0);
    return -1;
}
