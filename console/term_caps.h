// What the terminal and the locale can show, asked once when the terminal opens.
#pragma once

// terminfo's colour count for TERM: -1 when the entry names none, -2 when TERM is unset or
// unknown to terminfo.
int terminfo_colours();
// True when the character set of the user's locale (LC_CTYPE from the environment) is UTF-8.
// The program's own locale is left as it was.
bool locale_is_utf8();
