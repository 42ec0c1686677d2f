// The open book, the loaded course, the two directories and the course data's unsaved changes
// as objects that can be changed. records/ keeps them and the test kit sets them up; every other
// file reads them through book(), loaded_course(), courses(), players() and
// unsaved_course_changes() and asks records/ for each change by name (put_game_line,
// choose_course_record, set_course_entry, set_player_name, ...). The layer check lets no other
// folder include this header.
#pragma once
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"

extern OpenBook open_book;
extern LoadedCourse open_course;
extern CourseDirectory course_directory;
extern PlayerDirectory player_directory;
extern CourseChanges course_changes;
