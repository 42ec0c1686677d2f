// The console operations on the emulated screen: window, cursor, output with wrap and scroll,
// saved rectangles, and the pass-through of keys, tones, time and printer bytes to the device.
#include "conio/conio.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "terminal/device.h"

namespace {

struct ConsoleState {
    Screen screen;
    int left = 1, top = 1, right = kScreenWidth, bottom = kScreenHeight;  // the window
    int attr = 7;
    int pending_scan = -1;  // second byte of an extended key not yet taken by getch
    unsigned rand_state = 1;
};
ConsoleState con;

// The cells laid over the screen when it is presented, and the frame that carries them.
struct Overlay {
    char text[9] = "";  // the overlay's characters; "" when there is none
    int x = 1, y = 1;   // its first cell
    uint8_t attr = 7;
    Screen shown;  // the screen as last presented with the overlay on it
};
Overlay overlay;

// The print job being sent: its name and every byte so far (a printout of a whole book is
// about 20 KB).
struct PrintJob {
    bool open = false;
    bool overflow = false;
    bool condensed = false;
    char name[64] = "";
    size_t n = 0;
    char bytes[1 << 18];
};
PrintJob job;

Cell& cell(int x, int y) {
    return con.screen.cells[y - 1][x - 1];
}

// Scrolls rows top..bottom of columns left..right up one row, blanking the last in attr.
void scroll_up(int left, int top, int right, int bottom, uint8_t attr) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x <= right; ++x) cell(x, y) = cell(x, y + 1);
    for (int x = left; x <= right; ++x) cell(x, bottom) = Cell{' ', attr};
}

// Moves the cursor down one row inside the rectangle, scrolling it at its bottom.
void line_feed(int left, int top, int right, int bottom, uint8_t attr) {
    if (con.screen.cursor_y < bottom)
        ++con.screen.cursor_y;
    else
        scroll_up(left, top, right, bottom, attr);
}

// One byte into the cell at the cursor inside a rectangle, whatever byte it is; keep_attr
// leaves the cell's attribute. The cursor moves on, wrapping at the right edge.
void put_cell(int c, int left, int top, int right, int bottom, bool keep_attr) {
    Screen& s = con.screen;
    Cell& target = cell(s.cursor_x, s.cursor_y);
    target.ch = static_cast<uint8_t>(c);
    if (!keep_attr) target.attr = static_cast<uint8_t>(con.attr);
    if (++s.cursor_x > right) {
        s.cursor_x = left;
        line_feed(left, top, right, bottom, static_cast<uint8_t>(con.attr));
    }
}

// One character at the cursor inside a rectangle: the four controls act, any other byte
// goes into a cell.
void emit(int c, int left, int top, int right, int bottom, bool keep_attr) {
    Screen& s = con.screen;
    switch (c) {
        case '\n': line_feed(left, top, right, bottom, static_cast<uint8_t>(con.attr)); return;
        case '\r': s.cursor_x = left; return;
        case '\b':
            if (s.cursor_x > left) --s.cursor_x;
            return;
        case '\a':
            device().tone(800);
            device().tone(0);
            return;
        default: put_cell(c, left, top, right, bottom, keep_attr); return;
    }
}

void emit_window(const char* text) {
    for (const char* p = text; *p; ++p)
        emit(static_cast<uint8_t>(*p), con.left, con.top, con.right, con.bottom, false);
}

bool valid_rect(int left, int top, int right, int bottom) {
    return left >= 1 && top >= 1 && right <= kScreenWidth && bottom <= kScreenHeight &&
           left <= right && top <= bottom;
}

}  // namespace

void window(int left, int top, int right, int bottom) {
    if (!valid_rect(left, top, right, bottom)) return;
    con.left = left;
    con.top = top;
    con.right = right;
    con.bottom = bottom;
    gotoxy(1, 1);
}

void gotoxy(int x, int y) {
    int ax = con.left + x - 1, ay = con.top + y - 1;
    if (x < 1 || y < 1 || ax > con.right || ay > con.bottom) return;
    con.screen.cursor_x = ax;
    con.screen.cursor_y = ay;
}

int wherex() {
    return con.screen.cursor_x - con.left + 1;
}
int wherey() {
    return con.screen.cursor_y - con.top + 1;
}
void textattr(int attr) {
    con.attr = attr & 0xFF;
}

void gettextinfo(text_info* info) {
    info->winleft = con.left;
    info->wintop = con.top;
    info->winright = con.right;
    info->winbottom = con.bottom;
    info->attribute = con.attr;
    info->currmode = device().monochrome() ? kModeMono : kModeColour;
    info->screenheight = kScreenHeight;
    info->screenwidth = kScreenWidth;
    info->curx = wherex();
    info->cury = wherey();
}

void putch(int c) {
    emit(c & 0xFF, con.left, con.top, con.right, con.bottom, false);
}
void cputs(const char* s) {
    emit_window(s);
}
void cput_glyphs(const char* text) {
    for (const char* p = text; *p; ++p)
        put_cell(static_cast<uint8_t>(*p), con.left, con.top, con.right, con.bottom, false);
}

int cprintf(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    emit_window(text);
    return n;
}

// Standard output knows no window: it wraps and scrolls over the whole screen, a new line
// also returns to column 1, and the cells keep the colours already on the screen.
int tty_printf(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') con.screen.cursor_x = 1;
        emit(static_cast<uint8_t>(*p), 1, 1, kScreenWidth, kScreenHeight, true);
    }
    return n;
}

void clreol() {
    for (int x = con.screen.cursor_x; x <= con.right; ++x)
        cell(x, con.screen.cursor_y) = Cell{' ', static_cast<uint8_t>(con.attr)};
}

void clrscr() {
    for (int y = con.top; y <= con.bottom; ++y)
        for (int x = con.left; x <= con.right; ++x)
            cell(x, y) = Cell{' ', static_cast<uint8_t>(con.attr)};
    gotoxy(1, 1);
}

void gettext(int left, int top, int right, int bottom, uint8_t* buffer) {
    if (!valid_rect(left, top, right, bottom)) return;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            *buffer++ = cell(x, y).ch;
            *buffer++ = cell(x, y).attr;
        }
}

void puttext(int left, int top, int right, int bottom, const uint8_t* buffer) {
    if (!valid_rect(left, top, right, bottom)) return;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            cell(x, y).ch = *buffer++;
            cell(x, y).attr = *buffer++;
        }
}

void set_cursor_lines(int start, int end) {
    if (start & 0x20)
        con.screen.cursor = kCursorHidden;
    else
        con.screen.cursor = (end - start >= 4) ? kCursorTall : kCursorThin;
}

int kbhit() {
    return (con.pending_scan >= 0 || wait_key(0)) ? 1 : 0;
}

bool wait_key(int ms) {
    if (con.pending_scan >= 0) return true;
    con_flush();
    return device().wait_key(ms);
}

int getch() {
    if (con.pending_scan >= 0) {
        int scan = con.pending_scan;
        con.pending_scan = -1;
        return scan;
    }
    con_flush();
    while (!device().wait_key(1000)) {
    }
    int code = device().read_key();
    if (code > 255) {
        con.pending_scan = code - 255;
        return 0;
    }
    return code;
}

void sound(int hz) {
    device().tone(hz);
}
void nosound() {
    device().tone(0);
}

void delay(int ms) {
    con_flush();
    device().sleep_ms(ms);
}

int clock_minute() {
    return static_cast<int>((device().clock_ms() / 60000) % 60);
}
int64_t clock_seconds() {
    return device().clock_ms() / 1000;
}

void con_srand(unsigned seed) {
    con.rand_state = seed;
}

int con_rand() {
    con.rand_state = con.rand_state * 1103515245u + 12345u;
    return static_cast<int>((con.rand_state >> 16) & 0x7FFF);
}

int con_random(int n) {
    return static_cast<int>(static_cast<long>(con_rand()) * n / 32768);
}

void prn_write(const char* bytes, size_t n) {
    device().print(bytes, n);
    if (!job.open) return;
    if (n > sizeof job.bytes - job.n) {
        job.overflow = true;
        n = sizeof job.bytes - job.n;
    }
    memcpy(job.bytes + job.n, bytes, n);
    job.n += n;
}

void prn_job_begin(const char* job_name, bool condensed) {
    job.open = true;
    job.condensed = condensed;
    job.overflow = false;
    job.n = 0;
    snprintf(job.name, sizeof job.name, "%s", job_name);
}

bool prn_job_end(char* written, size_t size) {
    if (!job.open) return true;
    job.open = false;
    bool saved = device().finish_job(job.name, job.bytes, job.n, job.condensed, written, size);
    return saved && !job.overflow;
}

int prn_printf(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n > 0) prn_write(text, static_cast<size_t>(n) < sizeof text ? n : sizeof text - 1);
    return n;
}

void con_flush() {
    if (overlay.text[0] == '\0') return device().present(con.screen);
    overlay.shown = con.screen;
    Cell* row = overlay.shown.cells[overlay_row() - 1];
    for (int i = 0; overlay.text[i] && overlay.x + i <= kScreenWidth; ++i)
        row[overlay.x - 1 + i] = Cell{static_cast<uint8_t>(overlay.text[i]), overlay.attr};
    device().present(overlay.shown);
}

namespace {

bool blank_cell(const Cell& c) {
    return c.ch == ' ' || c.ch == '\0';
}

}  // namespace

int overlay_row() {
    // Row y when its cells there and the one before them are blank, else the row below when
    // they are blank there, else row y all the same: the overlay never touches a screen's text.
    const int n = static_cast<int>(strlen(overlay.text));
    for (int y = overlay.y; y <= overlay.y + 1 && y <= kScreenHeight; ++y) {
        const Cell* row = con.screen.cells[y - 1];
        bool clear = true;
        for (int x = overlay.x - 1; x < overlay.x + n && x <= kScreenWidth; ++x)
            if (x >= 1 && !blank_cell(row[x - 1])) clear = false;
        if (clear) return y;
    }
    return overlay.y;
}

void con_set_overlay(int x, int y, const char* text, int attr) {
    if (x < 1 || x > kScreenWidth || y < 1 || y > kScreenHeight) return;
    snprintf(overlay.text, sizeof overlay.text, "%s", text);
    overlay.x = x;
    overlay.y = y;
    overlay.attr = static_cast<uint8_t>(attr);
}

void con_clear_overlay() {
    overlay.text[0] = '\0';
}
const Screen& con_screen() {
    return con.screen;
}
void con_reset() {
    con = ConsoleState{};
    con_clear_overlay();
}
