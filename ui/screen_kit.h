// The screen and sound kit every screen uses: colour codes, positioned text, cursor shapes,
// the expanding wipe, the two sounds, the Y/N answer, the save box and the save-failure line.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "storage/files.h"
#include "terminal/screen.h"

// The screen's geometry: kScreenWidth columns by kScreenHeight rows (terminal/screen.h), the
// command bar on the first row and the reports on the last.
inline constexpr int kLastColumn = kScreenWidth;
inline constexpr int kLastRow = kScreenHeight;
inline constexpr int kCommandRow = 1;
inline constexpr int kMessageRow = kScreenHeight;
// The cells a row-25 report may take: a glyph in the last cell of the last row would scroll
// the screen.
inline constexpr int kMessageCells = kScreenWidth - 1;
// A column for write_at and a bar label that centres the text in its row.
inline constexpr int kCentred = kScreenWidth + 1;

// Display attribute for each colour code (background * 16 + foreground, + 128 to blink).
extern uint8_t colour_map[256];

// The colour codes the screens draw in, each named for what it shows (background * 16 +
// foreground, + 128 to blink). A code that stands for two things has a name for each.
// The row-1 command bar.
inline constexpr int kCommandBar = 113;          // a label: blue on grey
inline constexpr int kCommandKey = 116;          // a label's key letters: red on grey
inline constexpr int kCommandBarGap = 112;       // the row between the labels: grey
inline constexpr int kCommandAlt = 120;          // "Alt" before the player menu's labels
inline constexpr int kCommandKeyBlinking = 244;  // the course history's lone " Esc "
inline constexpr int kHistoryBar = 64;           // the course history's row 1: red
inline constexpr int kSheetPlayerName = 176;     // the score sheet's player name: cyan
// Text and fields on every screen.
inline constexpr int kText = 14;            // ordinary text, prompts and list entries: yellow
inline constexpr int kNotice = 15;          // a bright prompt or note: white
inline constexpr int kValue = 15;           // a figure or name shown in a field: white
inline constexpr int kListHeading = 8;      // "Player names:", "Course Names:": dark grey
inline constexpr int kHighlight = 113;      // the marked entry, choice or cell under the cursor
inline constexpr int kFieldOverwrite = 32;  // a field being edited in overwrite mode: green
inline constexpr int kFieldInsert = 48;     // a field being edited in insert mode: cyan
inline constexpr int kConfirm = 12;         // a question to confirm what was entered: red
inline constexpr int kMessage = 79;         // row-25 reports and the read-only mark: on red
inline constexpr int kSaveBox = 64;         // a save question's box: red
inline constexpr int kSaveBoxText = 192;    // the save box's question: blinking on red
// The course card and the course history: the grid, its marks and labels.
inline constexpr int kCardGrid = 14;        // the grid's lines and figures
inline constexpr int kCardMark = 15;        // a star or count in a grid cell
inline constexpr int kCardParRow = 126;     // the par row's lines: on grey
inline constexpr int kCardParMark = 127;    // a star or count on the par row: white on grey
inline constexpr int kCardRowLabel = 11;    // the score types right of the grid: cyan
inline constexpr int kCardValueLabel = 9;   // "Yards", "HC", "Par" right of their rows
inline constexpr int kHistoryHighLow = 11;  // the history's high and low line: cyan
inline constexpr int kBelowPar = 10;        // an average below par, and "below": green
inline constexpr int kAbovePar = 12;        // an average above par, and "above": red
// The averages by par.
inline constexpr int kAverageLabel = 10;      // the row labels and "Yards": green
inline constexpr int kAverageParLabel = 127;  // the par row's label: white on grey
inline constexpr int kAverageParCount = 113;  // a count on the par row: on grey
inline constexpr int kAverageBest = 11;       // the best band's mark: cyan
inline constexpr int kAverageWorst = 12;      // the worst band's mark: red
inline constexpr int kAverageTotals = 7;      // the totals under the grid: grey
// The score sheet.
inline constexpr int kSheetHeading = 9;         // the column headings on row 2: blue
inline constexpr int kSheetLine = 15;           // a game line of screen 1
inline constexpr int kSheetCurrentLine = 14;    // the current game line of screen 1
inline constexpr int kSheet1Frame = 10;         // screen 1's frame and dividers: green
inline constexpr int kSheet1CurrentFrame = 10;  // the current line's dividers on screen 1
inline constexpr int kSheet1HandicapMark = 4;   // screen 1's "*": red
inline constexpr int kSheet2Frame = 4;          // screen 2's frame and dividers: red
inline constexpr int kSheet2Line = 12;          // a game line of screen 2: light red
inline constexpr int kSheet2CurrentFrame = 12;  // the current line's dividers on screen 2
inline constexpr int kSheet2CurrentLine = 15;   // the current game line of screen 2
inline constexpr int kSheet2HandicapMark = 15;  // screen 2's "*"
inline constexpr int kSheetCursorCell = 113;    // the cell under the editing cursor on screen 1
// The skins sheet.
inline constexpr int kSkinsChosen = 15;  // the arrow before a chosen player
// The title screen.
inline constexpr int kTitleLetters = 113;        // the name in large letters
inline constexpr int kTitlePlateEdge = 7;        // the half blocks above and below a plate
inline constexpr int kTitlePlateFrame = 15;      // the black frame round a plate
inline constexpr int kTitlePressKey = 126;       // " Press any key "
inline constexpr int kTitleCredits = 112;        // the credits plate
inline constexpr int kTitleVersion = 113;        // "Program  V-2.3  By"
inline constexpr int kTitleRevised = 127;        // "Revised June 6, 1993"
inline constexpr int kTitleAuthor = 113;         // the author, one of its two shimmer colours
inline constexpr int kTitleAuthorShimmer = 121;  // the author's other shimmer colour
// Attributes set straight, without the colour table: the wipe and the screen saver.
inline constexpr int kWipeAttribute = 14;          // the expanding wipe clears in yellow
inline constexpr int kSaverMakerAttribute = 1;     // the saver's maker line: blue
inline constexpr int kSaverInitialsAttribute = 4;  // its initials over it: red

void build_colour_map();
void set_colour(int c);
// Writes text at column x, row y in colour code c, each byte as its glyph in a cell of its
// own (a stored control byte neither moves the cursor nor rings); x of kCentred (any column past
// the last) centres it.
void write_at(int x, int y, int c, const char* text);
// One label of the row-1 command bar.
struct BarLabel {
    int x;                     // column of its first cell; kCentred centres it in the row
    const char* text;          // its letters; a run between two kKeyMark is drawn as its keys
    int colour = kCommandBar;  // colour code of its other letters
};
inline constexpr char kKeyMark = '~';  // opens and closes a run of key letters in a label
inline constexpr int kKeepRow = -1;    // a bar's fill that leaves row 1 as it is
// Draws the row-1 command bar: the row cleared to its end in colour code fill (kKeepRow keeps
// it), then each label in turn in its colour with its keys over it in kCommandKey, which
// leaves the cursor and the colour after the last key drawn. A run left open ends with the
// label.
void draw_command_bar(int fill, std::initializer_list<BarLabel> labels);
// 0 hides the cursor, 1 the thin cursor of overwrite mode, 2 the tall one of insert mode.
void set_cursor(int type);
void wipe_screen();
void error_tone();
void warning_tone();
// Waits for Y or N in either case and returns true for Y; other keys sound the error tone.
[[nodiscard]] bool ask_yes_no();
// The key code an answer of ask_yes_no leaves in last_key() for the screens that read it there.
inline int answer_key(bool yes) {
    return yes ? 'Y' : 'N';
}
void draw_save();
// Tells the user that a file could not be saved: the error tone and a line on row 25 naming
// the file, until the next key; then row 25 is put back as it was.
void report_save_error(const char* file_name);
// The same for a save that was refused or failed, with the reason: why this copy may not
// write the folder, that the write lock was given up or not had in time, that the file
// could not be read, or what the system said (permission denied, it is a link).
void report_save_error(const FileResult& result);
// Tells the user that a print job's PDF, file_name (the name the job would have had), was not
// drawn and why (last_job_pdf of helper/pdf_helper.h): " NAME: REASON; printer.prn has the
// job ", shorter when the name is long. A job that did not reach "printer.prn" is a save of
// that file that failed.
void report_pdf_error(const char* file_name);
// Tells the user at start, once, when this copy may not write the folder and why
// ("Read-only: alice on pc7 holds this folder (since 14:05)"), or that it runs without
// locks; nothing when it holds the folder.
void report_folder_access();
// Says what the lock's self-check found (folder_news: ".varlo.lock was removed: this copy
// holds the folder again", or the read-only reason), once, as a notice that waits for no key
// (show_notice_on_row_25); nothing when it found nothing.
void show_folder_news();
// Tells the user that a file that is there could not be read, and why.
void report_read_error(const FileResult& result);
// Shows text on row 25 in the message colour with the error tone until the next key; then
// row 25, the window, the cursor and the colour are put back as they were.
void report_on_row_25(const char* text);
// The same, but a key for which stays(key) is true leaves the text up, with the tone again:
// only another key takes it away (and is taken with it).
void report_on_row_25_until(const char* text, bool (*stays)(int key));
// Shows text on row 25 in the message colour with the error tone, waiting for no key: a
// notice of a check the program made by itself. The key that led to it does what it was typed
// for; the notice stays until the next key read (next_key), which takes it away and does what
// it was typed for too. A screen that drew over row 25 meanwhile keeps its row.
void show_notice_on_row_25(const char* text);
// Takes the notice away, when one is up (next_key, at each key).
void end_row_25_notice();
// Makes every bounded wait below the screens (storage/bounded_wait.h) ask this screen: after
// a quiet half second row 25 says " Waiting for WHAT - Esc gives up ", keys are read
// meanwhile and Esc gives up; when the wait ends row 25 is put back as it was.
void install_screen_waiter();
