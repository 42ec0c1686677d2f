// Code page 437, the character set of the screen and the printer: each byte's Unicode
// character, and a plain ASCII stand-in for terminals that cannot show them.
#pragma once
#include <cstddef>
#include <cstdint>

// The Unicode code point shown for a code page 437 byte (0x00-0x1F and 0x7F are the glyphs
// the display shows for them; 0x00 shows as a blank).
uint16_t cp437_unicode(uint8_t c);
// Writes the byte's character as UTF-8 into out (room for 3 bytes); returns the length.
size_t cp437_utf8(uint8_t c, char* out);
// A printable ASCII stand-in: lines as - | +, shades and blocks as #.
char cp437_ascii(uint8_t c);
