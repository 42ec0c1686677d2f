// The score history printout and the Auto/Manual column prompt.
#pragma once

// 0 for "Auto" (the program sends condensed print), 1 for "Manual".
int Get96();
void do_printout(int name_mark);
