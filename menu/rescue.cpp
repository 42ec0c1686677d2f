// The rescue of a hang-up, which only the top of the program can do: it knows which screen
// holds which change.
#include "menu/rescue.h"

#include <cstdio>

#include "menu/menu.h"
#include "storage/rescue.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "scoresheet/sheet.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

void rescue_changes() {
    // Nobody is left to read a failure (the terminal is gone): each file is tried. A copy
    // that lost the folder meanwhile writes its rescue too; one read-only from its start,
    // which typed nothing, writes none. A field half typed is rescued as it stands.
    keep_open_field();
    if (changed_book() >= 0) save_file_beside(changed_book());
    if (player_names_changed()) save_player_names_beside();
    if (unsaved_course_changes().record) save_course_record_beside();
    if (unsaved_course_changes().directory) save_course_names_beside();
}

void report_rescue_files() {
    // Row 25 holds 78 characters; the words around the list take 58 of them.
    char names[21];
    if (list_rescue_files(names, sizeof names) == 0) return;
    char text[kScreenWidth + 1];
    snprintf(text, sizeof text, " Rescued after a hang-up: %s - see the manual - press a key ",
             names);
    report_on_row_25(text);
}
