// Entry point: reads the command line and enters the data directory, then opens the
// terminal, runs the start-up sequence and the player menu, and puts the terminal back when
// the menu is left.
#include <cstdio>
#include <cstdlib>

#include "menu/command_line.h"
#include "menu/menu.h"
#include "menu/rescue.h"
#include "records/players.h"
#include "storage/files.h"
#include "storage/folder_lock.h"
#include "storage/rescue.h"
#include "terminal/device.h"
#include "terminal/terminal.h"
#include "ui/folder_guard.h"
#include "ui/screen_kit.h"
#include "ui/title.h"

int main(int argc, char** argv) {
    // The help, the version and a wrong command line or directory end here, before the
    // terminal is touched.
    int status = start_command_line(argc, argv, stdout, stderr);
    if (status != kRunProgram) return status;
    TerminalMiss miss = TerminalMiss::kNone;
    Device* terminal = open_terminal(&miss);
    if (terminal == nullptr) {
        fprintf(stderr, "varlo: %s\n", terminal_miss_text(miss, getenv("TERM")).c_str());
        return 1;
    }
    install_device(terminal);
    install_screen_waiter();
    install_rescue(rescue_changes);
    // The first copy in a folder holds it; a later one reads the books and saves nothing.
    if (claim_folder() != FolderAccess::kReadOnly) remove_stale_temporaries();
    show_folder_mark();
    build_colour_map();
    set_cursor(0);
    wipe_screen();
    title_screen();
    blank_names();
    FileResult names_read = load_player_names();
    player_menu(names_read);
    close_terminal();
    release_folder();
    return 0;
}
