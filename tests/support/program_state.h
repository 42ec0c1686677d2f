// The program's tables and screen state put back as start-up leaves them, so each scripted
// run of a screen test begins like a fresh start of the program.
#pragma once

// Blank console (window, colour, cursor) and colour table, no key pending, the idle timer
// reset, 120 blank game lines, no course loaded, the carry-forward memory, the picker's
// page and the skins marks cleared, blank player and course tables, no unsaved course
// change, no rescue registered, no file remembered as unreadable or as read.
void reset_program_state();
