// A record module that draws: the include the layer check must refuse.
#include "records/game.h"
#include "ui/screen_kit.h"
