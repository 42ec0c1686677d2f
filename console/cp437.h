// Code page 437: the Unicode character of every screen byte, and a plain ASCII stand-in for
// terminals whose locale is not UTF-8.
#pragma once
#include <cstdint>

extern const uint16_t cp437_unicode[256];
extern const char cp437_ascii[256 + 1];  // one character per byte, then the literal's zero

// The code page 437 byte (128..255) of a Unicode character, 0 when it has none.
uint8_t cp437_from_unicode(uint32_t code_point);
// Writes the UTF-8 form of the screen byte c to out (room for 3 bytes); returns its length.
int cp437_utf8(uint8_t c, char* out);
