// The key codes every screen acts on, defined once from the PC scan codes the key parser
// decodes the terminal's sequences into: a character key is its character (1..255), an
// extended key 255 + its scan code.
#pragma once

inline constexpr int kExtendedKey = 255;

// PC scan codes of the letters a..z, as Alt+letter reports them.
inline constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
inline constexpr int kScanAlt1 = 120;  // Alt-1 .. Alt-9 are 120..128, Alt-0 is 129
inline constexpr int kScanShiftTab = 15;
inline constexpr int kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75;
inline constexpr int kScanRight = 77, kScanEnd = 79, kScanDown = 80, kScanPgDn = 81;
inline constexpr int kScanIns = 82, kScanDel = 83;
// The scan code no keyboard sends: a typed character that code page 437 lacks.
inline constexpr int kScanOtherCharacter = 255;

// The Alt key of an ASCII letter (either case) or digit, 0 for any other code.
constexpr int alt_code(int c) {
    if (c >= 'a' && c <= 'z') return kExtendedKey + kLetterScan[c - 'a'];
    if (c >= 'A' && c <= 'Z') return kExtendedKey + kLetterScan[c - 'A'];
    if (c >= '1' && c <= '9') return kExtendedKey + kScanAlt1 + (c - '1');
    if (c == '0') return kExtendedKey + kScanAlt1 + 9;
    return 0;
}

// Key codes.
enum KeyCode : int {
    // No key pending: below every code a key can have (Ctrl-C is the character 3).
    kNoKey = -1,
    kBackspace = 8,
    kTab = 9,
    kEnter = 13,
    kEsc = 27,
    kSpace = 32,
    kShiftTab = kExtendedKey + kScanShiftTab,
    kAltE = alt_code('E'),
    kAltR = alt_code('R'),
    kAltY = alt_code('Y'),
    kAltP = alt_code('P'),
    kAltA = alt_code('A'),
    kAltS = alt_code('S'),
    kAltD = alt_code('D'),
    kAltH = alt_code('H'),
    kAltK = alt_code('K'),
    kAltL = alt_code('L'),
    kAltX = alt_code('X'),
    kAltC = alt_code('C'),
    kHome = kExtendedKey + kScanHome,
    kUp = kExtendedKey + kScanUp,
    kPgUp = kExtendedKey + kScanPgUp,
    kLeft = kExtendedKey + kScanLeft,
    kRight = kExtendedKey + kScanRight,
    kEnd = kExtendedKey + kScanEnd,
    kDown = kExtendedKey + kScanDown,
    kPgDn = kExtendedKey + kScanPgDn,
    kIns = kExtendedKey + kScanIns,
    kDel = kExtendedKey + kScanDel,
    kAlt1 = alt_code('1'),
    kAlt2 = alt_code('2'),
    // A typed character outside ASCII that code page 437 lacks; one it has is its byte.
    kOtherCharacter = kExtendedKey + kScanOtherCharacter,
};

// The codes as the PC keyboard gives them, which the screens' key tables are written against.
static_assert(kShiftTab == 270 && kAltE == 273 && kAltR == 274 && kAltY == 276 && kAltP == 280);
static_assert(kAltA == 285 && kAltS == 286 && kAltD == 287 && kAltH == 290 && kAltK == 292);
static_assert(kAltL == 293 && kAltX == 300 && kAltC == 301 && kAlt1 == 375 && kAlt2 == 376);
static_assert(kHome == 326 && kUp == 327 && kPgUp == 328 && kLeft == 330 && kRight == 332);
static_assert(kEnd == 334 && kDown == 335 && kPgDn == 336 && kIns == 337 && kDel == 338);
