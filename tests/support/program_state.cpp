// Puts every table and state struct the screens keep between calls back to its start.
#include "tests/support/program_state.h"

#include "conio/conio.h"
#include "courses/picker.h"
#include "records/book_state.h"
#include "storage/files.h"
#include "storage/rescue.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "reports/skins.h"
#include "scoresheet/sheet.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

// Returns process-wide state to its starting values, either by assigning a default-constructed
// struct or by calling a reset function of the module concerned. State newly kept between calls
// needs a line here too, or one scripted run would influence the next.
void reset_program_state() {
    con_reset();
    build_colour_map();
    reset_key_reader();
    open_book.reset();
    open_course.reset();
    carry = CarryForward{};
    picker = PickerState{};
    for (int& mark : skins_marked) mark = 0;
    course_changes = CourseChanges{};
    rescue_hook = RescueHook{};
    forget_rescue_failures();
    blank_names();
    forget_unread_files();
    forget_read_files();
    forget_course_stamps();
}
