// The escape-sequence writer: from the frame the terminal shows and the next screen, the
// ECMA-48 bytes that turn one into the other. Pure: no I/O, the terminal's state is explicit.
#pragma once
#include <cstddef>
#include <cstdint>

#include "terminal/screen.h"

enum ColourMode : uint8_t { kColourNone = 0, kColour8 = 8, kColour16 = 16 };

struct TermCaps {
    ColourMode colours = kColour16;
    bool utf8 = true;              // characters go out as UTF-8, else through a plain ASCII table
    bool cursor_shapes = true;     // the terminal understands DECSCUSR (the Linux console does not)
    bool alternate_screen = true;  // the terminal keeps the shell's screen while the program runs
};

// The drawing state of the terminal: ANSI colours (0..7, 0xFF the terminal's default) and
// the attributes a monochrome display shows.
struct Pen {
    uint8_t fg = 0xFF;
    uint8_t bg = 0xFF;
    bool bright = false;  // foreground as SGR 90..97
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const Pen&) const = default;
};

// What the terminal shows, as far as the writer knows.
struct TermView {
    Screen screen;              // the last frame sent
    bool screen_known = false;  // false: the next frame is sent whole
    Pen pen;
    bool pen_known = false;
    int x = 0, y = 0;     // where the terminal's cursor is; 0 when not known
    int8_t visible = -1;  // cursor shown 1, hidden 0, not known -1
    int8_t shape = -1;    // DECSCUSR shape last sent, -1 not known
};

// Bytes a frame can take: every cell with a cursor move, a full SGR and 3 bytes of UTF-8.
inline constexpr size_t kFrameBytesMax = 80 * 1024;

// Writes to out the bytes that turn the terminal from view into next and updates view.
// Only changed cells are sent; a view whose screen is not known is redrawn whole.
size_t ansi_frame(TermView& view, const Screen& next, const TermCaps& caps, char* out, size_t cap);
// The request for a larger window, drawn from a blank terminal of cols x rows.
size_t ansi_too_small(int cols, int rows, char* out, size_t cap);
// The pen for a DOS attribute (background * 16 + foreground, + 128 to blink).
Pen pen_for(uint8_t attr, const TermCaps& caps);

// How the terminal shows colours: terminfo's count (-2 when TERM is unknown to terminfo,
// -1 when it names no count), TERM, NO_COLOR and COLORTERM (null when not set).
ColourMode colour_mode(const char* term, int terminfo_colours, const char* no_color,
                       const char* colorterm);
bool has_cursor_shapes(const char* term);
// The fixed bytes that put the terminal back at the end: default colours, autowrap on,
// the default cursor shown, the normal screen, the user's own form of Alt keys. A terminal
// without an alternate screen is cleared instead, so the shell does not start in the middle
// of the program's last screen.
size_t ansi_restore(const TermCaps& caps, char* out, size_t cap);
// The bytes that take the terminal over: Alt keys as Esc and the key, the alternate screen,
// autowrap off. save_modes first saves the user's form of Alt keys for the restore to put
// back: when the terminal holds its own modes (at the start, after the restore), not when it
// still holds the program's.
size_t ansi_enter(bool save_modes, char* out, size_t cap);
