// The key parser: bytes from the terminal, one at a time, become the key codes of
// terminal/key_codes.h. Pure: time comes in as the quiet period since the last byte.
#pragma once
#include <cstdint>

#include "terminal/key_codes.h"

// A half-read sequence with no further byte for this long is given up: a lone Esc is the
// Esc key, a lone ESC O is Alt-O, anything else is dropped.
inline constexpr int kKeyTimeoutMs = 25;

// A typed character outside ASCII that code page 437 has no byte for (the euro sign, a CJK
// letter) is kOtherCharacter: an extended key of scan code 255, which no keyboard sends, no
// screen acts on and the field editor refuses. A character code page 437 has comes as its
// byte, 128..255.

// Ctrl-X, the command prefix: the letter or digit after it is that Alt key, for keyboards and
// terminals that send no Alt key at all. It waits for the next key, however long.
inline constexpr uint8_t kCommandPrefix = 0x18;

struct KeyParser {
    enum State : uint8_t { kGround, kEsc, kCsi, kCsiLinux, kSs3, kString, kStringEsc, kUtf8 };
    State state = kGround;
    bool utf8 = true;              // bytes of 0x80 and above are UTF-8, else Latin-1 characters
    bool command_prefix = false;   // Ctrl-X came: the next letter or digit is its Alt key
    int params[3] = {-1, -1, -1};  // first three numeric parameters of CSI or SS3, -1 none
    int param_index = 0;           // the parameter being read; from the fourth on none is kept
    int sub_param = 0;             // 0 in a parameter's value, n in its n-th ':' sub-parameter
    int event = 1;                 // sub-parameter of the modifier: the kitty event, 3 release
    bool odd = false;              // private marker or intermediate byte: not a key
    int seq_bytes = 0;             // bytes after the introducer of CSI, SS3 or a string
    char string_intro = 0;         // ']' (OSC) or 'P' (DCS)
    bool drop_char = false;        // the UTF-8 character follows an ESC: swallow it
    int utf8_need = 0;             // continuation bytes still to come
    uint32_t utf8_min = 0;  // least code point of this length: a longer form of less is refused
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
// True while a sequence is half read (a later byte or the timeout completes it). The command
// prefix is not half read: it has no timeout.
bool key_partial(const KeyParser& p);
bool key_ready(const KeyParser& p);
// The next decoded key without taking it, 0 when none is ready.
int key_peek(const KeyParser& p);
// The next decoded key: a character 1..255, 255 + scan code, or kOtherCharacter. 0 when
// none is ready.
int key_take(KeyParser& p);
