// The screen and sound kit: colour table, positioned text, cursor shapes, the expanding wipe,
// the error and warning sounds, the Y/N answer, the save box and the save-failure line.
#include "ui/screen_kit.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "conio/conio.h"
#include "storage/bounded_wait.h"
#include "storage/folder_lock.h"
#include "terminal/key_codes.h"
#include "helper/pdf_helper.h"
#include "ui/folder_guard.h"

uint8_t colour_map[256];

namespace {

// The screen's side of a bounded wait: row 25 as it was before the wait's line covered it.
struct ScreenWait {
    bool shown = false;                  // row 25 holds the wait's line
    uint8_t row[2 * kScreenWidth] = {};  // row 25 before it
};
ScreenWait screen_wait;

bool screen_keeps_waiting(void*, const char* what, int elapsed_ms, int step_ms) {
    if (!screen_wait.shown && elapsed_ms >= wait_limits.show_after_ms) {
        text_info before;
        gettextinfo(&before);
        gettext(1, kMessageRow, kLastColumn, kMessageRow, screen_wait.row);
        window(1, 1, kLastColumn, kLastRow);
        gotoxy(1, kMessageRow);
        set_colour(kMessage);
        clreol();
        char text[kScreenWidth + 1];
        snprintf(text, sizeof text, " Waiting for %.50s - Esc gives up ", what);
        write_at(kCentred, kMessageRow, kMessage, text);
        window(before.winleft, before.wintop, before.winright, before.winbottom);
        gotoxy(before.curx, before.cury);
        textattr(before.attribute);
        screen_wait.shown = true;
    }
    // Keys typed meanwhile are read, so the terminal never fills up; only Esc means anything.
    if (!wait_key(step_ms)) return true;
    int code = getch();
    if (code == 0) getch();
    return code != kEsc;
}

void screen_wait_finished(void*) {
    if (screen_wait.shown) puttext(1, kMessageRow, kLastColumn, kMessageRow, screen_wait.row);
    screen_wait = ScreenWait{};
}

// On a monochrome display: normal or bright text on black, everything with a background
// in reverse video, and the blink bit kept.
uint8_t mono_attribute(int code) {
    int base = code & 0x7F;
    int b = base / 16, f = base % 16;
    uint8_t attr = b == 0 ? (f < 8 ? 7 : 15) : 112;
    return static_cast<uint8_t>(attr | (code & 0x80));
}

}  // namespace

void build_colour_map() {
    text_info info;
    gettextinfo(&info);
    for (int c = 0; c < 256; ++c)
        colour_map[c] = info.currmode == kModeColour ? static_cast<uint8_t>(c) : mono_attribute(c);
}

void set_colour(int c) {
    textattr(colour_map[c & 0xFF]);
}

void write_at(int x, int y, int c, const char* text) {
    if (x > kLastColumn) x = (kScreenWidth - static_cast<int>(strlen(text))) / 2;
    gotoxy(x, y);
    set_colour(c);
    cput_glyphs(text);
}

void draw_command_bar(int fill, std::initializer_list<BarLabel> labels) {
    if (fill != kKeepRow) {
        gotoxy(1, kCommandRow);
        set_colour(fill);
        clreol();
    }
    for (const BarLabel& label : labels) {
        char text[kScreenWidth + 1];
        int n = 0;
        for (const char* c = label.text; *c != '\0' && n < kScreenWidth; ++c)
            if (*c != kKeyMark) text[n++] = *c;
        text[n] = '\0';
        const int x = label.x > kLastColumn ? (kScreenWidth - n) / 2 : label.x;
        write_at(x, kCommandRow, label.colour, text);
        // Each run of keys over the label, from the cell its first letter took.
        char keys[kScreenWidth + 1];
        int keys_at = -1, k = 0, at = 0;
        for (const char* c = label.text;; ++c) {
            if (*c == kKeyMark || *c == '\0' || at == kScreenWidth) {
                if (keys_at >= 0 && k > 0) {
                    keys[k] = '\0';
                    write_at(x + keys_at, kCommandRow, kCommandKey, keys);
                }
                if (*c != kKeyMark) break;
                keys_at = keys_at >= 0 ? -1 : at;
                k = 0;
                continue;
            }
            if (keys_at >= 0) keys[k++] = *c;
            ++at;
        }
    }
}

void set_cursor(int type) {
    switch (type) {
        case 0: set_cursor_lines(32, 0); break;
        case 1: set_cursor_lines(7, 9); break;
        case 2: set_cursor_lines(3, 12); break;
        default: break;
    }
}

void wipe_screen() {
    textattr(kWipeAttribute);
    for (int k = 0; k < 12; ++k) {
        window(23 - 2 * k, 12 - k, 58 + 2 * k, 13 + k);
        delay(10);
        clrscr();
    }
    window(1, 1, kLastColumn, kLastRow);
    clrscr();
}

void error_tone() {
    sound(1200);
    delay(75);
    nosound();
}

void warning_tone() {
    sound(1000);
    delay(75);
    sound(700);
    delay(90);
    sound(300);
    delay(100);
    nosound();
}

bool ask_yes_no() {
    for (;;) {
        int c = toupper(getch());
        if (c == 'Y' || c == 'N') return c == 'Y';
        error_tone();
    }
}

void draw_save() {
    write_at(kCentred, 11, kSaveBox, "                         ");
    write_at(kCentred, 12, kSaveBoxText, "   Save this File  Y/N   ");
    write_at(kCentred, 13, kSaveBox, "                         ");
    warning_tone();
}

void report_on_row_25(const char* text) {
    report_on_row_25_until(text, nullptr);
}

namespace {

// A notice on row 25 that waits for no key: the row as it was under it, and as it was drawn.
struct Row25Notice {
    bool up = false;                       // a notice is on row 25
    uint8_t under[2 * kScreenWidth] = {};  // row 25 before it
    uint8_t shown[2 * kScreenWidth] = {};  // row 25 with it
};
Row25Notice row_25_notice;

}  // namespace

void show_notice_on_row_25(const char* text) {
    text_info before;
    gettextinfo(&before);
    if (!row_25_notice.up) gettext(1, kMessageRow, kLastColumn, kMessageRow, row_25_notice.under);
    window(1, 1, kLastColumn, kLastRow);
    gotoxy(1, kMessageRow);
    set_colour(kMessage);
    clreol();
    write_at(kCentred, kMessageRow, kMessage, text);
    gettext(1, kMessageRow, kLastColumn, kMessageRow, row_25_notice.shown);
    row_25_notice.up = true;
    window(before.winleft, before.wintop, before.winright, before.winbottom);
    gotoxy(before.curx, before.cury);
    textattr(before.attribute);
    error_tone();
}

void end_row_25_notice() {
    if (!row_25_notice.up) return;
    row_25_notice.up = false;
    // A screen that drew over row 25 meanwhile keeps what it drew.
    uint8_t now[2 * kScreenWidth];
    gettext(1, kMessageRow, kLastColumn, kMessageRow, now);
    if (memcmp(now, row_25_notice.shown, sizeof now) == 0)
        puttext(1, kMessageRow, kLastColumn, kMessageRow, row_25_notice.under);
}

void report_on_row_25_until(const char* text, bool (*stays)(int key)) {
    text_info before;
    gettextinfo(&before);
    uint8_t row[2 * kScreenWidth];
    gettext(1, kMessageRow, kLastColumn, kMessageRow, row);
    window(1, 1, kLastColumn, kLastRow);

    gotoxy(1, kMessageRow);
    set_colour(kMessage);
    clreol();
    write_at(kCentred, kMessageRow, kMessage, text);
    for (;;) {
        error_tone();
        int key = getch();
        if (key == 0) key = getch() + 255;
        if (stays == nullptr || !stays(key)) break;
    }

    puttext(1, kMessageRow, kLastColumn, kMessageRow, row);
    window(before.winleft, before.wintop, before.winright, before.winbottom);
    gotoxy(before.curx, before.cury);
    textattr(before.attribute);
}

namespace {

// Shows body on row 25 as " BODY - press a key ", or as " BODY " when that would not fit
// in the row.
void report_with_key(const char* body) {
    char text[kMessageCells + 1];
    int n = snprintf(text, sizeof text, " %s - press a key ", body);
    if (n >= static_cast<int>(sizeof text)) snprintf(text, sizeof text, " %.77s ", body);
    report_on_row_25(text);
}

}  // namespace

void report_save_error(const char* file_name) {
    char text[kScreenWidth + 1];
    snprintf(text, sizeof text, " Can't save %.44s - press a key ", file_name);
    report_on_row_25(text);
}

void report_save_error(const FileResult& result) {
    char body[160];
    switch (result.error) {
        case kChangedSinceRead:
            snprintf(body, sizeof body, "%.14s changed since it was read: open it again",
                     result.file);
            break;
        case kNotRead:
            snprintf(body, sizeof body, "%.14s not saved over: it could not be read", result.file);
            break;
        // A save that did not happen: the program's own reasons say why.
        case kFolderHeld:
            // A holder may have found its lock file gone just now: the mark follows, and the
            // reason below says it, so row 25 says it once.
            show_folder_mark();
            clear_folder_news();
            [[fallthrough]];
        case kLockGaveUp:
        case kLockTimedOut: {
            int lead = snprintf(body, sizeof body, "%.14s not saved: ", result.file);
            // Why the folder is held, fitted to the row with its time kept.
            if (result.error == kFolderHeld && *folder_refusal())
                folder_refusal_fitted(body + lead, size_t(kMessageCells - 2 - lead));
            else
                snprintf(body + lead, sizeof body - lead, "%s", file_problem(result.error));
            break;
        }
        default:
            if (result.error <= 0) return report_save_error(result.file);
            snprintf(body, sizeof body, "Can't save %.30s: %s", result.file,
                     file_problem(result.error));
            break;
    }
    report_with_key(body);
}

void report_pdf_error(const char* file_name) {
    if (last_job_pdf.miss == HelperMiss::kNone || strcmp(file_name, "printer.prn") == 0)
        return report_save_error(file_name);
    char why[48];
    helper_miss_text(last_job_pdf.miss, why, sizeof why);
    // Row 25 takes 79 cells (a glyph in the 80th would scroll the screen): the long names
    // (a player of eight letters, a second job in a minute) take a shorter note, and the
    // longest name with the longest reason the unpadded form.
    char text[128];
    const char* const notes[] = {"printer.prn has the job", "printer.prn has it", "in printer.prn"};
    for (const char* note : notes) {
        snprintf(text, sizeof text, " %s: %s; %s ", file_name, why, note);
        if (static_cast<int>(strlen(text)) <= kMessageCells) return report_on_row_25(text);
    }
    snprintf(text, sizeof text, "%.40s: %s; in printer.prn", file_name, why);
    text[kMessageCells] = '\0';
    report_on_row_25(text);
}

void report_read_error(const FileResult& result) {
    char text[kScreenWidth + 1];
    snprintf(text, sizeof text, " Can't read %.30s: %s - press a key ", result.file,
             file_problem(result.error));
    report_on_row_25(text);
}

namespace {

// "Read-only: REASON", the reason fitted so that the line fits row 25 with a blank each side.
void read_only_words(char* body, size_t size) {
    int lead = snprintf(body, size, "Read-only: ");
    folder_refusal_fitted(body + lead,
                          std::min(size - size_t(lead) - 1, size_t(kMessageCells - 2 - lead)));
}

}  // namespace

void report_folder_access() {
    char body[120];
    switch (folder_access()) {
        case FolderAccess::kReadOnly: read_only_words(body, sizeof body); break;
        case FolderAccess::kUnlocked:
            snprintf(body, sizeof body,
                     "No locks on this file system: VARLO cannot keep a second copy out");
            break;
        case FolderAccess::kHolder: return;
    }
    report_with_key(body);
}

void show_folder_news() {
    if (folder_news()[0] == '\0') return;
    char text[kMessageCells + 1];
    snprintf(text, sizeof text, " %.77s ", folder_news());
    // The copy is read-only now: its reason is fitted to the row with its time kept.
    if (!folder_writable()) {
        char body[kMessageCells - 1];
        read_only_words(body, sizeof body);
        snprintf(text, sizeof text, " %s ", body);
    }
    clear_folder_news();
    show_notice_on_row_25(text);
}

void install_screen_waiter() {
    screen_wait = ScreenWait{};
    install_waiter(Waiter{screen_keeps_waiting, screen_wait_finished, nullptr});
}
