// What terminfo and the locale say of the terminal, for entries of the system's terminfo
// database and locales that every system has.
#include "terminal/term_caps.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

// Sets an environment variable for the life of the object, then puts the old value back.
class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old, had_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

}  // namespace

TEST(TermCaps, TerminfoColoursAlternateScreenAndCursorMoves) {
    struct Case {
        const char* term;
        int colours;
        bool alternate_screen, moves_cursor;
    } cases[] = {
        {"xterm-256color", 256, true, true},
        {"linux", 8, false, true},   // the Linux console keeps no second screen
        {"vt100", -1, false, true},  // no colours named
        {"dumb", -1, false, false},  // prints line after line
        {"no-such-terminal", -2, true, false},
        {"", -2, true, false},
    };
    for (const Case& c : cases) {
        EnvVar term("TERM", c.term);
        TerminfoFacts facts = terminfo_facts();
        EXPECT_EQ(facts.colours, c.colours) << c.term;
        EXPECT_EQ(facts.alternate_screen, c.alternate_screen) << c.term;
        EXPECT_EQ(facts.moves_cursor, c.moves_cursor) << c.term;
    }
    EnvVar unset("TERM", nullptr);
    EXPECT_EQ(terminfo_facts().colours, -2);
    EXPECT_FALSE(terminfo_facts().moves_cursor);
}

// The user's locale is read from the environment; the program's own locale stays as it was.
TEST(TermCaps, Utf8OnlyInAUtf8Locale) {
    struct Case {
        const char* lc_all;
        const char* lang;
        bool utf8;
    } cases[] = {
        {"C.UTF-8", nullptr, true}, {"C", nullptr, false},      {"POSIX", nullptr, false},
        {nullptr, "C", false},      {nullptr, "C.UTF-8", true}, {"C", "C.UTF-8", false},
        {"", "C.UTF-8", true},  // an empty variable is passed over, as the C library does
    };
    EnvVar no_ctype("LC_CTYPE", nullptr);
    for (const Case& c : cases) {
        EnvVar all("LC_ALL", c.lc_all), lang("LANG", c.lang);
        const char* before = setlocale(LC_CTYPE, nullptr);
        std::string saved = before ? before : "";
        EXPECT_EQ(locale_is_utf8(), c.utf8) << (c.lc_all ? c.lc_all : c.lang);
        EXPECT_EQ(std::string(setlocale(LC_CTYPE, nullptr)), saved);
    }
}

// LC_CTYPE comes between LC_ALL and LANG.
TEST(TermCaps, LcCtypeBeforeLang) {
    EnvVar all("LC_ALL", nullptr), ctype("LC_CTYPE", "C"), lang("LANG", "C.UTF-8");
    EXPECT_FALSE(locale_is_utf8());
    EnvVar utf8_ctype("LC_CTYPE", "en_US.UTF-8"), c_lang("LANG", "C");
    EXPECT_TRUE(locale_is_utf8());
}

// The codeset of a locale's name, in the spellings the C library takes for UTF-8.
TEST(TermCaps, Utf8CodesetInTheLocalesName) {
    struct Case {
        const char* name;
        bool utf8;
    } cases[] = {
        {"C.UTF-8", true},          {"en_US.utf8", true},  {"sv_SE.Utf8", true},
        {"de_DE.UTF-8@euro", true}, {"UTF-8", true},       {"C", false},
        {"POSIX", false},           {"en_US", false},      {"en_US.ISO-8859-1", false},
        {"ja_JP.eucJP", false},     {"de_DE@euro", false}, {"en_US.UTF-16", false},
        {"en_US.UTF-8x", false},    {"", false},           {"C.utf-8", true},
        {"C.UTF8@x", true},         {"C.UTF", false},      {"C.UTF-", false},
    };
    for (const Case& c : cases) EXPECT_EQ(locale_name_is_utf8(c.name), c.utf8) << c.name;
    EXPECT_FALSE(locale_name_is_utf8(nullptr));
}
