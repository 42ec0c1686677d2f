// terminfo, asked for the colour count, the alternate screen and the cursor's addressing, and
// the locale's character set, told by its name. <term.h> defines many macros, so it is
// included here and nowhere else.
#include "terminal/term_caps.h"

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

namespace {

// ASCII letters compared without case, by hand: the C library's strncasecmp reads the
// locale's case tables, pages that nothing else at start-up touches.
bool same_letters(const char* text, size_t length, const char* word) {
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i] || word[i] == '\0') return false;
    }
    return word[length] == '\0';
}

}  // namespace

// The codeset is the part of the name after its dot and before any "@modifier"
// ("de_DE.UTF-8@euro"), or the whole name when it has no dot.
bool locale_name_is_utf8(const char* name) {
    if (name == nullptr) return false;
    const char* dot = strchr(name, '.');
    const char* set = dot ? dot + 1 : name;
    size_t length = 0;
    while (set[length] != '\0' && set[length] != '@') ++length;
    return same_letters(set, length, "UTF-8") || same_letters(set, length, "UTF8");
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
