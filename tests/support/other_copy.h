// Another copy of the program, as the folder's lock sees it: an open file description of the
// test process that holds the holder's byte of the lock file, and names no copy in it.
#pragma once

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
