// The console operations every screen calls: a window on the cell buffer, a cursor inside it,
// coloured output, saved rectangles, the keyboard, tones, the clock, random numbers and the
// printer. They work on the emulated screen and reach the outside only through the device.
#pragma once
#include <cstddef>
#include <cstdint>

#include "terminal/screen.h"

// Text mode reported by gettextinfo: 3 is 80-column colour text, 7 monochrome text.
inline constexpr int kModeColour = 3;
inline constexpr int kModeMono = 7;

struct text_info {
    int winleft, wintop, winright, winbottom;  // the window, in screen coordinates
    int attribute;                             // the current attribute
    int currmode;                              // kModeColour or kModeMono
    int screenheight, screenwidth;
    int curx, cury;  // cursor, relative to the window
};

// Window and cursor; coordinates of gotoxy/wherex/wherey are relative to the window.
void window(int left, int top, int right, int bottom);
void gotoxy(int x, int y);
int wherex();
int wherey();
void textattr(int attr);
void gettextinfo(text_info* info);

// Output at the cursor in the current attribute. "\n" moves down in the same column, "\r"
// returns to column 1, "\b" steps one column left, "\a" rings the bell; text wraps at the
// window's right edge and the window scrolls up at its bottom.
void putch(int c);
void cputs(const char* s);
// Output of a text as glyphs: every byte up to its NUL goes into a cell of its own, in the
// current attribute, wrapping and scrolling like cputs; a control byte is shown as its code
// page 437 glyph and never moves the cursor or rings. For texts that come from the files.
void cput_glyphs(const char* text);
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Output through standard output: like cprintf, but each cell keeps the attribute it had.
int tty_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void clreol();
void clrscr();

// Rectangles in screen coordinates; buffers hold 2 bytes per cell (character, attribute),
// row by row.
void gettext(int left, int top, int right, int bottom, uint8_t* buffer);
void puttext(int left, int top, int right, int bottom, const uint8_t* buffer);

// Cursor shape from start scan line to end scan line, as the video BIOS sets it; a start
// line of 32 hides the cursor.
void set_cursor_lines(int start, int end);

// Keyboard: kbhit polls; wait_key sleeps up to ms for a key; getch returns the next key
// without echo, an extended key as 0 and then its scan code.
int kbhit();
bool wait_key(int ms);
int getch();

// Tones and time.
void sound(int hz);
void nosound();
void delay(int ms);
int clock_minute();       // minute of the clock, 0..59 (Device::clock_ms: in any time zone)
int64_t clock_seconds();  // seconds since the epoch

// Our own small pseudo-random generator: con_rand() gives 0..32767.
void con_srand(unsigned seed);
int con_rand();
int con_random(int n);  // con_rand() * n / 32768

// The printer stream. Everything sent between prn_job_begin and prn_job_end is one print
// job, which the device also keeps as a PDF named after job (condensed: the user set the
// printer to condensed print by hand); prn_job_end is false when that could not be
// written, with the file's name in written.
void prn_write(const char* bytes, size_t n);
int prn_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void prn_job_begin(const char* job, bool condensed);
bool prn_job_end(char* written, size_t size);

// Sends the screen to the device now (waits do this on their own).
void con_flush();
// A few cells laid over every screen presented to the device, whatever the screens draw
// beneath them: text at column x, row y in attribute attr (a state of the whole program,
// such as a copy that may not write its folder). So that it never runs into a screen's text,
// it is laid on row y only where its cells and the cell before them are blank there, else
// one row lower where they are blank there (overlay_row). The screen itself keeps its own
// cells; con_clear_overlay takes the overlay away.
void con_set_overlay(int x, int y, const char* text, int attr);
void con_clear_overlay();
// The row the overlay is laid on over the screen as it stands now.
int overlay_row();
// The screen as it stands (without the overlay), for the device and for tests.
const Screen& con_screen();
// Puts the console back to its start state (full window, attribute 7, blank screen,
// cursor 1,1). The program starts this way; tests call it between runs.
void con_reset();
