// Puts every table and state struct the screens keep between calls back to its start.
#include "tests/support/program_state.h"

#include "conio/conio.h"
#include "courses/picker.h"
#include "platform/files.h"
#include "platform/rescue.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "reports/skins.h"
#include "scoresheet/sheet.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

void reset_program_state() {
    con_reset();
    SetColorTable();
    key = kNoKey;
    idle_timer = IdleTimer{};
    for (ga& g : field) blank_game_line(g);
    line = line_max = 0;
    corse = co{};
    place_ptr = kCourses;
    carry = CarryForward{};
    picker = PickerState{};
    for (int& mark : skin) mark = 0;
    course_changes = CourseChanges{};
    rescue_hook = RescueHook{};
    blank_names();
    forget_unread_files();
    forget_read_files();
}
