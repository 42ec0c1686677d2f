// The real terminal: raw mode, the alternate screen, our own escape-sequence writer and key
// parser. Only main (menu/main.cpp), which opens it, knows that a terminal exists.
#pragma once

#include <string>

#include "terminal/device.h"

// Why open_terminal gave no terminal.
enum class TerminalMiss {
    kNone,
    kNotATerminal,   // standard input or output is no terminal
    kTermUnset,      // TERM is not set, or empty
    kTermUnknown,    // terminfo has no entry of TERM's name
    kNoCursorMoves,  // the entry cannot address the cursor (no cup): "dumb", a printing terminal
};

// Opens the terminal on standard input and output and installs restore handlers for every
// way out. Returns nullptr, with the reason in *miss when miss is given, when they are not
// a terminal or one that can move its cursor to any cell; then nothing was changed and not
// a byte was written.
Device* open_terminal(TerminalMiss* miss = nullptr);
// The reason as a line of standard error says it, after "varlo: ", with TERM quoted and
// shown byte-safe.
std::string terminal_miss_text(TerminalMiss miss, const char* term);
// Puts the terminal back exactly as it was before open_terminal.
void close_terminal();
