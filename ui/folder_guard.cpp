// The check before a change, the read-only copy's mark, and the take-over of the folder once
// the copy that held it has left.
#include "ui/folder_guard.h"

#include <cstdio>
#include <cstring>

#include "conio/conio.h"
#include "platform/folder_lock.h"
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

void take_folder_if_free() {
    if (folder_writable() || !take_folder_over()) return;
    // The new holder clears what the copies before it left, as a holder does at start.
    remove_stale_temporaries();
    show_folder_mark();
}

bool may_write_folder() {
    take_folder_if_free();
    if (folder_writable()) return true;
    report_folder_access();  // " Read-only: REASON - press a key "
    return false;
}

bool unchanged_since_read(const char* file, FileResult (*read_again)()) {
    if (file == nullptr || file_unchanged_since_read(file)) return true;
    char text[81];
    snprintf(text, sizeof text,
             read_again ? " %.14s changed since it was read: a key reads it again "
                        : " %.14s changed since it was read: open it again - press a key ",
             file);
    report_on_row_25(text);
    if (read_again) {
        FileResult read = read_again();
        if (!read.ok()) report_read_error(read);
    }
    return false;
}

bool may_change(const char* file, const char* also) {
    return may_write_folder() && unchanged_since_read(file) && unchanged_since_read(also);
}
