// The score history printout of the open player's latest game lines, and the Auto/Manual
// column prompt that the skins sheet shares.
#include "reports/printout.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "conio/conio.h"
#include "records/game.h"
#include "records/players.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace {

constexpr int kLinesPerPage = 55;
constexpr int kStarOffset = 9;  // the star stands above the tenth line from the end

void put(const char* text) {
    prn_write(text, strlen(text));
}

// The column heading is sent as it stands: its "N.H.%" is no format conversion.
void print_heading() {
    put("        Date           Weather           Place         ");
    put("Par    Rate    Pl   Scr   Ov   O.P.H   N.H.%      +-    ");
    put("NH   BW   DEBP.bdto\n\n");
}

// The line before the first one without a course name; 119 when every line names one.
int last_printed_line() {
    for (int i = 0; i < kGameLines; ++i)
        if (book().lines[i].place[0] == ' ') return i - 1;
    return kGameLines - 1;
}

void print_game_line(const GameLine& g, float best, float worst) {
    prn_printf("        %.12s   %.15s   %.14s ", g.date, g.weather, g.place);
    prn_printf("%2.0f    %4.1f    %2.0f   ", g.par, g.rating, g.holes_played);
    prn_printf("%3.0f  %3.0f  %6.3f  ", g.strokes, g.over_par, g.over_par_per_hole);
    prn_printf("%7.3f    %4.0f   %2.0f   ", g.handicap_percent, g.against_handicap,
               g.running_handicap);
    if (g.handicap_percent == best) put("BG   ");
    if (g.handicap_percent == worst) put("WG   ");
    if (g.handicap_percent != best && g.handicap_percent != worst) put("     ");
    prn_printf(" %8.4f\n", g.score_types);
}

// Reads the count of lines to print; 0 when nothing is to be printed.
int ask_count() {
    char string[4] = "   ";
    // The Alt-P that opened the printout is still in last_key(); the prompt starts with none.
    forget_key();
    wipe_screen();
    write_at(12, 12, kText, "Input lines to print. 120 for all : ");
    gotoxy(48, 12);
    if (edit_field(kFieldDigits, string) == EditEnd::kAbandoned || string[0] == ' ') return 0;
    int count = atoi(string);
    return count < 2 ? 0 : count;
}

void print_lines(const char* name, int first, int last) {
    float best = 0, worst = 0;
    if (last >= 0) best = worst = book().lines[last].handicap_percent;
    for (int i = first; i <= last; ++i) {
        if (book().lines[i].handicap_percent < best) best = book().lines[i].handicap_percent;
        if (book().lines[i].handicap_percent > worst) worst = book().lines[i].handicap_percent;
    }
    int pageline = 0;
    for (int i = first; i <= last; ++i) {
        if (i == last - kStarOffset) put("      *\n");
        print_game_line(book().lines[i], best, worst);
        if (++pageline == kLinesPerPage) {
            pageline = 0;
            put("\x0C");
            prn_printf("        %.8s page 2\n", name);
            print_heading();
        }
    }
}

}  // namespace

void begin_print_job(std::string_view name, const char* what, bool manual) {
    char job[32];
    if (!name.empty())
        snprintf(job, sizeof job, "%.*s-%s", static_cast<int>(name.size()), name.data(), what);
    else
        snprintf(job, sizeof job, "%s", what);
    prn_job_begin(job, manual);
}

namespace {

// The last print job whose PDF was not drawn, until its screen has said so.
struct PrintFailure {
    bool pending = false;  // a failure not yet reported
    char pdf[96] = "";     // the name the job's PDF would have had
};
PrintFailure print_failure;

}  // namespace

void end_print_job() {
    print_failure.pending = !prn_job_end(print_failure.pdf, sizeof print_failure.pdf);
}

void report_print_failure() {
    if (!print_failure.pending) return;
    print_failure.pending = false;
    report_pdf_error(print_failure.pdf);
}

bool ask_print_mode() {
    wipe_screen();
    write_at(kCentred, 12, kText, "Auto 96 column or Manual. A/M");
    do {
        next_key();
        if (last_key() < 127) pass_key_on(toupper(last_key()));
    } while (last_key() != 'A' && last_key() != 'M');
    bool manual = false;
    if (last_key() == 'M') {
        write_at(kCentred, 12, kNotice, "Set printer to 96 column  (17 cpi) and press any key");
        next_key();
        manual = true;
    }
    wipe_screen();
    return manual;
}

void do_printout(int player_slot) {
    if (book().lines[0].date[0] == ' ') return;
    int count = ask_count();
    if (count == 0) return;
    bool manual = ask_print_mode();
    int last = last_printed_line();
    int first = last - count + 1 < 0 ? 0 : last - count + 1;
    const char* name = players().names[player_slot];
    begin_print_job(player_name(player_slot), "history", manual);
    if (!manual) put("\x1B\x0F");
    prn_printf("        %.8s\n", name);
    print_heading();
    print_lines(name, first, last);
    put(manual ? "\x0C" : "\x12\x0C");
    end_print_job();
}
