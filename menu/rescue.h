// What a hang-up keeps: the program's rescue of changed files (storage/rescue.h), and the
// word at the next start about the rescue files it left.
#pragma once

// Writes each changed file beside its original as NAME.save (the open score sheet's book,
// the player names, the course card's record, the course directory). Registered at start.
void rescue_changes();
// At the player menu: says on row 25 which rescue files are in the folder, when there are
// any, until a key.
void report_rescue_files();
