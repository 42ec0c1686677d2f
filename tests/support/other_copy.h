// Another copy of the program, as the folder's lock sees it: an open file description of the
// test process that holds the holder's byte of the lock file, and names no copy in it.
#pragma once
#include <sys/types.h>

#include <string>

class OtherCopy {
  public:
    // Takes the holder's byte of the current directory's lock file; false when it is held.
    bool hold();
    // Lets the folder go, as a copy that ends.
    void leave();
    ~OtherCopy() { leave(); }

  private:
    int fd_ = -1;
};

// Another program that holds one byte of the lock file lock_file (F_RDLCK or F_WRLCK, as
// anyone who may open it can) until it is killed; -1 when it could not take it.
pid_t hold_lock_byte(const std::string& lock_file, off_t byte, short type);
