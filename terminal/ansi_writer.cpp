// The escape-sequence writer: changed cells only, the shortest cursor move, one combined SGR,
// code page 437 out as UTF-8 or plain ASCII.
#include "terminal/ansi_writer.h"

#include <cstring>

#include "text/cp437.h"

namespace {

// A bounded append buffer; bytes past its end are dropped, never written.
struct Out {
    char* p;
    size_t cap;
    size_t n = 0;
    void put(const char* s, size_t len) {
        if (len > cap - n) len = cap - n;
        memcpy(p + n, s, len);
        n += len;
    }
    void put(const char* s) { put(s, strlen(s)); }
};

// A short sequence built before it is chosen.
struct Seq {
    char s[32];
    int n = 0;
    bool gap = false;  // the move resends the cells it passes over
    void add(const char* t) {
        while (*t && n < 31) s[n++] = *t++;
    }
    void add_num(int v) {
        char d[12];
        int k = 0;
        do d[k++] = static_cast<char>('0' + v % 10), v /= 10;
        while (v > 0);
        while (k > 0 && n < 31) s[n++] = d[--k];
    }
    void add(const Seq& o) {
        for (int i = 0; i < o.n && n < 31; ++i) s[n++] = o.s[i];
    }
};

// CSI n <final>, with n left out when it is 1.
Seq csi_n(int v, const char* final) {
    Seq q;
    q.add("\x1b[");
    if (v != 1) q.add_num(v);
    q.add(final);
    return q;
}

Seq repeat(const char* unit, int times) {
    Seq q;
    for (int i = 0; i < times; ++i) q.add(unit);
    return q;
}

Seq cup(int x, int y) {
    Seq q;
    q.add("\x1b[");
    if (y != 1 || x != 1) q.add_num(y);
    if (x != 1) {
        q.add(";");
        q.add_num(x);
    }
    q.add("H");
    return q;
}

Seq vertical(int from, int to) {
    if (to > from) return to - from <= 3 ? repeat("\n", to - from) : csi_n(to - from, "B");
    if (to < from) return to == from - 1 ? repeat("\x1bM", 1) : csi_n(from - to, "A");
    return Seq{};
}

const Seq& shorter(const Seq& a, const Seq& b) {
    return b.n < a.n ? b : a;
}

int glyph(uint8_t c, const TermCaps& caps, char* out) {
    if (caps.utf8) return static_cast<int>(cp437_utf8(c, out));
    out[0] = cp437_ascii(c);
    return 1;
}

// The cells between the cursor and column x, resent as they are, when that is shorter than a
// move: they must already show in the pen in use.
bool gap_rewrite(const TermView& view, const Screen& next, int x, const TermCaps& caps, Seq& q) {
    if (!view.pen_known || x - view.x > 4) return false;
    for (int cx = view.x; cx < x; ++cx) {
        const Cell& cell = next.cells[view.y - 1][cx - 1];
        if (!(pen_for(cell.attr, caps) == view.pen)) return false;
        char g[4];
        int len = glyph(cell.ch, caps, g);
        g[len] = 0;
        q.add(g);
    }
    return q.n < 31;
}

Seq horizontal(const TermView& view, const Screen& next, int x, bool same_row,
               const TermCaps& caps) {
    Seq best = x == 1 ? repeat("\r", 1) : csi_n(x, "G");
    if (x > 1) {
        Seq cr = repeat("\r", 1);
        cr.add(csi_n(x - 1, "C"));
        best = shorter(best, cr);
    }
    if (view.x == 0) return best;
    int dx = x - view.x;
    if (dx == 0) return Seq{};
    if (dx < 0) return shorter(best, -dx <= 3 ? repeat("\b", -dx) : csi_n(-dx, "D"));
    best = shorter(best, csi_n(dx, "C"));
    Seq gap;
    if (same_row && gap_rewrite(view, next, x, caps, gap)) {
        gap.gap = true;
        best = shorter(best, gap);
    }
    return best;
}

void move_to(TermView& view, const Screen& next, int x, int y, const TermCaps& caps, Out& o) {
    if (view.x == x && view.y == y) return;
    Seq best = cup(x, y);
    if (view.y != 0) {
        Seq rel = vertical(view.y, y);
        Seq across = horizontal(view, next, x, view.y == y, caps);
        rel.add(across);
        rel.gap = across.gap;
        best = shorter(best, rel);
    }
    o.put(best.s, best.n);
    if (best.gap)
        for (int cx = view.x; cx < x; ++cx)
            view.screen.cells[y - 1][cx - 1] = next.cells[y - 1][cx - 1];
    view.x = x;
    view.y = y;
}

void add_param(Seq& q, int v) {
    if (q.n > 2) q.add(";");
    q.add_num(v);
}

void add_colours(Seq& q, const Pen& to, bool fg, bool bg) {
    if (fg) add_param(q, to.fg == 0xFF ? 39 : (to.bright ? 90 : 30) + to.fg);
    if (bg) add_param(q, to.bg == 0xFF ? 49 : 40 + to.bg);
}

// One SGR: either the changes from the pen in use, or a reset and everything that is on.
void set_pen(TermView& view, const Pen& to, Out& o) {
    if (view.pen_known && view.pen == to) return;
    Seq reset;
    reset.add("\x1b[0");
    if (to.bold) reset.add(";1");
    if (to.blink) reset.add(";5");
    if (to.reverse) reset.add(";7");
    add_colours(reset, to, to.fg != 0xFF, to.bg != 0xFF);
    reset.add("m");
    Seq best = reset;
    if (view.pen_known) {
        const Pen& from = view.pen;
        Seq diff;
        diff.add("\x1b[");
        if (from.bold != to.bold) add_param(diff, to.bold ? 1 : 22);
        if (from.blink != to.blink) add_param(diff, to.blink ? 5 : 25);
        if (from.reverse != to.reverse) add_param(diff, to.reverse ? 7 : 27);
        add_colours(diff, to, from.fg != to.fg || from.bright != to.bright, from.bg != to.bg);
        diff.add("m");
        best = shorter(reset, diff);
    }
    o.put(best.s, best.n);
    view.pen = to;
    view.pen_known = true;
}

// True when the terminal shows the two cells alike: the same character in the same pen, or
// two blanks on the same background (a blank's foreground is never seen).
bool looks_same(const Cell& a, const Cell& b, const TermCaps& caps) {
    if (a == b) return true;
    if (a.ch != b.ch) return false;
    Pen p = pen_for(a.attr, caps), q = pen_for(b.attr, caps);
    if (a.ch != ' ' || p.reverse || q.reverse) return p == q;
    return p.bg == q.bg;
}

void put_cell(TermView& view, const Screen& next, int x, int y, const TermCaps& caps, Out& o) {
    const Cell& cell = next.cells[y - 1][x - 1];
    move_to(view, next, x, y, caps, o);
    set_pen(view, pen_for(cell.attr, caps), o);
    char g[4];
    o.put(g, glyph(cell.ch, caps, g));
    view.screen.cells[y - 1][x - 1] = cell;
    // Past the last column the cursor's place depends on the terminal: treat it as unknown.
    view.x = x < kScreenWidth ? x + 1 : 0;
}

void put_cursor(TermView& view, const Screen& next, const TermCaps& caps, Out& o) {
    if (next.cursor == kCursorHidden) return;
    move_to(view, next, next.cursor_x, next.cursor_y, caps, o);
    if (view.visible != 1) o.put("\x1b[?25h");
    view.visible = 1;
    // Blinking underline for the thin cursor, blinking block for the tall one.
    int8_t shape = next.cursor == kCursorTall ? 1 : 3;
    if (caps.cursor_shapes && view.shape != shape) o.put(shape == 1 ? "\x1b[1 q" : "\x1b[3 q");
    view.shape = shape;
}

uint8_t ansi_colour(int dos) {
    return static_cast<uint8_t>((dos & 2) | ((dos & 1) << 2) | ((dos & 4) >> 2));
}

bool starts_with(const char* s, const char* prefix) {
    return strncmp(s, prefix, strlen(prefix)) == 0;
}

// Terminals that show SGR 90..97 whatever their terminfo entry says.
bool xterm_compatible(const char* term) {
    const char* families[] = {"xterm", "tmux",  "screen",  "rxvt",  "alacritty", "kitty",
                              "foot",  "st-",   "wezterm", "vte",   "gnome",     "konsole",
                              "putty", "iterm", "contour", "mlterm"};
    for (const char* f : families)
        if (starts_with(term, f)) return true;
    return false;
}

}  // namespace

Pen pen_for(uint8_t attr, const TermCaps& caps) {
    Pen pen;
    pen.blink = (attr & 0x80) != 0;
    bool bright = (attr & 0x08) != 0;
    int back = (attr >> 4) & 7;
    if (caps.colours == kColourNone) {
        pen.bold = bright;
        pen.reverse = back != 0;
        return pen;
    }
    pen.fg = ansi_colour(attr & 7);
    pen.bg = ansi_colour(back);
    if (caps.colours == kColour16)
        pen.bright = bright;
    else
        pen.bold = bright;
    return pen;
}

size_t ansi_frame(TermView& view, const Screen& next, const TermCaps& caps, char* out, size_t cap) {
    Out o{out, cap};
    bool all = !view.screen_known;
    if (all) {
        o.put("\x1b[0m\x1b[?7l\x1b[H\x1b[2J");
        view.pen = Pen{};
        view.pen_known = true;
        view.x = view.y = 1;
    }
    if (next.cursor == kCursorHidden && view.visible != 0) {
        o.put("\x1b[?25l");
        view.visible = 0;
    }
    // The view keeps each cell as the terminal shows it: a cell that looks the same takes the
    // next frame's attribute there unsent, so a row the terminal already shows compares equal
    // byte for byte next time and is passed over whole, as most rows of most frames are.
    for (int y = 1; y <= kScreenHeight; ++y) {
        const Cell* row = next.cells[y - 1];
        Cell* shown = view.screen.cells[y - 1];
        if (!all && memcmp(row, shown, sizeof next.cells[0]) == 0) continue;
        for (int x = 1; x <= kScreenWidth; ++x) {
            if (all || !looks_same(row[x - 1], shown[x - 1], caps))
                put_cell(view, next, x, y, caps, o);
            else
                shown[x - 1] = row[x - 1];
        }
    }
    put_cursor(view, next, caps, o);
    view.screen.cursor_x = next.cursor_x;
    view.screen.cursor_y = next.cursor_y;
    view.screen.cursor = next.cursor;
    view.screen_known = true;
    return o.n;
}

size_t ansi_too_small(int cols, int rows, char* out, size_t cap) {
    Out o{out, cap};
    o.put("\x1b[0m\x1b[?25l\x1b[?7l\x1b[H\x1b[2J");
    Seq size;
    size.add("this one is ");
    size.add_num(cols);
    size.add(" x ");
    size.add_num(rows);
    size.add(".");
    size.s[size.n] = 0;
    const char* lines[] = {"VARLO needs a window", "of 80 x 25 or more;", size.s};
    for (int i = 0; i < 3 && i < rows; ++i) {
        Seq at = cup(1, i + 1);
        o.put(at.s, at.n);
        o.put(lines[i]);
    }
    return o.n;
}

ColourMode colour_mode(const char* term, int terminfo_colours, const char* no_color,
                       const char* colorterm) {
    if (no_color && *no_color) return kColourNone;
    if (!term || !*term || strcmp(term, "dumb") == 0) return kColourNone;
    if (starts_with(term, "linux")) return kColour8;
    if (xterm_compatible(term))
        return terminfo_colours >= 8 || terminfo_colours == -2 ? kColour16 : kColourNone;
    if (terminfo_colours >= 16) return kColour16;
    if (terminfo_colours >= 8) return kColour8;
    if (terminfo_colours == -2 && colorterm && *colorterm) return kColour16;
    return kColourNone;
}

bool has_cursor_shapes(const char* term) {
    return !(term && starts_with(term, "linux"));
}

// xterm's metaSendsEscape (1036) and altSendsEscape (1039): Alt with a key comes as Esc and
// the key, instead of the key's character with the eighth bit set (U+00E5 for Alt-e), which is
// also a letter typed on its own. XTSAVE and XTRESTORE keep the user's own setting; the
// terminals that know none of these ignore them.
const char kAltKeysSave[] = "\x1b[?1036;1039s";
const char kAltKeysSet[] = "\x1b[?1036;1039h";
const char kAltKeysRestore[] = "\x1b[?1036;1039r";

size_t ansi_restore(const TermCaps& caps, char* out, size_t cap) {
    Out o{out, cap};
    o.put("\x1b[0m\x1b[?7h");
    if (!caps.alternate_screen) o.put("\x1b[H\x1b[2J");
    if (caps.cursor_shapes) o.put("\x1b[0 q");
    o.put("\x1b[?25h\x1b[?1049l");
    o.put(kAltKeysRestore);
    return o.n;
}

size_t ansi_enter(bool save_modes, char* out, size_t cap) {
    Out o{out, cap};
    if (save_modes) o.put(kAltKeysSave);
    o.put(kAltKeysSet);
    o.put("\x1b[?1049h\x1b[?7l");
    return o.n;
}
