// The rescue of a hang-up: when the terminal goes away (SIGHUP) or the program is told to
// end (SIGTERM) with changes not yet saved, each changed file is written beside its
// original as NAME.save before the program ends, as editors do. Only the top of the program
// knows what is changed, so it registers the rescue here; the terminal calls it on its way
// out. Also the look at start-up for rescue files left by an earlier run.
#pragma once
#include <cstddef>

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
