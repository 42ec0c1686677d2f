// The open player's history at the loaded course.
#pragma once

void course_history();
