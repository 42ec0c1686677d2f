// The screen and sound kit every screen uses: colour codes, positioned text, cursor shapes,
// the expanding wipe, the two sounds, the Y/N answer, the save box and the save-failure line.
#pragma once
#include <cstdint>

#include "platform/files.h"

// Display attribute for each colour code (background * 16 + foreground, + 128 to blink).
extern uint8_t colour_map[256];

void build_colour_map();
void set_colour(int c);
// Writes text at column x, row y in colour code c, each byte as its glyph in a cell of its
// own (a stored control byte neither moves the cursor nor rings); x above 80 centres it.
void write_at(int x, int y, int c, const char* text);
// 0 hides the cursor, 1 the thin cursor of overwrite mode, 2 the tall one of insert mode.
void set_cursor(int type);
void wipe_screen();
void error_tone();
void warning_tone();
// Waits for Y or N in either case and returns 89 or 78; other keys sound the error tone.
int ask_yes_no();
void draw_save();
// Tells the user that a file could not be saved: the error tone and a line on row 25 naming
// the file, until the next key; then row 25 is put back as it was.
void report_save_error(const char* file_name);
// The same for a save that was refused or failed, with the reason: why this copy may not
// write the folder, that the write lock was given up or not had in time, that the file
// could not be read, or what the system said (permission denied, it is a link).
void report_save_error(const FileResult& result);
// Tells the user that a print job's PDF, file_name (the name the job would have had), was not
// drawn and why (last_job_pdf of platform/pdf_helper.h): " NAME: REASON; printer.prn has the
// job ", shorter when the name is long. A job that did not reach "printer.prn" is a save of
// that file that failed.
void report_pdf_error(const char* file_name);
// Tells the user at start, once, when this copy may not write the folder and why
// ("Read-only: alice on pc7 holds this folder (since 14:05)"), or that it runs without
// locks; nothing when it holds the folder.
void report_folder_access();
// Tells the user that a file that is there could not be read, and why.
void report_read_error(const FileResult& result);
// Shows text on row 25 in the message colour with the error tone until the next key; then
// row 25, the window, the cursor and the colour are put back as they were.
void report_on_row_25(const char* text);
// Makes every bounded wait below the screens (platform/bounded_wait.h) ask this screen: after
// a quiet half second row 25 says " Waiting for WHAT - Esc gives up ", keys are read
// meanwhile and Esc gives up; when the wait ends row 25 is put back as it was.
void install_screen_waiter();
