// The key parser: bytes from the terminal, one at a time, become the key codes of
// console/keys.h. Pure: time comes in as the quiet period since the last byte.
#pragma once
#include <cstdint>

// A half-read sequence with no further byte for this long is given up: a lone Esc is the
// Esc key, a lone ESC O is Alt-O, anything else is dropped.
inline constexpr int kKeyTimeoutMs = 25;

struct KeyParser {
    enum State : uint8_t { kGround, kEsc, kCsi, kCsiLinux, kSs3, kString, kStringEsc, kUtf8 };
    State state = kGround;
    bool utf8 = true;        // bytes of 0x80 and above are UTF-8 characters, else dropped
    int param = -1;          // first numeric parameter of a CSI or SS3 sequence, -1 none
    bool in_first = true;    // still reading the first parameter
    bool odd = false;        // private marker or intermediate byte: not a key
    int seq_bytes = 0;       // bytes after the introducer of CSI, SS3 or a string
    char string_intro = 0;   // ']' (OSC) or 'P' (DCS)
    bool drop_char = false;  // the UTF-8 character follows an ESC: swallow it
    int utf8_need = 0;
    uint32_t code_point = 0;
    int queue[4] = {};  // decoded keys waiting to be taken
    int head = 0;
    int count = 0;
};

void key_parser_reset(KeyParser& p, bool utf8);
// One byte from the terminal. Take every ready key before feeding the next byte.
void key_feed(KeyParser& p, uint8_t byte);
// No byte has come for quiet_ms since the last one.
void key_quiet(KeyParser& p, int quiet_ms);
// True while a sequence is half read (a later byte or the timeout completes it).
bool key_partial(const KeyParser& p);
bool key_ready(const KeyParser& p);
// The next decoded key: a character 1..255, or 255 + scan code. 0 when none is ready.
int key_take(KeyParser& p);
