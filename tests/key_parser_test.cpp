// The key parser: terminal byte strings against the PC key codes they stand for.
#include "terminal/key_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds the bytes as one read, then a pause long enough to end any half-read sequence.
std::vector<int> parse(const std::string& bytes, bool utf8 = true) {
    // The parser starts out uninitialised, so the reset has to come before the first byte; it also
    // fixes the locale for the whole run.
    KeyParser p;
    key_parser_reset(p, utf8);
    std::vector<int> keys;
    // Going through unsigned char keeps bytes from 0x80 up at 128 to 255 where plain char is
    // signed. The loop runs over the string's length, so a zero byte inside it is fed as well.
    for (unsigned char b : bytes) {
        key_feed(p, b);
        while (key_ready(p)) keys.push_back(key_take(p));
    }
    // A second of silence is far beyond the key timeout, which LoneEscActsOnlyAfterTheTimeout
    // holds to 30 ms or less. Whatever the pause releases, such as the 27 of a lone Esc, is picked
    // up by the second drain loop.
    key_quiet(p, 1000);
    while (key_ready(p)) keys.push_back(key_take(p));
    return keys;
}

// One row of a table. The locale comes last and defaults to UTF-8, so only rows for an 8-bit
// locale spell it out. Since bytes is built from a literal, it would stop at a zero byte; a row
// that needs one passes the length too, as "zero byte is no key" does.
struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> keys;
    bool utf8 = true;  // the locale the terminal was opened in
};

// These codes are 255 plus the PC's extended scan code: Up is 255 + 72 = 327 and Alt-X is 255 + 45
// = 300. They all lie above 255, so none can be mistaken for a character byte. Alt0 follows Alt9
// because the digits are numbered in keyboard order, 1 to 9 and then 0.
const int Up = 327, Down = 335, Left = 330, Right = 332, Home = 326, End = 334;
const int PgUp = 328, PgDn = 336, Ins = 337, Del = 338, ShiftTab = 270;
const int AltA = 285, AltC = 301, AltE = 273, AltH = 290, AltO = 279, AltP = 280, AltS = 286;
const int AltX = 300, AltZ = 299, Alt0 = 384, Alt1 = 375, Alt2 = 376, Alt9 = 383;
const int Other = kOtherCharacter;

}  // namespace

TEST(KeyParser, DecodesTheKeysOfTheTable) {
    // Some literals are cut in two because a hex escape swallows every hex digit after it: "\x1be"
    // would be one escape, whereas "\x1b" "e" is Esc and then e. Letters past f, as in "\x1bx",
    // need no cut. Rows for swallowed sequences mostly end in a plain letter, which shows that the
    // parser stopped at the right byte: too early and part of the sequence would appear as keys,
    // too late and the letter would be lost.
    const Case cases[] = {
        {"plain text", "aZ5 ~", {'a', 'Z', '5', ' ', '~'}},
        {"CSI cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D", {Up, Down, Right, Left}},
        {"SS3 cursor keys", "\x1bOA\x1bOB\x1bOC\x1bOD", {Up, Down, Right, Left}},
        {"Home and End, CSI", "\x1b[H\x1b[F", {Home, End}},
        {"Home and End, SS3", "\x1bOH\x1bOF", {Home, End}},
        {"Home and End, tilde", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {Home, End, Home, End}},
        {"editing keys", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {PgUp, PgDn, Ins, Del}},
        {"Shift-Tab, xterm", "\x1b[Z", {ShiftTab}},
        {"Shift-Tab, Linux console", "\x1b\t", {ShiftTab}},
        {"Alt letters, both cases",
         "\x1b"
         "e\x1b"
         "E\x1bx\x1bX\x1b"
         "a\x1bq\x1bm",
         {273, 273, 300, 300, 285, 271, 305}},
        {"Alt digits",
         "\x1b"
         "1\x1b"
         "2\x1b"
         "9\x1b"
         "0",
         {375, 376, 383, 384}},
        {"xterm modifiers ignored", "\x1b[1;5A\x1b[1;2H\x1b[3;5~\x1b[1;3D", {Up, Home, Del, Left}},
        {"function keys swallowed", "\x1bOP\x1b[15~\x1b[24;2~\x1b[1;5Px", {'x'}},
        {"Linux console F1 swallowed", "\x1b[[Ay", {'y'}},
        {"reports swallowed", "\x1b[?1;2c\x1b[12;40R\x1b[<0;5;5Mz", {'z'}},
        {"OSC to BEL and to ST", "\x1b]11;rgb:0/0/0\x07q\x1b]0;t\x1b\\w", {'q', 'w'}},
        {"DCS to ST", "\x1bP1$r0m\x1b\\k", {'k'}},
        {"unknown CSI swallowed", "\x1b[200~\x1b[E\x1b[9999Xa", {'a'}},
        {"Backspace as DEL and BS", "\x7f\x08", {8, 8}},
        {"Enter as CR and LF", "\r\n", {13, 13}},
        {"control keys are keys", "\x03\x01\t", {3, 1, 9}},
        {"Ctrl-Z and Ctrl-\\ are keys", "\x1a\x1c", {26, 28}},
        {"Esc Esc is two Esc keys", "\x1b\x1b", {27, 27}},
        {"Esc then a sequence", "\x1b\x1b[A", {27, Up}},
        {"unmapped Alt keys swallowed", "\x1b-\x1b\r\x1b\x7fn", {'n'}},
        {"UTF-8 onto code page 437", "\xc3\xbc\xc2\xa3\xc2\xbd", {0x81, 0x9C, 0xAB}},
        {"UTF-8 without a CP437 byte",
         "\xe2\x82\xac"
         "e",
         {Other, 'e'}},
        {"Alt with a UTF-8 character",
         "\x1b\xc3\xa9"
         "e",
         {'e'}},
        {"broken UTF-8 resyncs",
         "\xc3"
         "a\xa9"
         "b",
         {'a', 'b'}},
        {"zero byte is no key", std::string("\0c", 2), {'c'}},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the name tells
    // which row failed. The row's utf8 is not passed on here, so this table holds UTF-8 rows only.
    for (const Case& c : cases) EXPECT_EQ(parse(c.bytes), c.keys) << c.name;
}

// The Linux console's and rxvt's own sequences, each followed at once by a plain key that
// must come through as itself: a sequence is mapped or swallowed, never runs into the next key.
TEST(KeyParser, LinuxConsoleAndRxvtSequences) {
    // Two shapes need care. The console's F1 to F5 have a second "[", which must not end the
    // sequence, or the letter after it would come out as a key. In rxvt's keys "$" ends the
    // sequence after a single number, as in "\x1b[2$", while in the mode reports, with "?" or two
    // numbers, it is followed by a final "y" that has to be swallowed too.
    const Case cases[] = {
        {"Linux F1..F5", "\x1b[[Ax\x1b[[Bx\x1b[[Cx\x1b[[Dx\x1b[[Ex", {'x', 'x', 'x', 'x', 'x'}},
        {"Linux F6..F12", "\x1b[17~x\x1b[21~x\x1b[24~x", {'x', 'x', 'x'}},
        {"Linux Shift-F1, keypad 5", "\x1b[25~x\x1b[Gx", {'x', 'x'}},
        {"Linux Home, End, Ins, Del",
         "\x1b[1~x\x1b[4~x\x1b[2~\x1b[3~",
         {Home, 'x', End, 'x', Ins, Del}},
        {"rxvt Home and End", "\x1b[7~x\x1b[8~x", {Home, 'x', End, 'x'}},
        {"rxvt F1..F4", "\x1b[11~x\x1b[14~x", {'x', 'x'}},
        {"rxvt Shift arrows", "\x1b[ax\x1b[b\x1b[c\x1b[d", {Up, 'x', Down, Right, Left}},
        {"rxvt Ctrl arrows", "\x1bOax\x1bOb\x1bOc\x1bOd", {Up, 'x', Down, Right, Left}},
        {"rxvt Shift editing keys",
         "\x1b[2$x\x1b[3$x\x1b[5$\x1b[6$\x1b[7$\x1b[8$x",
         {Ins, 'x', Del, 'x', PgUp, PgDn, Home, End, 'x'}},
        {"rxvt Ctrl editing keys", "\x1b[5^x\x1b[7^\x1b[8^", {PgUp, 'x', Home, End}},
        {"rxvt Ctrl-Shift editing keys", "\x1b[3@x\x1b[7@", {Del, 'x', Home}},
        {"rxvt Shift, Ctrl, Ctrl-Shift F-keys", "\x1b[23$x\x1b[11^x\x1b[23@x", {'x', 'x', 'x'}},
        {"a mode report is no Shift key", "\x1b[?1;2$yx\x1b[1;2$yx", {'x', 'x'}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.bytes), c.keys) << c.name;
}

// A character outside ASCII is a character, never an Alt key, though xterm at its defaults
// sends Alt-e as the very character U+00E5: its code page 437 byte, else the code of a
// character that has none. UTF-8 in a UTF-8 locale, single Latin-1 bytes in any other.
TEST(KeyParser, CharactersBeyondAsciiAreCharacters) {
    // The Alt readings named in the rows come from the top bit: 0xE4 is 'd' (0x64) plus 0x80. In
    // UTF-8 the same value may also open a longer character: 0xE5 before 'x' is broken and
    // dropped, but 0xE5 0x85 0x8B is the single character U+514B. The refused forms are E0 83 A5,
    // which spells U+00E5 in three bytes instead of two, ED A0 80, which is the surrogate U+D800,
    // and F4 90 80 80, which is U+110000.
    const Case cases[] = {
        {"UTF-8 letters once read as Alt-D, X, E, A, Z",
         "\xc3\xa4\xc3\xb8\xc3\xa5\xc3\xa1\xc3\xba",
         {0x84, Other, 0x86, 0xA0, 0xA3}},
        {"UTF-8 capitals once read as Alt-E, O, P, A, Z",
         "\xc3\x85\xc3\x8f\xc3\x90\xc3\x81\xc3\x9a",
         {0x8F, Other, Other, Other, Other}},
        {"UTF-8 signs once read as Alt-1, 0, 9", "\xc2\xb1\xc2\xb0\xc2\xb9", {0xF1, 0xF8, Other}},
        {"UTF-8 no-break space", "\xc2\xa0", {0xFF}},
        {"UTF-8, three and four bytes",
         "\xe2\x94\x80\xe2\x82\xac\xe5\x85\x8b\xf0\x9f\x98\x80",
         {0xC4, Other, Other, Other}},
        {"UTF-8: a lone e5 starts a longer character", "\xe5x\xe5\x85\x8b", {'x', Other}},
        {"UTF-8: a longer form of U+00E5 is refused", "\xe0\x83\xa5\xf0\x80\x83\xa5", {}},
        {"UTF-8: C1 controls, surrogates, past U+10FFFF are no keys",
         "\xc2\x9b\xc2\x85\xed\xa0\x80\xf4\x90\x80\x80k",
         {'k'}},
        {"UTF-8 after Esc is no key", "\x1b\xc3\xa4\x1b\xc3\xb8k", {'k'}},
        {"8-bit locale, Latin-1 bytes once read as Alt-D, X, E, Shift-E, 1, 0",
         "\xe4\xf8\xe5\xc5\xb1\xb0",
         {0x84, Other, 0x86, 0x8F, 0xF1, 0xF8},
         false},
        {"8-bit locale, the ends of Latin-1", "\xa0\xff\xdf", {0xFF, 0x98, 0xE1}, false},
        {"8-bit locale, C1 bytes are no keys", "\x80\x82\x9b\x9fk", {'k'}, false},
        {"8-bit locale, UTF-8 bytes are two characters", "\xc3\xa5", {Other, 0x9D}, false},
        {"8-bit locale, a byte after Esc is no key", "\x1b\xe4k", {'k'}, false},
    };
    // The locale has to go along here: the bytes C3 A5 are one key, 0x86, in UTF-8 but two keys in
    // an 8-bit locale.
    for (const Case& c : cases) EXPECT_EQ(parse(c.bytes, c.utf8), c.keys) << c.name;
}

// Alt with a letter or digit in each form that says Alt, and what stays apart: Ctrl or Meta
// held with Alt, a key's release.
TEST(KeyParser, AltKeysInEveryForm) {
    // The modifier number is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, and in kitty's form
    // also Super 8, Meta 32, Caps Lock 64 and Num Lock 128. So 3 is Alt and 4 is Shift-Alt; 67 = 1
    // + 2 + 64 is still Alt-X because the locks are ignored, while 7, 11 and 35 add Ctrl, Super or
    // Meta to Alt and give nothing. After a colon kitty adds the event: 1 press, 2 repeat, 3
    // release. With Ctrl a letter becomes its control code, so 'c' gives 3.
    const Case cases[] = {
        // What xterm sends once asked for metaSendsEscape and altSendsEscape at start.
        {"Esc first, as xterm sends it when asked",
         "\x1b"
         "d\x1bx\x1b"
         "E\x1b"
         "1\x1b"
         "2",
         {287, AltX, AltE, Alt1, Alt2}},
        {"Esc first, in an 8-bit locale",
         "\x1bx\x1b"
         "e",
         {AltX, AltE},
         false},
        {"modifyOtherKeys",
         "\x1b[27;3;101~\x1b[27;3;120~\x1b[27;3;49~\x1b[27;3;50~",
         {AltE, AltX, Alt1, Alt2}},
        {"modifyOtherKeys, Shift-Alt", "\x1b[27;4;69~\x1b[27;4;120~", {AltE, AltX}},
        {"modifyOtherKeys, Ctrl letters", "\x1b[27;5;99~\x1b[27;6;90~", {3, 26}},
        {"modifyOtherKeys, no Alt key",
         "\x1b[27;7;101~\x1b[27;9;101~\x1b[27;3;45~\x1b[27;3~q",
         {'q'}},
        {"modifyOtherKeys, Shift alone", "\x1b[27;2;13~\x1b[27;2;9~", {13, ShiftTab}},
        {"kitty", "\x1b[101;3u\x1b[115;3u\x1b[48;3u", {AltE, AltS, Alt0}},
        {"kitty, Shift-Alt and its shifted key", "\x1b[101;4u\x1b[104:72;4u", {AltE, AltH}},
        {"kitty, press and repeat; release is no key",
         "\x1b[101;3:1u\x1b[101;3:2u\x1b[101;3:3u",
         {AltE, AltE}},
        {"kitty, Caps Lock and Num Lock", "\x1b[120;67u\x1b[120;131u", {AltX, AltX}},
        {"kitty, Ctrl, Super and Meta are no Alt", "\x1b[101;7u\x1b[101;11u\x1b[101;35uq", {'q'}},
        {"kitty, plain keys as themselves",
         "\x1b[27u\x1b[13u\x1b[9;2u\x1b[127u\x1b[97u\x1b[99;5u",
         {27, 13, ShiftTab, 8, 'a', 3}},
        {"kitty, reports are no keys", "\x1b[?1u\x1b[uq", {'q'}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.bytes, c.utf8), c.keys) << c.name;
}

// Ctrl-X and then the command's letter or digit: the Alt key, with no Alt key on the keyboard.
TEST(KeyParser, CommandPrefixGivesTheAltKey) {
    // 0x18 is Ctrl-X. The prefix lasts for one key: in "\x18\x1b[Ae" the Up key uses it up and the
    // e stays a plain 'e'. In the modifyOtherKeys row, 120 is 'x' and 5 is Ctrl, which makes the
    // same code 24 and so arms the prefix as the raw byte does.
    const Case cases[] = {
        {"letters, either case",
         "\x18"
         "e\x18x\x18X\x18h",
         {AltE, AltX, AltX, AltH}},
        {"digits",
         "\x18"
         "1\x18"
         "2\x18"
         "0",
         {Alt1, Alt2, Alt0}},
        {"by itself no key", "\x18", {}},
        {"another key after it is itself, and uses it up",
         "\x18\x1b[Ae\x18\r\x18 s",
         {Up, 'e', 13, ' ', 's'}},
        {"a second one changes nothing", "\x18\x18s", {AltS}},
        {"a character beyond ASCII after it is that character",
         "\x18\xc3\xa5"
         "e\x18\xe2\x82\xac"
         "e",
         {0x86, 'e', Other, 'e'}},
        {"an Alt key after it is that key",
         "\x18\x1b"
         "a",
         {AltA}},
        {"in an 8-bit locale, a character after it is that character",
         "\x18\xe5"
         "e",
         {0x86, 'e'},
         false},
        {"Esc after it is Esc", "\x18\x1b", {27}},
        {"in an 8-bit locale", "\x18p", {AltP}, false},
        {"as modifyOtherKeys sends Ctrl-X", "\x1b[27;5;120~a", {AltA}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.bytes, c.utf8), c.keys) << c.name;
}

// The prefix waits for the command however long it takes: it is no half-read sequence.
TEST(KeyParser, CommandPrefixHasNoTimeout) {
    KeyParser p;
    key_parser_reset(p, true);
    key_feed(p, 0x18);
    // A waiting prefix must not count as partial input, unlike a lone Esc, which does.
    EXPECT_FALSE(key_partial(p));
    key_quiet(p, 60000);
    EXPECT_FALSE(key_ready(p));
    key_feed(p, 'x');
    ASSERT_TRUE(key_ready(p));
    // Peeking leaves the key in place, so the take that follows returns the same one. With nothing
    // waiting, peek gives 0, which cannot be confused with a key because a zero byte produces
    // none.
    EXPECT_EQ(key_peek(p), AltX);
    EXPECT_EQ(key_take(p), AltX);
    EXPECT_EQ(key_peek(p), 0);
}

// What a pause means: a lone Esc, and the introducers that are also Alt-O and Alt-P.
TEST(KeyParser, PausesEndHalfReadSequences) {
    // Only the first three rows are complete keys in themselves. Longer beginnings are thrown away
    // whole, so their bytes never turn up as typed text: "\x1b[1;" yields neither an Esc nor a
    // '1'.
    const Case cases[] = {
        {"lone Esc", "\x1b", {27}},
        {"ESC O alone is Alt-O", "\x1bO", {279}},
        {"ESC P alone is Alt-P", "\x1bP", {280}},
        {"half a CSI is dropped", "\x1b[1;", {}},
        {"half an OSC is dropped", "\x1b]0;title", {}},
        {"half a UTF-8 character is dropped", "\xe2\x94", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.bytes), c.keys) << c.name;
}

TEST(KeyParser, LoneEscActsOnlyAfterTheTimeout) {
    KeyParser p;
    key_parser_reset(p, true);
    key_feed(p, 0x1b);
    EXPECT_TRUE(key_partial(p));
    // The limit is inclusive: one millisecond short of it gives no key, and exactly the timeout
    // gives the Esc.
    key_quiet(p, kKeyTimeoutMs - 1);
    EXPECT_FALSE(key_ready(p));
    key_quiet(p, kKeyTimeoutMs);
    ASSERT_TRUE(key_ready(p));
    EXPECT_EQ(key_take(p), 27);
    EXPECT_FALSE(key_partial(p));
    // Every lone Esc waits this long before it acts, so the bound keeps the delay short for the
    // user.
    EXPECT_LE(kKeyTimeoutMs, 30);
}

// A sequence split across reads, with short pauses between the parts, is one key.
TEST(KeyParser, SplitSequenceIsOneKey) {
    KeyParser p;
    key_parser_reset(p, true);
    const char* parts[] = {"\x1b", "[", "1;5", "A"};
    std::vector<int> keys;
    for (const char* part : parts) {
        for (const char* b = part; *b; ++b) key_feed(p, static_cast<uint8_t>(*b));
        // Each pause stays 5 ms under the limit and is judged by itself. With a timeout of 30, for
        // example, the pauses after the first three parts would come to 75 ms in all, and the
        // sequence must still be whole.
        key_quiet(p, kKeyTimeoutMs - 5);
        while (key_ready(p)) keys.push_back(key_take(p));
    }
    EXPECT_EQ(keys, std::vector<int>({Up}));
}

// The pause settles the Esc before 'x' arrives, so the pair is not Alt-X (300). Neither key is
// taken in between, which also shows that the parser holds several keys and gives them out in
// order.
TEST(KeyParser, KeyAfterATimedOutEscIsItself) {
    KeyParser p;
    key_parser_reset(p, true);
    key_feed(p, 0x1b);
    key_quiet(p, kKeyTimeoutMs);
    key_feed(p, 'x');
    std::vector<int> keys;
    while (key_ready(p)) keys.push_back(key_take(p));
    EXPECT_EQ(keys, std::vector<int>({27, 'x'}));
}
