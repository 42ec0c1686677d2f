// The title screen shown once at start-up until a key is pressed.
#pragma once

void title_screen();
void draw_title_backdrop();
