// The title screen shown once at start-up until a key is pressed.
#pragma once

void vell();
void DrawMultiBack();
