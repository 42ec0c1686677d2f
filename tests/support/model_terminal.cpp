// The model terminal of the writer's tests: it plays the bytes back cell by cell.
#include "tests/support/model_terminal.h"

#include <gtest/gtest.h>

#include "text/cp437.h"

// Plays terminal output into an 80 by 25 grid and compares that grid with the wanted screen. Each
// step consumes one character or one escape sequence and returns the index of the next unread
// byte. Cursor, pen and modes carry over from one play call to the next, but a sequence must be
// whole within one call, since no partial one is kept. Scrolling, unknown sequences and other
// unwanted output are collected in errors, which expect_shows requires to be empty.
void ModelTerminal::play(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) i = step(bytes, i);
}

size_t ModelTerminal::step(const std::string& b, size_t i) {
    unsigned char c = b[i];
    if (c == 0x1b) return escape(b, i + 1);
    if (c == '\r')
        x = 1;
    else if (c == '\n')
        y = y < 25 ? y + 1 : (errors.push_back("scroll"), 25);
    else if (c == '\b')
        x = x > 1 ? x - 1 : 1;
    else if (c < 0x20)
        errors.push_back("control " + std::to_string(c));
    else
        return print(b, i);
    return i + 1;
}

size_t ModelTerminal::print(const std::string& b, size_t i) {
    unsigned char c = b[i];
    uint32_t cp = c;
    size_t len = 1;
    if (c >= 0xE0)
        cp = c & 0x0F, len = 3;
    else if (c >= 0xC0)
        cp = c & 0x1F, len = 2;
    // Each continuation byte adds six bits: E2 94 80 starts as 2, becomes 0x94, then 0x2500, a
    // horizontal line.
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (b[i + k] & 0x3F);
    // The model starts with autowrap on, so the writer has to turn it off before its first printed
    // character.
    if (autowrap) errors.push_back("printed with autowrap on");
    cells[y - 1][x - 1] = {cp, pen};
    // The cursor stays at column 80 after printing there, so the next character would overwrite
    // that cell.
    if (x < 80) ++x;
    return i + len;
}

size_t ModelTerminal::escape(const std::string& b, size_t i) {
    if (b[i] == 'M') {
        y = y > 1 ? y - 1 : (errors.push_back("reverse scroll"), 1);
        return i + 1;
    }
    if (b[i] != '[') {
        errors.push_back("unknown escape");
        return i + 1;
    }
    ++i;
    bool priv = b[i] == '?';
    if (priv) ++i;
    // Starting with one zero means p[0] exists even without digits: "12;40" gives {12, 40} and an
    // empty list gives {0}.
    std::vector<int> params{0};
    bool space = false;
    for (; i < b.size(); ++i) {
        char c = b[i];
        if (c >= '0' && c <= '9')
            params.back() = params.back() * 10 + (c - '0');
        else if (c == ';')
            params.push_back(0);
        else if (c == ' ')
            space = true;
        else
            break;
    }
    control(b[i], params, priv, space);
    return i + 1;
}

void ModelTerminal::control(char final, const std::vector<int>& p, bool priv, bool space) {
    // A missing or zero count means 1 for the cursor moves; the pen, the cursor shape and the
    // private modes read the raw value, where 0 has its own meaning.
    int n = p[0] ? p[0] : 1;
    if (priv && (final == 'h' || final == 'l')) {
        if (p[0] == 25) cursor_visible = final == 'h';
        if (p[0] == 7) autowrap = final == 'h';
        return;
    }
    switch (final) {
        case 'H': y = n, x = p.size() > 1 && p[1] ? p[1] : 1; break;
        case 'G': x = n; break;
        case 'A': y -= n; break;
        case 'B': y += n; break;
        case 'C': x += n; break;
        case 'D': x -= n; break;
        case 'J': clear(); break;
        case 'm': sgr(p); break;
        case 'q':
            if (space) shape = p[0];
            break;
        default: errors.push_back(std::string("unknown CSI ") + final);
    }
    // Moves are not clamped to the edge, so an overshoot shows up here as an error.
    if (x < 1 || x > 80 || y < 1 || y > 25) errors.push_back("cursor off the screen");
}

void ModelTerminal::clear() {
    // Blanks take the current pen, so the background set before the clear fills the screen; the
    // cursor stays where it was.
    for (auto& row : cells)
        for (auto& cell : row) cell = {' ', pen};
}

void ModelTerminal::sgr(const std::vector<int>& p) {
    // Parameters apply from left to right, so "0;1;31" resets the pen and then makes it bold red.
    for (int v : p) {
        if (v == 0)
            pen = Pen{};
        else if (v == 1)
            pen.bold = true;
        else if (v == 22)
            pen.bold = false;
        else if (v == 5)
            pen.blink = true;
        else if (v == 25)
            pen.blink = false;
        else if (v == 7)
            pen.reverse = true;
        else if (v == 27)
            pen.reverse = false;
        else if (v >= 30 && v <= 37)
            pen.fg = v - 30, pen.bright = false;
        else if (v >= 90 && v <= 97)
            pen.fg = v - 90, pen.bright = true;
        else if (v == 39)
            pen.fg = 0xFF, pen.bright = false;
        else if (v >= 40 && v <= 47)
            pen.bg = v - 40;
        else if (v == 49)
            pen.bg = 0xFF;
        else
            errors.push_back("unknown SGR " + std::to_string(v));
    }
}

namespace {

// What a viewer sees of a cell in a pen: a blank shows only its background, unless reversed.
bool seen_alike(uint32_t ch, const Pen& a, const Pen& b) {
    if (ch != ' ' || a.reverse || b.reverse) return a == b;
    return a.bg == b.bg;
}

}  // namespace

void expect_shows(const ModelTerminal& model, const Screen& s, const TermCaps& caps) {
    EXPECT_EQ(model.errors, std::vector<std::string>{});
    int wrong = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            const Cell& want = s.cells[y][x];
            const auto& got = model.cells[y][x];
            uint32_t ch = caps.utf8 ? cp437_unicode(want.ch) : uint8_t(cp437_ascii(want.ch));
            // The count rises only on a mismatch, and just the first three are reported, so a
            // badly drawn screen does not flood the log.
            if ((got.ch != ch || !seen_alike(ch, got.pen, pen_for(want.attr, caps))) && wrong++ < 3)
                ADD_FAILURE() << "cell " << x + 1 << "," << y + 1;
        }
    // A hidden cursor may rest anywhere, so its position is compared only when it shows.
    if (s.cursor != kCursorHidden) {
        EXPECT_EQ(model.x, s.cursor_x);
        EXPECT_EQ(model.y, s.cursor_y);
    }
    EXPECT_EQ(model.cursor_visible, s.cursor != kCursorHidden);
}
