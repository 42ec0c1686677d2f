// The check before a change, the read-only copy's mark, and the take-over of the folder once
// the copy that held it has left.
#include "ui/folder_guard.h"

#include <cstdio>
#include <cstring>

#include "conio/conio.h"
#include "storage/folder_lock.h"
#include "ui/screen_kit.h"

namespace {

// The mark's colour code: white on red, like the row-25 reports.
constexpr int kMarkColour = kMessage;

}  // namespace

void show_folder_mark() {
    if (folder_writable())
        con_clear_overlay();
    else
        con_set_overlay(kReadOnlyMarkColumn, 1, kReadOnlyMark, colour_map[kMarkColour]);
}

namespace {

// take_folder_if_free; true when row 25 said what the lock's self-check found.
bool take_folder_and_say() {
    // The holder first makes sure its lock is still the folder's: when the lock file was
    // removed or replaced it says so once, and may now be read-only.
    bool said = false;
    if (!check_folder_lock()) {
        show_folder_mark();
        said = folder_news()[0] != '\0';
        show_folder_news();
    }
    if (folder_writable() || !take_folder_over()) return said;
    // The new holder clears what the copies before it left, as a holder does at start.
    remove_stale_temporaries();
    show_folder_mark();
    return said;
}

}  // namespace

void take_folder_if_free() {
    take_folder_and_say();
}

namespace {

// True when this copy may write its folder, taking it over when its holder has left;
// otherwise row 25 says why.
bool may_write_folder() {
    bool said = take_folder_and_say();
    if (folder_writable()) return true;
    // The reason is on row 25 already when the check just found the lock lost: once is enough,
    // and the refused key gets its tone.
    if (said)
        error_tone();
    else
        report_folder_access();  // " Read-only: REASON - press a key "
    return false;
}

// True when file is as this copy read it; otherwise row 25 says so and, where the file can
// be read again, it is.
bool unchanged_since_read(const GuardedFile& file) {
    if (file.name == nullptr) return true;
    if (file.unchanged ? file.unchanged(file.name) : file_unchanged_since_read(file.name))
        return true;
    char text[kScreenWidth + 1];
    if (file.read_again == nullptr) {
        snprintf(text, sizeof text,
                 " %.14s changed since it was read: open it again - press a key ", file.name);
        report_on_row_25(text);
        return false;
    }
    snprintf(text, sizeof text, " %.14s changed since it was read: a key reads it again ",
             file.name);
    report_on_row_25(text);
    FileResult read = file.read_again();
    if (!read.ok()) report_read_error(read);
    return false;
}

}  // namespace

bool may_change(GuardedFile file, GuardedFile also) {
    return may_write_folder() && unchanged_since_read(file) && unchanged_since_read(also);
}
