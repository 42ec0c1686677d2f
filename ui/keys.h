// The one key reader with its idle screen saver, and the one-line field editor.
#pragma once
#include "terminal/key_codes.h"

// The last key code read: a character, or 255 + scan code (terminal/key_codes.h). kNoKey means
// that no key is pending. Only the key reader writes it: next_key, and the two calls below.
int last_key();
// No key is pending: the next screen waits for a key of its own.
void forget_key();
// Hands code on as the pending key, as if it had been read: a screen that has ended on a key
// (or answers for the user, e.g. Enter after a choice) leaves it for its caller's loop.
void pass_key_on(int code);

// True for a typed character outside ASCII: a code page 437 byte 128..255 or kOtherCharacter.
// No field holds one (stored texts are ASCII) and no screen takes one for a command.
bool is_character_beyond_ascii(int code);

// The idle timer of next_key: the minute the current wait began, and the minute last read.
struct IdleTimer {
    int start_minute = 0;
    int last_minute = 0;
};
const IdleTimer& idle_timer();
// No key pending and the idle timer at its start (tests).
void reset_key_reader();

// Field editor types.
enum FieldType : int { kFieldText = 0, kFieldDigits = 2, kFieldNumber = 3, kFieldName = 5 };

// Waits for one key, running the screen saver after five idle minutes; stores it as last_key().
// Ctrl-C and Ctrl-\ are no keys: row 25 says how to leave until the next key, which is taken.
int next_key();
void screen_saver();
// How an edit of a field ended: with the text accepted (Enter, or a key that leaves the field),
// or abandoned (Esc, or a refused first character of a number), when the caller keeps the
// field's old value.
enum class EditEnd { kAccepted, kAbandoned };
// How a screen puts a field's text, as typed so far, into the copy of its record that a
// hang-up's rescue writes (the screen is not touched).
using KeepTyped = void (*)(const char* text);
// Edits field in place at the cursor; see the field types above. The editor first acts on
// the code already in last_key(). While it is open, keep_typed (when given) is how a hang-up
// keeps the field as typed (keep_open_field).
[[nodiscard]] EditEnd edit_field(int type, char* field, KeepTyped keep_typed = nullptr);
// The rescue of a hang-up: hands the field open in the field editor, as typed, to its
// screen's keep_typed; nothing when none is open.
void keep_open_field();
