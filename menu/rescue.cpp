// The rescue of a hang-up, which only the top of the program can do: it knows which screen
// holds which change.
#include "menu/rescue.h"

#include <cstdio>
#include <cstring>

#include "menu/menu.h"
#include "storage/files.h"
#include "storage/folder_lock.h"
#include "storage/rescue.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "scoresheet/sheet.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

void rescue_changes() {
    // Nobody is left to read a failure (the terminal is gone): each file is tried, and a
    // rescue that could not be written is said on standard error at the end and noted for
    // the next start. A copy that lost the folder meanwhile writes its rescue too; one
    // read-only from its start, which typed nothing, writes none. A field half typed is
    // rescued as it stands.
    keep_open_field();
    if (changed_book() >= 0) note_rescue(save_file_beside(changed_book()));
    if (player_names_changed()) note_rescue(save_player_names_beside());
    if (unsaved_course_changes().record) note_rescue(save_course_record_beside());
    if (unsaved_course_changes().directory) note_rescue(save_course_names_beside());
}

namespace {

// " RESCUE was made from an older FILE: it lacks what was saved after ", or its shorter form
// where long names would not fit in row 25's 79 cells.
void report_older_rescue(const char* rescue, const char* file) {
    char text[2 * kMaxFileName + 80];
    snprintf(text, sizeof text, " %s was made from an older %s: it lacks what was saved after ",
             rescue, file);
    if (strlen(text) > size_t(kMessageCells))
        snprintf(text, sizeof text, " %s: made from an older %s, lacks later saves ", rescue, file);
    text[kMessageCells] = '\0';
    report_on_row_25(text);
}

// What the start's look for an import's journal found, one line: the renames of an import
// stopped between them finished, or a journal left or refused and why.
void report_journal() {
    const JournalNews& news = journal_news();
    char text[kMessageCells + 1 + 200];
    switch (news.found) {
        case JournalFound::kNone: return;
        case JournalFound::kFinished:
            snprintf(text, sizeof text,
                     " An import stopped between its renames was finished: %d file%s"
                     " - press a key ",
                     news.renamed, news.renamed == 1 ? "" : "s");
            break;
        case JournalFound::kLeft:
            snprintf(text, sizeof text, " %s left as it is: %.30s - press a key ", kJournalFile,
                     news.why);
            break;
        case JournalFound::kRefused:
            snprintf(text, sizeof text, " %s %.28s: nothing renamed - press a key ",
                     kJournalFile, news.why);
            break;
    }
    text[kMessageCells] = '\0';
    report_on_row_25(text);
}

}  // namespace

void report_rescue_files() {
    report_journal();
    // Row 25 holds 78 characters; the words around the list take 58 of them.
    char names[21];
    if (list_rescue_files(names, sizeof names) > 0) {
        char text[kScreenWidth + 1];
        snprintf(text, sizeof text, " Rescued after a hang-up: %s - see the manual - press a key ",
                 names);
        report_on_row_25(text);
    }
    char rescue[kMaxFileName], file[kMaxFileName];
    for (int at = 0; next_older_rescue(&at, rescue, file, sizeof rescue);)
        report_older_rescue(rescue, file);
    int error = 0;
    for (int at = 0; next_failed_rescue(&at, file, sizeof file, &error);) {
        char text[kMessageCells + 1];
        snprintf(text, sizeof text, " %.14s was not rescued at a hang-up: %s - press a key ", file,
                 file_problem(error));
        report_on_row_25(text);
    }
    if (folder_writable()) tidy_rescue_note();
}
