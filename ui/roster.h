// The player slots as the player menu and the skins selection lay them out and walk them: two
// columns of kRosterRows slots from row kRosterFirstRow, the names at columns 10 and 50.
#pragma once

inline constexpr int kRosterRows = 20;
inline constexpr int kRosterFirstRow = 3;
inline constexpr int kRosterLeftColumn = 10;
inline constexpr int kRosterRightColumn = 50;

// Where slot's name stands.
constexpr int roster_column(int slot) {
    return slot < kRosterRows ? kRosterLeftColumn : kRosterRightColumn;
}
constexpr int roster_row(int slot) {
    return kRosterFirstRow + slot % kRosterRows;
}
// The slot an arrow key moves to among slots 0 .. slots - 1: Up and Down step and wrap round,
// Left and Right go to the same row of the other column when it has a slot there; any other
// key stays.
int roster_move(int slot, int key, int slots);
