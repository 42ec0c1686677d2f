// Who may write the data folder. The first copy of the program started in a folder holds it
// for the whole run; a copy started while it is held opens the books read-only. A save holds
// the folder's write lock while it writes, and a reader of the whole folder (the exporter)
// takes the same lock shared, so it never sees one save half done. The locks are the
// operating system's advisory locks on one lock file, so a copy that is killed leaves none.
#pragma once

// The lock file in the data folder.
inline constexpr const char kLockFileName[] = ".varlo.lock";

enum class FolderAccess {
    kHolder,    // this copy holds the folder and may save
    kReadOnly,  // another copy holds it: nothing is written
    kUnlocked,  // no lock file could be made or opened: the folder is used as before, unlocked
};

// Takes the holder's lock on the current directory's lock file (creating it when missing);
// kReadOnly when another copy already holds it. Called once at start-up.
FolderAccess claim_folder();
// What claim_folder found; kHolder before it was called.
FolderAccess folder_access();
// True when this copy may write the data files.
bool folder_writable();
// Gives the folder up (the program's end; tests between runs).
void release_folder();
// Why this copy may not write the folder, in words for row 25 ("another copy of VARLO holds
// this folder"); "" when it may.
const char* folder_refusal();
// A read-only copy tries once more, without waiting, to take the folder (its holder may have
// left). True when this copy now holds it; a holder stays one.
bool take_folder_over();

// Held around a save, so a reader of the whole folder waits for it to end. Waits while a
// reader holds the folder; without a lock file it does nothing.
class FolderWrite {
  public:
    FolderWrite();
    ~FolderWrite();
    FolderWrite(const FolderWrite&) = delete;
    FolderWrite& operator=(const FolderWrite&) = delete;
};

// Held while the whole folder is read: waits for a save in progress to end and keeps the next
// one from starting. Opens the lock file read-only and never creates it; without one it
// does nothing (no copy has run in the folder since it was made).
class FolderRead {
  public:
    FolderRead();
    ~FolderRead();
    FolderRead(const FolderRead&) = delete;
    FolderRead& operator=(const FolderRead&) = delete;

  private:
    int fd_;  // the lock file, or -1
};
