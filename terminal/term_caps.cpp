// terminfo, asked for the colour count, the alternate screen and the cursor's addressing, and
// the locale's character set. <term.h> defines many macros, so it is included here and
// nowhere else.
#include "terminal/term_caps.h"

#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

TerminfoFacts terminfo_facts() {
    TerminfoFacts facts;
    const char* name = getenv("TERM");
    if (!name || !*name) return facts;
    int status = 0;
    if (setupterm(name, STDOUT_FILENO, &status) != 0 || status != 1) return facts;
    int colours = tigetnum(const_cast<char*>("colors"));
    facts.colours = colours < 0 ? -1 : colours;
    char* smcup = tigetstr(const_cast<char*>("smcup"));
    facts.alternate_screen = smcup != nullptr && smcup != reinterpret_cast<char*>(-1);
    char* cup = tigetstr(const_cast<char*>("cup"));
    facts.moves_cursor = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    return facts;
}

bool locale_is_utf8() {
    char saved[256] = "C";
    if (const char* now = setlocale(LC_CTYPE, nullptr)) {
        strncpy(saved, now, sizeof saved - 1);
        saved[sizeof saved - 1] = 0;
    }
    bool utf8 = false;
    if (setlocale(LC_CTYPE, "")) {
        const char* set = nl_langinfo(CODESET);
        utf8 = set && (strcmp(set, "UTF-8") == 0 || strcmp(set, "utf8") == 0);
    }
    setlocale(LC_CTYPE, saved);
    return utf8;
}
