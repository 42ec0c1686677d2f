// What the terminal and the locale can show, asked once when the terminal opens.
#pragma once

struct TerminfoFacts {
    int colours = -2;  // -1 when the entry names no count, -2 when TERM is unset or unknown
    bool alternate_screen = true;  // false when the entry has no smcup (the Linux console)
    bool moves_cursor = false;     // the entry has cup: the program can address each cell
};
// What terminfo says of TERM.
TerminfoFacts terminfo_facts();
// True when the character set of the user's locale (LC_CTYPE from the environment: LC_ALL,
// else LC_CTYPE, else LANG) is UTF-8, as its name says. The program's locale is not touched.
bool locale_is_utf8();
// True when a locale's name names the UTF-8 codeset: "C.UTF-8", "en_US.utf8", "UTF-8".
bool locale_name_is_utf8(const char* name);
