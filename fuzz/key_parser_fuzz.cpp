// Fuzz target of the key parser: random byte streams cut into random reads with random
// pauses, taken the way the terminal takes them. Every key must be one getch can deliver,
// plain text must come through as itself (or, after the command prefix, as its Alt key), a
// character outside ASCII as a character and never a command, and a pause always ends a
// half-read sequence.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "terminal/key_parser.h"

namespace {

// Scan codes of the extended keys a PC keyboard reports for the keys the program reads:
// Shift-Tab, Alt with a letter (the three letter rows), Alt with a digit, and the cursor
// and editing block.
bool known_scan(int scan) {
    if (scan == 15) return true;                  // Shift-Tab
    if (scan >= 16 && scan <= 25) return true;    // Alt-Q .. Alt-P
    if (scan >= 30 && scan <= 38) return true;    // Alt-A .. Alt-L
    if (scan >= 44 && scan <= 50) return true;    // Alt-Z .. Alt-M
    if (scan >= 120 && scan <= 129) return true;  // Alt-1 .. Alt-0
    // Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del.
    const int block[] = {71, 72, 73, 75, 77, 79, 80, 81, 82, 83};
    for (int b : block) {
        if (scan == b) return true;
    }
    return false;
}

// A character 1..255 (no zero byte), the code of a character code page 437 lacks, or an
// extended key that getch hands over as 0 and then its scan code.
void check_key(int code) {
    if (code >= 1 && code <= 255) return;
    if (code == kOtherCharacter) return;
    if (code < 256 || !known_scan(code - 255)) abort();
}

// The key of a character outside ASCII: its code page 437 byte or the code of none.
bool beyond_ascii(int code) {
    return (code >= 128 && code <= 255) || code == kOtherCharacter;
}

void take_all(KeyParser& p) {
    while (key_ready(p)) {
        int next = key_peek(p);
        if (key_take(p) != next) abort();
        check_key(next);
    }
    if (key_take(p) != 0 || key_peek(p) != 0) abort();  // nothing ready reads as 0
}

}  // namespace

// Input: one byte of options (bit 0: UTF-8 terminal), then pairs of a control byte and a
// terminal byte. A control byte with bit 7 set ends the current read before its byte: the
// terminal then waits (bits 0..5, in ms) and gives up a half-read sequence as it would.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    bool utf8 = data[0] & 1;
    KeyParser p;
    key_parser_reset(p, utf8);
    for (size_t i = 1; i + 1 < size; i += 2) {
        uint8_t control = data[i];
        uint8_t byte = data[i + 1];
        if (control & 0x80) {
            int quiet = control & 0x3F;
            // The terminal asks again as its poll times out, each time with a longer pause.
            key_quiet(p, quiet / 2);
            take_all(p);
            key_quiet(p, quiet);
            take_all(p);
            if (quiet >= kKeyTimeoutMs && key_partial(p)) abort();
        }
        bool ground = !key_partial(p);
        bool prefixed = p.command_prefix;
        // The last byte of a UTF-8 character typed at rest, or a Latin-1 byte outside UTF-8.
        bool character_ends = p.state == KeyParser::kUtf8 && !p.drop_char && p.utf8_need == 1 &&
                              (byte & 0xC0) == 0x80;
        bool latin1 = ground && !utf8 && byte >= 0xA0;
        key_feed(p, byte);
        // A character outside ASCII is at most that character, never an Alt key or another key.
        if (character_ends || latin1) {
            if (latin1 && !key_ready(p)) abort();
            if (key_ready(p)) {
                if (!beyond_ascii(key_take(p)) || key_ready(p)) abort();
                if (p.command_prefix) abort();  // the prefix is used up by any key
            }
        }
        // Plain text typed at rest is the key itself, at once; after the command prefix a
        // letter or digit is its Alt key, and the prefix is used up.
        if (ground && byte >= 0x20 && byte <= 0x7E) {
            bool alnum = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                         (byte >= 'a' && byte <= 'z');
            if (!key_ready(p)) abort();
            int code = key_take(p);
            if (prefixed && alnum ? code < 256 : code != byte) abort();
            if (p.command_prefix) abort();
        }
        take_all(p);
    }
    key_quiet(p, kKeyTimeoutMs);
    take_all(p);
    if (key_partial(p)) abort();
    return 0;
}
