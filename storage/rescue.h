// The rescue of a hang-up: when the terminal goes away (SIGHUP) or the program is told to
// end (SIGTERM) with changes not yet saved, each changed file is written beside its
// original as NAME.save before the program ends, as editors do. Only the top of the program
// knows what is changed, so it registers the rescue here; the terminal calls it on its way
// out. Also the look at start-up for rescue files left by an earlier run.
#pragma once
#include <cstddef>

#include "storage/files.h"

// The rescue the program registered, and whether it has run.
struct RescueHook {
    void (*rescue)() = nullptr;  // writes every changed file beside its original; none: nothing
    bool ran = false;            // it ran (or began) in this run: it runs at most once
};
extern RescueHook rescue_hook;

// Registers the program's rescue (start-up).
void install_rescue(void (*rescue)());

// Runs the registered rescue once, outside any signal handler. Meanwhile no waiter is asked
// (nothing is drawn and no key is read from a terminal that may be gone); the rescue files
// wait for no lock, so whatever a reader holds the program ends at once.
void run_rescue_hook();

// True when name is a rescue file of one of the program's files (a ".seq" or ".rnd" file):
// "<name>.save" or "<name>.save.<number>".
bool is_rescue_file(const char* name);
// The rescue files of the current directory (regular files only), in byte order of their
// names, as a list for row 25: "A.seq.save, B.seq.save" as far as it fits in size, then
// " +N" for the N others ("N files" when not even one name fits). Returns how many there
// are; with none, list is empty.
int list_rescue_files(char* list, size_t size);

// ---- What each rescue was made from, and the rescues that could not be written ----
// A note in the data folder, one line for each rescue file written: its name, its file's and
// the state of that file (FileStamp) as this copy last read or wrote it; and one line for
// each rescue that could not be written, with the reason. The next start tells from it a
// rescue whose file has changed since, and a rescue that is missing.
inline constexpr char kRescueNoteFile[] = ".varlo.rescue";

// Notes what one save beside its file (file_save_beside) did, result as it returned it: a
// rescue written, with the state of its file as read; or one that could not be written (not
// one refused to a copy that never held the folder), kept for tell_rescue_failures too.
void note_rescue(const FileResult& result);
// Says on standard error, one line each, which rescues of this run could not be written and
// why ("varlo: JOHN.seq not rescued: the disk is full"): for the program's end, once the
// terminal is put back.
void tell_rescue_failures();
// Forgets the failures of this run (tests between runs).
void forget_rescue_failures();

// After list_rescue_files: the next rescue file, from *at on (0 to begin), that was made from a
// state of its file that the file no longer holds (its bytes differ, or it is there where it
// was missing): its name into rescue, its file's into original. False when there are no more.
bool next_older_rescue(int* at, char* rescue, char* original, size_t size);
// The next rescue that an earlier run could not write, from *at on (0 to begin): its file's
// name into file and the reason's errno value into *error. False when there are no more.
bool next_failed_rescue(int* at, char* file, size_t size, int* error);
// The note loses what has been told: the failures, and the lines of rescue files no longer
// in the folder. For the holder at start, after the rescues were reported.
void tidy_rescue_note();
