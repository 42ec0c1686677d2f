// terminfo, asked for the colour count, the alternate screen and the cursor's addressing, and
// the locale's character set, told by its name. <term.h> defines many macros, so it is
// included here and nowhere else.
#include "terminal/term_caps.h"

#include <strings.h>
#include <term.h>
#include <unistd.h>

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

// The codeset is the part of the name after its dot and before any "@modifier"
// ("de_DE.UTF-8@euro"), or the whole name when it has no dot.
bool locale_name_is_utf8(const char* name) {
    if (name == nullptr) return false;
    const char* dot = strchr(name, '.');
    const char* set = dot ? dot + 1 : name;
    size_t length = strcspn(set, "@");
    return (length == 5 && strncasecmp(set, "UTF-8", 5) == 0) ||
           (length == 4 && strncasecmp(set, "utf8", 4) == 0);
}

// The locale's name is read as the C library would pick it, without setlocale: asking the
// library loads the locale's tables, some 150 kB that the program never uses again.
bool locale_is_utf8() {
    static const char* const kVariables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char* variable : kVariables) {
        const char* name = getenv(variable);
        if (name != nullptr && *name != '\0') return locale_name_is_utf8(name);
    }
    return false;
}
