// The walk over the player slots with the arrow keys.
#include "ui/roster.h"

#include "terminal/key_codes.h"

int roster_move(int slot, int key, int slots) {
    switch (key) {
        case kUp: return slot == 0 ? slots - 1 : slot - 1;
        case kDown: return slot == slots - 1 ? 0 : slot + 1;
        case kLeft: return slot - kRosterRows >= 0 ? slot - kRosterRows : slot;
        case kRight: return slot + kRosterRows <= slots - 1 ? slot + kRosterRows : slot;
        default: return slot;
    }
}
