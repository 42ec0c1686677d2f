// The key parser: ECMA-48 input sequences, Alt combinations in the forms that say Alt (Esc
// first, xterm's modifyOtherKeys, the kitty keyboard protocol), the command prefix, and
// characters outside ASCII (UTF-8, or Latin-1 bytes) decoded onto the PC key codes the screens
// use. A character is never a command.
#include "terminal/key_parser.h"

#include "text/cp437.h"

namespace {

// The code page 437 byte (128..255) of a typed Unicode character, 0 when it has none.
uint8_t from_unicode(uint32_t code_point) {
    for (int c = 128; c < 256; ++c)
        if (cp437_unicode(static_cast<uint8_t>(c)) == code_point) return static_cast<uint8_t>(c);
    return 0;
}

// The key of a typed character outside ASCII: its code page 437 byte, or the code of a
// character that has none. xterm at its defaults sends Alt-e as U+00E5 too, the same bytes as
// a typed å: only the character can be meant, and xterm is asked at start to send Esc first.
int character_code(uint32_t code_point) {
    uint8_t c = from_unicode(code_point);
    return c ? int{c} : int{kOtherCharacter};
}

void emit(KeyParser& p, int code) {
    if (p.command_prefix) {
        p.command_prefix = false;
        if (int alt = alt_code(code)) code = alt;
    }
    if (p.count == 4) return;
    p.queue[(p.head + p.count) % 4] = code;
    ++p.count;
}

void emit_scan(KeyParser& p, int scan) {
    emit(p, kExtendedKey + scan);
}

void to_ground(KeyParser& p) {
    p.state = KeyParser::kGround;
}

void begin_sequence(KeyParser& p, KeyParser::State state) {
    p.state = state;
    for (int& param : p.params) param = -1;
    p.param_index = 0;
    p.sub_param = 0;
    p.event = 1;
    p.odd = false;
    p.seq_bytes = 0;
}

// Cursor and editing keys named by the final byte of CSI or SS3, 0 when none.
constexpr int cursor_scan(uint8_t final) {
    switch (final) {
        case 'A': return kScanUp;
        case 'B': return kScanDown;
        case 'C': return kScanRight;
        case 'D': return kScanLeft;
        case 'H': return kScanHome;
        case 'F': return kScanEnd;
        // rxvt's Shift (CSI) and Ctrl (SS3) arrows; xterm's modifiers are ignored too.
        case 'a': return kScanUp;
        case 'b': return kScanDown;
        case 'c': return kScanRight;
        case 'd': return kScanLeft;
        default: return 0;
    }
}

// The keys of CSI n ~ (VT220 and rxvt numbering).
constexpr int tilde_scan(int n) {
    switch (n) {
        case 1:
        case 7: return kScanHome;
        case 2: return kScanIns;
        case 3: return kScanDel;
        case 4:
        case 8: return kScanEnd;
        case 5: return kScanPgUp;
        case 6: return kScanPgDn;
        default: return 0;
    }
}

// Every extended key code the screens act on is one the parser sends for its sequences.
static_assert(kExtendedKey + cursor_scan('A') == kUp && kExtendedKey + cursor_scan('B') == kDown);
static_assert(kExtendedKey + cursor_scan('C') == kRight &&
              kExtendedKey + cursor_scan('D') == kLeft);
static_assert(kExtendedKey + cursor_scan('H') == kHome && kExtendedKey + cursor_scan('F') == kEnd);
static_assert(kExtendedKey + tilde_scan(2) == kIns && kExtendedKey + tilde_scan(3) == kDel);
static_assert(kExtendedKey + tilde_scan(5) == kPgUp && kExtendedKey + tilde_scan(6) == kPgDn);
static_assert(kExtendedKey + tilde_scan(1) == kHome && kExtendedKey + tilde_scan(4) == kEnd);
static_assert(alt_code('e') == kAltE && alt_code('r') == kAltR && alt_code('y') == kAltY &&
              alt_code('p') == kAltP && alt_code('a') == kAltA && alt_code('s') == kAltS);
static_assert(alt_code('d') == kAltD && alt_code('h') == kAltH && alt_code('k') == kAltK &&
              alt_code('l') == kAltL && alt_code('x') == kAltX && alt_code('c') == kAltC);
static_assert(alt_code('1') == kAlt1 && alt_code('2') == kAlt2);

void ground(KeyParser& p, uint8_t b);

// A key with its modifiers, as xterm's modifyOtherKeys (CSI 27 ; m ; code ~) and the kitty
// protocol (CSI code ; m u) report it: code is the key's character, m is 1 + Shift 1, Alt 2,
// Ctrl 4 and, in kitty, Super 8, Hyper 16, Meta 32, Caps Lock 64 and Num Lock 128.
void modified_key(KeyParser& p, int code, int modifiers) {
    if (code < 0 || modifiers < 1 || p.event == 3) return;  // a key's release is no key
    int held = (modifiers - 1) & ~(64 | 128);               // the locks change nothing here
    bool shift = held & 1, alt = held & 2, ctrl = held & 4;
    if (held & ~7) return;  // Super, Hyper, Meta: no key of the program
    if (alt && !ctrl) {
        if (int key = alt_code(code)) emit(p, key);  // Shift-Alt-E is Alt-E, as ESC E is
    } else if (ctrl && !alt) {
        // Ctrl with a letter is that control character, as a terminal sends it by itself.
        if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')) ground(p, code & 0x1F);
    } else if (!alt) {
        // No modifier or Shift alone: the key itself, for terminals set to report every key.
        if (code == '\t' && shift)
            emit_scan(p, kScanShiftTab);
        else if (code == kEsc)
            emit(p, kEsc);
        else if (code == '\t' || code == '\r' || code == 127 || (code >= 32 && code <= 126))
            ground(p, static_cast<uint8_t>(code));
    }
}

void finish_csi(KeyParser& p, uint8_t final) {
    to_ground(p);
    if (p.odd) return;
    if (final == '~' && p.params[0] == 27 && p.param_index == 2)
        return modified_key(p, p.params[2], p.params[1]);
    if (final == 'u') return modified_key(p, p.params[0], p.params[1] < 0 ? 1 : p.params[1]);
    int scan = 0;
    // rxvt ends the editing keys with $ for Shift, ^ for Ctrl and @ for both.
    if (final == '~' || final == '$' || final == '^' || final == '@')
        scan = tilde_scan(p.params[0]);
    else if (final == 'Z')
        scan = kScanShiftTab;
    else
        scan = cursor_scan(final);
    if (scan) emit_scan(p, scan);
}

void add_digit(int& value, uint8_t digit) {
    if (value < 0) value = 0;
    if (value < 100000) value = value * 10 + (digit - '0');
}

// Parameters are kept as far as the third, the code of modifyOtherKeys; of the sub-parameters
// only the modifier's first, kitty's event type.
void parameter_byte(KeyParser& p, uint8_t b) {
    if (b >= '0' && b <= '9') {
        if (p.param_index < 3 && p.sub_param == 0)
            add_digit(p.params[p.param_index], b);
        else if (p.param_index == 1 && p.sub_param == 1)
            add_digit(p.event, b);
    } else if (b == ';') {
        if (p.param_index < 3) ++p.param_index;
        p.sub_param = 0;
    } else if (b == ':') {
        if (++p.sub_param == 1 && p.param_index == 1) p.event = -1;
        if (p.sub_param > 2) p.sub_param = 2;
    } else if (b >= '<' && b <= '?') {
        p.odd = true;  // private marker: a report, not a key
    }
}

void csi(KeyParser& p, uint8_t b) {
    ++p.seq_bytes;
    if (b == '[' && p.seq_bytes == 1) {
        p.state = KeyParser::kCsiLinux;  // Linux console F1..F5: ESC [ [ A..E
    } else if (b >= 0x30 && b <= 0x3F) {
        parameter_byte(p, b);
    } else if (b == '$' && p.params[0] >= 0 && p.param_index == 0 && p.sub_param == 0 && !p.odd) {
        finish_csi(p, b);  // rxvt's Shift: a final byte, where ECMA-48 has an intermediate
    } else if (b >= 0x20 && b <= 0x2F) {
        p.odd = true;
    } else if (b >= 0x40 && b <= 0x7E) {
        finish_csi(p, b);
    } else if (b == 0x1B) {
        begin_sequence(p, KeyParser::kEsc);  // broken sequence: start again
    } else if (b == 0x18 || b == 0x1A) {
        to_ground(p);  // CAN and SUB cancel a sequence
    }
}

void ss3(KeyParser& p, uint8_t b) {
    ++p.seq_bytes;
    if (b >= 0x30 && b <= 0x3F) {
        parameter_byte(p, b);
    } else if (b >= 0x40 && b <= 0x7E) {
        to_ground(p);
        int scan = cursor_scan(b);
        if (scan) emit_scan(p, scan);
    } else {
        to_ground(p);
        if (b == 0x1B) begin_sequence(p, KeyParser::kEsc);
    }
}

// OSC and DCS strings run to BEL or ST (ESC \) and are dropped.
void string_byte(KeyParser& p, uint8_t b) {
    ++p.seq_bytes;
    if (b == 0x07 && p.string_intro == ']')
        to_ground(p);
    else if (b == 0x1B)
        p.state = KeyParser::kStringEsc;
    else if (b == 0x18 || b == 0x1A)
        to_ground(p);
}

void string_esc(KeyParser& p, uint8_t b) {
    to_ground(p);
    if (b != '\\') {
        begin_sequence(p, KeyParser::kEsc);
        key_feed(p, b);
    }
}

void start_utf8(KeyParser& p, uint8_t b, bool drop) {
    p.drop_char = drop;
    if (b >= 0xC2 && b <= 0xDF) {
        p.utf8_need = 1;
        p.utf8_min = 0x80;
        p.code_point = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        p.utf8_need = 2;
        p.utf8_min = 0x800;
        p.code_point = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        p.utf8_need = 3;
        p.utf8_min = 0x10000;
        p.code_point = b & 0x07;
    } else {
        to_ground(p);  // not a lead byte
        return;
    }
    p.state = KeyParser::kUtf8;
}

void utf8_byte(KeyParser& p, uint8_t b) {
    if ((b & 0xC0) != 0x80) {
        to_ground(p);
        ground(p, b);
        return;
    }
    p.code_point = (p.code_point << 6) | (b & 0x3F);
    if (--p.utf8_need > 0) return;
    to_ground(p);
    // A longer form than needed, a UTF-16 surrogate and a C1 control are no characters.
    if (p.drop_char || p.code_point < p.utf8_min || p.code_point > 0x10FFFF) return;
    if ((p.code_point >= 0xD800 && p.code_point <= 0xDFFF) || p.code_point < 0xA0) return;
    emit(p, character_code(p.code_point));
}

// The byte after ESC: a sequence introducer, or the character of an Alt combination.
void after_esc(KeyParser& p, uint8_t b) {
    if (alt_code(b) && b != 'O' && b != 'P') {
        to_ground(p);
        emit(p, alt_code(b));
    } else if (b == '[') {
        begin_sequence(p, KeyParser::kCsi);
    } else if (b == 'O') {
        begin_sequence(p, KeyParser::kSs3);
    } else if (b == ']' || b == 'P') {
        begin_sequence(p, KeyParser::kString);
        p.string_intro = static_cast<char>(b);
    } else if (b == '\t') {
        to_ground(p);
        emit_scan(p, kScanShiftTab);  // the Linux console's Shift-Tab
    } else if (b == 0x1B) {
        emit(p, kEsc);  // the first Esc was a key of its own; the second starts anew
    } else if (b >= 0x80 && p.utf8) {
        start_utf8(p, b, true);  // Alt with a non-ASCII character: no key
    } else {
        to_ground(p);  // Alt with any other key: no key
    }
}

void ground(KeyParser& p, uint8_t b) {
    if (b == 0x1B) {
        begin_sequence(p, KeyParser::kEsc);
    } else if (b == 0x7F || b == 0x08) {
        emit(p, 8);
    } else if (b == '\r' || b == '\n') {
        emit(p, 13);
    } else if (b == 0) {
        // Ctrl-Space sends a zero byte, which is no key code.
    } else if (b == kCommandPrefix) {
        p.command_prefix = true;
    } else if (b < 0x80) {
        emit(p, b);
    } else if (p.utf8) {
        start_utf8(p, b, false);
    } else if (b >= 0xA0) {
        // Outside a UTF-8 locale a byte is read as Latin-1, what xterm sends there: its own
        // code point. 0x80..0x9F are C1 controls, which no keyboard types.
        emit(p, character_code(b));
    }
}

}  // namespace

void key_parser_reset(KeyParser& p, bool utf8) {
    p = KeyParser{};
    p.utf8 = utf8;
}

void key_feed(KeyParser& p, uint8_t b) {
    switch (p.state) {
        case KeyParser::kGround: ground(p, b); break;
        case KeyParser::kEsc: after_esc(p, b); break;
        case KeyParser::kCsi: csi(p, b); break;
        case KeyParser::kCsiLinux: to_ground(p); break;
        case KeyParser::kSs3: ss3(p, b); break;
        case KeyParser::kString: string_byte(p, b); break;
        case KeyParser::kStringEsc: string_esc(p, b); break;
        case KeyParser::kUtf8: utf8_byte(p, b); break;
    }
}

void key_quiet(KeyParser& p, int quiet_ms) {
    if (p.state == KeyParser::kGround || quiet_ms < kKeyTimeoutMs) return;
    KeyParser::State state = p.state;
    to_ground(p);
    // Alt-O and Alt-P send the introducers of SS3 and DCS; only the pause tells them apart.
    if (state == KeyParser::kEsc)
        emit(p, kEsc);
    else if (state == KeyParser::kSs3 && p.seq_bytes == 0)
        emit_scan(p, kLetterScan['o' - 'a']);
    else if (state == KeyParser::kString && p.seq_bytes == 0 && p.string_intro == 'P')
        emit_scan(p, kLetterScan['p' - 'a']);
}

bool key_partial(const KeyParser& p) {
    return p.state != KeyParser::kGround;
}

bool key_ready(const KeyParser& p) {
    return p.count > 0;
}

int key_peek(const KeyParser& p) {
    return p.count ? p.queue[p.head] : 0;
}

int key_take(KeyParser& p) {
    if (p.count == 0) return 0;
    int code = p.queue[p.head];
    p.head = (p.head + 1) % 4;
    --p.count;
    return code;
}
