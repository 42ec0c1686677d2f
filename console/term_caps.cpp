// terminfo, asked only for the colour count, and the locale's character set. <term.h> defines
// many macros, so it is included here and nowhere else.
#include "console/term_caps.h"

#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

int terminfo_colours() {
    const char* name = getenv("TERM");
    if (!name || !*name) return -2;
    int status = 0;
    if (setupterm(name, STDOUT_FILENO, &status) != 0 || status != 1) return -2;
    int colours = tigetnum(const_cast<char*>("colors"));
    del_curterm(cur_term);
    return colours < 0 ? -1 : colours;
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
