// The other copy of the folder-lock tests.
#include "tests/support/other_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/folder_lock.h"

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
