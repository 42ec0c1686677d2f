// The emulated text screen: 80 x 25 cells of a code page 437 character and a colour attribute.
// Everything the program draws lands here first; a device shows it.
#pragma once
#include <cstdint>

inline constexpr int kScreenWidth = 80;
inline constexpr int kScreenHeight = 25;

struct Cell {
    uint8_t ch = ' ';  // code page 437 character
    uint8_t attr = 7;  // background * 16 + foreground, + 128 to blink
    bool operator==(const Cell&) const = default;
};

enum CursorShape : uint8_t { kCursorHidden = 0, kCursorThin = 1, kCursorTall = 2 };

struct Screen {
    Cell cells[kScreenHeight][kScreenWidth];  // [row - 1][column - 1]
    int cursor_x = 1;                         // absolute column, 1..80
    int cursor_y = 1;                         // absolute row, 1..25
    CursorShape cursor = kCursorThin;
    bool operator==(const Screen&) const = default;
};
