// An export module that replaces a file by itself: the call the layer check must refuse.
#include "records/game.h"

int replace(const char* from, const char* to) {
    return ::rename(from, to);
}
