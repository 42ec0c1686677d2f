// The score history printout and the Auto/Manual column prompt.
#pragma once

// False for "Auto" (the program sends condensed print), true for "Manual".
bool ask_print_mode();
void do_printout(int player_slot);

// Every print job also becomes a PDF file of its own: begin names the job, end reports a PDF
// that could not be written as a failed save (the printer stream has the job regardless).
// manual: the user set the printer to condensed print by hand (ask_print_mode answered Manual).
void begin_print_job(const char* name, const char* what, bool manual);
void end_print_job();
