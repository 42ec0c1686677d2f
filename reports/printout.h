// The score history printout and the Auto/Manual column prompt.
#pragma once
#include <string_view>

// False for "Auto" (the program sends condensed print), true for "Manual".
bool ask_print_mode();
void do_printout(int player_slot);

// Every print job also becomes a PDF file of its own: begin names the job, end keeps why a PDF
// could not be drawn (the printer stream has the job regardless) for report_print_failure.
// The job is "NAME-WHAT" (the player's whole name, player_name), or WHAT for an empty name.
// manual: the user set the printer to condensed print by hand (ask_print_mode answered Manual).
void begin_print_job(std::string_view name, const char* what, bool manual);
void end_print_job();
// Says on row 25 why the last print job's PDF was not drawn (as a failed save of it), until a
// key, once; nothing when it was drawn. The screen that printed calls it right after it has
// drawn itself again, so the reason stands over that screen and the key that dismisses it is
// the only key it takes.
void report_print_failure();
