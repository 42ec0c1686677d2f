// Code page 437 as UTF-8 and as its ASCII stand-ins.
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string utf8(uint8_t c) {
    char out[3];
    // The constructor receives the pointer and the length first and reads the buffer only
    // afterwards, so cp437_utf8 has filled it by then. The returned length bounds the copy, since
    // no terminator is counted on.
    return std::string(out, cp437_utf8(c, out));
}
}  // namespace

TEST(Cp437, BoxAndShadeCharacters) {
    struct Case {
        uint8_t byte;
        const char* utf8;
        char ascii;
    } cases[] = {
        {'A', "A", 'A'},       {0xCD, "\u2550", '-'}, {0xBA, "\u2551", '|'}, {0xC4, "\u2500", '-'},
        {0xB3, "\u2502", '|'}, {0xC9, "\u2554", '+'}, {0xD1, "\u2564", '+'}, {0xCE, "\u256C", '+'},
        {0xB0, "\u2591", '#'}, {0xDB, "\u2588", '#'}, {0xDC, "\u2584", '#'}, {0xDF, "\u2580", '#'},
        {0x1B, "\u2190", '?'}, {0x00, " ", ' '},      {0x82, "\u00E9", 'e'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8(c.byte), c.utf8) << int(c.byte);
        EXPECT_EQ(cp437_ascii(c.byte), c.ascii) << int(c.byte);
    }
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int c = 0; c < 256; ++c) {
        char a = cp437_ascii(static_cast<uint8_t>(c));
        ASSERT_TRUE(a >= 32 && a < 127) << c;
    }
}
