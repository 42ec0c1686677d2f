// The open player's averages by par and hole length over all courses.
#pragma once

void par_averages();
