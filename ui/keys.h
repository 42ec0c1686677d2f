// The one key reader with its idle screen saver, and the one-line field editor.
#pragma once

// The last key code read: a character, or 255 + scan code. 3 means that no key is pending.
extern int last_key;

// Key codes.
enum KeyCode : int {
    kNoKey = 3,
    kBackspace = 8,
    kTab = 9,
    kEnter = 13,
    kEsc = 27,
    kSpace = 32,
    kShiftTab = 270,
    kAltE = 273,
    kAltR = 274,
    kAltY = 276,
    kAltP = 280,
    kAltA = 285,
    kAltS = 286,
    kAltD = 287,
    kAltH = 290,
    kAltK = 292,
    kAltL = 293,
    kAltX = 300,
    kAltC = 301,
    kHome = 326,
    kUp = 327,
    kPgUp = 328,
    kLeft = 330,
    kRight = 332,
    kEnd = 334,
    kDown = 335,
    kPgDn = 336,
    kIns = 337,
    kDel = 338,
    kAlt1 = 375,
    kAlt2 = 376,
    // A typed character outside ASCII that code page 437 lacks; one it has is its byte.
    kOtherCharacter = 510,
};

// True for a typed character outside ASCII: a code page 437 byte 128..255 or kOtherCharacter.
// No field holds one (stored texts are ASCII) and no screen takes one for a command.
bool is_character_beyond_ascii(int code);

// The idle timer of next_key: the minute the current wait began, and the minute last read.
struct IdleTimer {
    int start_minute = 0;
    int last_minute = 0;
};
extern IdleTimer idle_timer;

// Field editor types.
enum FieldType : int { kFieldText = 0, kFieldDigits = 2, kFieldNumber = 3, kFieldName = 5 };

// Waits for one key, running the screen saver after five idle minutes; stores it in last_key.
// Ctrl-C and Ctrl-\ are no keys: row 25 says how to leave until the next key, which is taken.
int next_key();
void screen_saver();
// Edits field in place at the cursor; see the field types above. The editor first acts on
// the code already in last_key. An abandoned edit leaves 27 in the field's first character.
void edit_field(int type, char* field);
