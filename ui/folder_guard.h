// The one check every key that would change a book, a name, a course or the directory
// passes first. A copy that may not write its folder says so at that key, with the error
// tone and the reason, so nothing is typed in vain; while it may not, a mark in the last
// cells of row 1 says so on every screen. Once the copy that held the folder has left, the
// check takes the folder over, and a file that the other copy changed after this one read
// it is not overwritten: the user is asked to open it again.
#pragma once

#include "storage/files.h"
#include "terminal/screen.h"

// The mark of a read-only copy: these characters in the last cells of row 1, which no screen
// uses (every screen's text on row 1 ends by column 78).
inline constexpr const char kReadOnlyMark[] = "RO";
inline constexpr int kReadOnlyMarkColumn = kScreenWidth + 1 - (sizeof kReadOnlyMark - 1);

// Shows the mark while this copy may not write its folder, and takes it away once it may.
void show_folder_mark();
// A holder checks that its lock file is still the folder's (check_folder_lock) and says on
// row 25 when it was removed or replaced; a copy that may not write its folder tries once
// more, without waiting, to take it (its holder may have left); the mark follows. Nothing is
// read again.
void take_folder_if_free();
// One file that a changing key would write, and how to tell that it is as this copy read it.
struct GuardedFile {
    const char* name = nullptr;            // as found on disk; nullptr: none there yet, nothing to
                                           // lose
    FileResult (*read_again)() = nullptr;  // reads it again into a table that holds no change of
                                           // its own (and redraws what shows it); nullptr: the user
                                           // is asked to open it again
    bool (*unchanged)(const char* name) = nullptr;  // the check of what this screen writes of
                                                    // it; nullptr: the whole file, any case
};
// The one check before every key that would change a book, the names, a course or the
// directory. True when this copy may write its folder (taking it over when its holder has
// left) and each file given is as this copy read it. Otherwise the error tone and row 25 say
// why until the next key, and false; a file another copy changed is then read again at that
// key when it has read_again (a failure to read it is reported).
bool may_change(GuardedFile file, GuardedFile also = {});
