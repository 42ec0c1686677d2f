// The real terminal: raw mode, the alternate screen, our own escape-sequence writer and key
// parser. Only console/ knows that a terminal exists.
#pragma once

#include "platform/device.h"

// Opens the terminal on standard input and output and installs restore handlers for every
// way out. Returns nullptr (and changes nothing) when they are not a terminal.
Device* open_terminal();
// Puts the terminal back exactly as it was before open_terminal.
void close_terminal();
