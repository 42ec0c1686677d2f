// Who may write the data folder. The first copy of the program started in a folder holds it
// for the whole run; a copy started while it is held opens the books read-only. A save holds
// the folder's write lock while it writes, and a reader of the whole folder (the exporter)
// takes the same lock shared, so it never sees one save half done. The locks are the
// operating system's advisory locks on one lock file, so a copy that is killed leaves none.
// Nothing is written without the folder: a copy that cannot take it for any reason is
// read-only and says why; only a file system with no locks at all is used unlocked.
#pragma once
#include <cstddef>

// The lock file in the data folder. Its holder writes into it one line of text, "USER HOST
// PROCESS SINCE" (SINCE in seconds since 1970), that a second copy shows.
inline constexpr const char kLockFileName[] = ".varlo.lock";

enum class FolderAccess {
    kHolder,    // this copy holds the folder and may save
    kReadOnly,  // another copy holds it, or the folder may not be locked by this user: nothing
                // is written (folder_refusal says why)
    kUnlocked,  // the file system has no locks: the folder is used as before, unlocked
};

// Takes the holder's lock on the current directory's lock file (creating it when missing,
// with the folder's permissions), provided this user may write the folder; kReadOnly when
// another copy already holds it or the lock cannot be had. Called once at start-up.
FolderAccess claim_folder();
// What claim_folder found; kHolder before it was called.
FolderAccess folder_access();
// True when this copy may write the data files.
bool folder_writable();
// True when this copy held the folder (or used it unlocked) at some time in this run, though
// it may be read-only now: whatever it typed meanwhile is its to rescue.
bool folder_ever_held();
// Gives the folder up (the program's end; tests between runs).
void release_folder();
// Why this copy may not write the folder, in words for row 25 ("alice on pc7 holds this
// folder (since 14:05)", "you may not write this folder"); "" when it may.
const char* folder_refusal();
// The same in at most cells characters, for a row-25 line: a refusal that names the holder
// says it in shorter words, and then with the user's and the host's names shortened (their
// first letters and "~"), so the time it names always stays ("bob on pc7 since 14:05").
void folder_refusal_fitted(char* out, size_t cells);
// A read-only copy tries once more, without waiting, to take the folder (its holder may have
// left). True when this copy now holds it; a holder stays one.
bool take_folder_over();

// The holder's check that the lock file in the folder is still the one it locked (the device
// and inode of its descriptor against the path's): anyone who may write the folder may remove
// or replace the file, and a copy started then would take a new one and hold the folder too.
// When it is not, the holder lets go of the old lock and takes the folder again if no other
// copy holds it, and otherwise becomes read-only with that reason (folder_refusal). False
// when the lock was lost so; folder_news then says what happened, until cleared. Called
// before each save (by FolderWrite) and at the screens' checks (ui/folder_guard).
bool check_folder_lock();
// What the last check_folder_lock that found the lock lost says, for row 25 once; "" for
// nothing.
const char* folder_news();
void clear_folder_news();

// Held around a save, so a reader of the whole folder waits for it to end. While a reader
// holds the folder it waits, bounded (wait_limits.lock_ms, "a reader of the folder"): the
// screen reads keys meanwhile and Esc gives up. A save whose FolderWrite is not ok() writes
// nothing. They nest: an inner one inside a held one is ok at once. Without a lock file
// (unlocked, or read-only) it does nothing and is ok. It first runs check_folder_lock: a
// holder that became read-only there gets kFolderHeld.
class FolderWrite {
  public:
    FolderWrite();
    ~FolderWrite();
    FolderWrite(const FolderWrite&) = delete;
    FolderWrite& operator=(const FolderWrite&) = delete;
    bool ok() const { return error_ == 0; }
    // 0, or why the lock was not had: kLockGaveUp or kLockTimedOut (storage/files.h).
    int error() const { return error_; }

  private:
    bool held_ = false;  // this object took a level of the write lock
    int error_ = 0;
};

// Held while the whole folder is read: waits, bounded, for a save in progress to end and
// keeps the next one from starting. what names the wait for the waiter ("a save in DIR to
// end"). Opens the lock file read-only and never creates it; without one it does nothing (no
// copy has run in the folder since it was made).
class FolderRead {
  public:
    explicit FolderRead(const char* what = "a save in the folder to end");
    ~FolderRead();
    FolderRead(const FolderRead&) = delete;
    FolderRead& operator=(const FolderRead&) = delete;
    // False when a save held the folder past the limit, or the waiter gave up: nothing may
    // be read as one moment then.
    bool ok() const { return ok_; }

  private:
    int fd_;  // the lock file, or -1
    bool ok_ = true;
};

// True when the folder's holder is a process of this machine running the program of that
// name (its /proc comm, as "varlo-import"), read from the lock file's line; false when it is
// not or cannot be told.
bool folder_holder_runs(const char* program);

// The holder's user name read without the C library's name service, a line at a time.
// nsswitch_line_passwd: for a line of nsswitch.conf, 1 when it is the passwd line and names
// files (or compat) first, 0 when it is the passwd line naming another source first, -1 when
// it is another line. passwd_line_name: for a line of /etc/passwd that gives uid, its user
// name in out (cut to size - 1 characters) and true.
int nsswitch_line_passwd(const char* text, size_t length);
bool passwd_line_name(const char* text, size_t length, unsigned uid, char* out, size_t size);
