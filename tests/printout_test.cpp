// The score history printout and the Auto/Manual prompt: the printer bytes of whole runs,
// page breaks, the star line, the best/worst marks, and the cases that print nothing.
#include "reports/printout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "records/book_state.h"
#include "records/game.h"
#include "records/players.h"
#include "tests/support/fields.h"
#include "tests/support/scripted_terminal.h"
#include "ui/keys.h"

namespace {

// Scripted keystrokes drive do_printout() and ask_print_mode(), and the bytes that reach the
// terminal's printer are compared with whole expected runs. numbered_line() puts games into the
// global open_book, while printed() and lines() build the matching text from kPrintedKinds, so the
// generator and the table must change together. A typical test calls fill(), may adjust a few
// lines, and then calls print(), which queues the keys before the printout starts. What follows is
// read from term: printer for bytes, snapshots for prompts, jobs for finished print jobs. Slot 3
// of the player directory is the player throughout.
const std::string kEscSi = "\x1B\x0F";
const std::string kHeading =
    "        Date           Weather           Place         "
    "Par    Rate    Pl   Scr   Ov   O.P.H   N.H.%      +-    NH   BW   DEBP.bdto\n\n";
// The name is padded to eight cells, so JOHN is followed by four blanks before the line ends.
const std::string kNameLine = "        JOHN    \n";
// A continuation page starts with its own form feed and repeats the full column heading, so page
// breaks in the expected text need no separate "\x0C".
const std::string kPage2 = "\x0C        JOHN     page 2\n" + kHeading;
// Auto closes with DC2 ahead of the form feed, the counterpart of the ESC SI it opens with. Manual
// sends neither, only the form feed.
const std::string kAutoEnd = "\x12\x0C";
const std::string kManualEnd = "\x0C";
const std::string kStar = "      *\n";

// A used game line of one of ten kinds (its index mod 10), so neighbouring lines differ; its
// handicap percentage is 10 + its index, so the lowest and highest follow from the lines printed.
GameLine numbered_line(int i) {
    const int k = i % 10;
    GameLine g;
    blank_game_line(g);
    char text[16];
    snprintf(text, sizeof text, "%02d/01/1993", k + 1);
    set_text(g.date, text);
    set_text(g.weather, "Fair");
    set_text(g.place, "Oak Hills");
    g.par = 72;
    g.rating = 70.5f;
    g.holes_played = 18;
    g.strokes = static_cast<float>(80 + k);
    g.over_par = g.strokes - 72;
    g.over_par_per_hole = g.over_par / 18;
    // Rises with i so that no two numbered lines tie: among lines first..last, first is the best
    // and last the worst unless a test overrides a value.
    g.handicap_percent = static_cast<float>(10 + i);
    g.against_handicap = static_cast<float>(k % 5 - 2);
    // The fraction shows that the NH column prints a whole number: 12.25 appears as 12.
    g.running_handicap = 12.25f;
    g.score_types = 1.1201f;
    return g;
}

// The ten kinds of numbered line as printed, with the handicap percentage (seven cells) at
// {hpc} and the best/worst column at {bw}.
// clang-format off
const char* const kPrintedKinds[10] = {
    "        01/01/1993     Fair              Oak Hills      72    70.5    18    80    8   0.444  {hpc}      -2   12   {bw}   1.1201\n",
    "        02/01/1993     Fair              Oak Hills      72    70.5    18    81    9   0.500  {hpc}      -1   12   {bw}   1.1201\n",
    "        03/01/1993     Fair              Oak Hills      72    70.5    18    82   10   0.556  {hpc}       0   12   {bw}   1.1201\n",
    "        04/01/1993     Fair              Oak Hills      72    70.5    18    83   11   0.611  {hpc}       1   12   {bw}   1.1201\n",
    "        05/01/1993     Fair              Oak Hills      72    70.5    18    84   12   0.667  {hpc}       2   12   {bw}   1.1201\n",
    "        06/01/1993     Fair              Oak Hills      72    70.5    18    85   13   0.722  {hpc}      -2   12   {bw}   1.1201\n",
    "        07/01/1993     Fair              Oak Hills      72    70.5    18    86   14   0.778  {hpc}      -1   12   {bw}   1.1201\n",
    "        08/01/1993     Fair              Oak Hills      72    70.5    18    87   15   0.833  {hpc}       0   12   {bw}   1.1201\n",
    "        09/01/1993     Fair              Oak Hills      72    70.5    18    88   16   0.889  {hpc}       1   12   {bw}   1.1201\n",
    "        10/01/1993     Fair              Oak Hills      72    70.5    18    89   17   0.944  {hpc}       2   12   {bw}   1.1201\n",
};
// clang-format on

std::string replaced(std::string text, const std::string& token, const std::string& by) {
    // Replaces the first occurrence only. The token must be present, because find() would
    // otherwise return npos and replace() would throw std::out_of_range.
    return text.replace(text.find(token), token.size(), by);
}

// Numbered line i as printed, with the BW column given; its percentage 10 + i is shown as the
// whole number and ".000", right-aligned in its seven cells.
std::string printed(int i, const std::string& bw) {
    std::string hpc = std::to_string(10 + i) + ".000";
    hpc.insert(0, 7 - hpc.size(), ' ');
    return replaced(replaced(kPrintedKinds[i % 10], "{hpc}", hpc), "{bw}", bw);
}

// Each mark takes five cells, the same as the blank filler, so a line with one mark keeps its
// width. A line with both marks is five cells longer, which moves its last column to the right.
const std::string kNoMark = "     ";
const std::string kBest = "BG   ";
const std::string kWorst = "WG   ";

// Gives each test an empty book and a directory whose only name is JOHN in slot 3, the slot passed
// to do_printout() and the name in kNameLine.
class PrintoutTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // The book and the directory are globals that outlive a test, so both are blanked here;
        // otherwise games from an earlier test could be printed.
        for (GameLine& g : open_book.lines) blank_game_line(g);
        for (auto& name : player_directory.names) set_text(name, "");
        set_text(player_directory.names[3], "JOHN");
    }
    // Lines 0..n-1 in use, line i the numbered line i.
    void fill(int n) {
        // Lines from n on are left untouched. They are blank after SetUp(), which is what ends the
        // book at n games.
        for (int i = 0; i < n; ++i) open_book.lines[i] = numbered_line(i);
    }
    // Runs the printout as the score sheet does (its Alt-P in last_key()), count and answer typed.
    void print(const std::string& count, int answer) {
        pass_key_on(kAltP);
        term.type(count).key(kEnter).key(answer);
        // Manual shows a second prompt that waits for any key, so it needs one more key in the
        // script than Auto.
        if (answer == 'M' || answer == 'm') term.key(kEnter);
        EXPECT_TRUE(run_script([] { do_printout(3); }));
    }
    // The game lines first..last as printed, with marks on the lowest and highest handicap_percent.
    std::string lines(int first, int last, int best, int worst) {
        // best and worst are line indexes in the book, not positions in the range. A page can
        // therefore be given an index that lies on another page and simply shows no mark for it.
        // When both are the same index only BG is written, so tied percentages need their text
        // spelled out.
        std::string out;
        for (int i = first; i <= last; ++i)
            out += printed(i, i == best ? kBest : i == worst ? kWorst : kNoMark);
        return out;
    }
};

// Uses values unlike those of the numbered lines, such as a two-word weather and a percentage with
// a real fraction, to pin every column's width and rounding: 13 / 18 prints as 0.722 and 14.2 as
// 14.
TEST_F(PrintoutTest, GameLineLayoutColumnByColumn) {
    GameLine& g = open_book.lines[0];
    set_text(g.date, "12/05/1993");
    set_text(g.weather, "Sunny windy");
    set_text(g.place, "Oak Hills");
    g.par = 72;
    g.rating = 70.5f;
    g.holes_played = 18;
    g.strokes = 85;
    g.over_par = 13;
    g.over_par_per_hole = 13.0f / 18;
    g.handicap_percent = 18.055f;
    g.against_handicap = -2;
    g.running_handicap = 14.2f;
    g.score_types = 1.1214f;
    // Two lines are needed because a count of one prints nothing. Being identical, both are lowest
    // and highest at once, hence BG and WG on each.
    open_book.lines[1] = g;
    print("2", 'a');
    const std::string current_line =
        "        12/05/1993     Sunny windy       Oak Hills      "
        "72    70.5    18   "
        " 85   13   0.722  "
        " 18.055      -2   14   "
        "BG   WG   "
        "   1.1214\n";
    EXPECT_EQ(term.printer, kEscSi + kNameLine + kHeading + current_line + current_line + kAutoEnd);
}

TEST_F(PrintoutTest, AutoPrintsTheLatestLinesWithBestAndWorst) {
    // Six games and a count of 4 start the printout at index 6 - 4 = 2. With fewer than ten lines
    // printed, no star line appears.
    fill(6);
    open_book.lines[3].handicap_percent = 2.5f;   // best among the printed lines
    open_book.lines[0].handicap_percent = 1.0f;   // lower still, but not printed
    open_book.lines[4].handicap_percent = 40.0f;  // worst
    print("4", 'A');
    // clang-format off
    const std::string body =
        "        03/01/1993     Fair              Oak Hills      72    70.5    18    82   10   0.556   12.000       0   12           1.1201\n"
        "        04/01/1993     Fair              Oak Hills      72    70.5    18    83   11   0.611    2.500       1   12   BG      1.1201\n"
        "        05/01/1993     Fair              Oak Hills      72    70.5    18    84   12   0.667   40.000       2   12   WG      1.1201\n"
        "        06/01/1993     Fair              Oak Hills      72    70.5    18    85   13   0.722   15.000      -2   12           1.1201\n";
    // clang-format on
    EXPECT_EQ(term.printer, kEscSi + kNameLine + kHeading + body + kAutoEnd);
}

TEST_F(PrintoutTest, ManualSendsOnlyTheClosingFormFeed) {
    fill(3);
    print("120", 'm');
    EXPECT_EQ(term.printer, kNameLine + kHeading + lines(0, 2, 0, 2) + kManualEnd);
}

TEST_F(PrintoutTest, CountBeyondTheBookPrintsFromLineZero) {
    fill(4);
    print("999", 'a');
    EXPECT_EQ(term.printer, kEscSi + kNameLine + kHeading + lines(0, 3, 0, 3) + kAutoEnd);
}

TEST_F(PrintoutTest, StarLineStandsAboveTheTenthLineFromTheEnd) {
    struct Case {
        const char* count;
        int first;
        bool star;
    };
    // With 12 games the star belongs above index 12 - 10 = 2. A count of 10 starts exactly there,
    // so lines(2, 1) is empty and the star follows the heading directly; a count of 9 starts at 3,
    // past the star.
    const Case cases[] = {{"120", 0, true}, {"10", 2, true}, {"9", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The expected text covers one run, so the bytes of the previous case must go first.
        term.printer.clear();
        fill(12);
        print(c.count, 'a');
        std::string body;
        if (c.star)
            body = lines(c.first, 1, c.first, 11) + kStar + lines(2, 11, c.first, 11);
        else
            body = lines(c.first, 11, c.first, 11);
        EXPECT_EQ(term.printer, kEscSi + kNameLine + kHeading + body + kAutoEnd);
    }
}

// Every line that equals the lowest or the highest value is marked, not just the first one found.
// lines() can't express that, so the body is written out.
TEST_F(PrintoutTest, EqualPercentagesCarryBothMarks) {
    fill(3);
    for (int i = 0; i < 3; ++i) open_book.lines[i].handicap_percent = 12.5f;
    print("3", 'a');
    // clang-format off
    const std::string body =
        "        01/01/1993     Fair              Oak Hills      72    70.5    18    80    8   0.444   12.500      -2   12   BG   WG      1.1201\n"
        "        02/01/1993     Fair              Oak Hills      72    70.5    18    81    9   0.500   12.500      -1   12   BG   WG      1.1201\n"
        "        03/01/1993     Fair              Oak Hills      72    70.5    18    82   10   0.556   12.500       0   12   BG   WG      1.1201\n";
    // clang-format on
    EXPECT_EQ(term.printer, kEscSi + kNameLine + kHeading + body + kAutoEnd);
}

// A page holds 55 game lines and the break comes right after the 55th, even when none follow. The
// star above index 45 does not count towards the 55.
TEST_F(PrintoutTest, ExactlyFiftyFiveLinesEndWithAnEmptySecondPage) {
    fill(55);
    print("120", 'a');
    std::string body = lines(0, 44, 0, 54) + kStar + lines(45, 54, 0, 54) + kPage2;
    EXPECT_EQ(term.printer, kEscSi + kNameLine + kHeading + body + kAutoEnd);
}

TEST_F(PrintoutTest, EveryContinuationPageIsHeadedPageTwo) {
    fill(115);
    print("120", 'm');
    std::string body = lines(0, 54, 0, 114) + kPage2 + lines(55, 104, 0, 114) + kStar +
                       lines(105, 109, 0, 114) + kPage2 + lines(110, 114, 0, 114);
    EXPECT_EQ(term.printer, kNameLine + kHeading + body + kManualEnd);
}

TEST_F(PrintoutTest, FullBookPrintsThroughLineOneHundredNineteen) {
    fill(120);
    print("120", 'a');
    // The star's place, index 110, is also the top of the third page: the page break and heading
    // come first, then the star.
    std::string body = lines(0, 54, 0, 119) + kPage2 + lines(55, 109, 0, 119) + kPage2 + kStar +
                       lines(110, 119, 0, 119);
    EXPECT_EQ(term.printer, kEscSi + kNameLine + kHeading + body + kAutoEnd);
}

// A date alone is enough to get the prompts and the heading, but a line without a course is not
// printed as a game.
TEST_F(PrintoutTest, DatedFirstLineWithoutCourseGivesHeadingOnly) {
    set_text(open_book.lines[0].date, "12/05/1993");
    print("5", 'a');
    EXPECT_EQ(term.printer, kEscSi + kNameLine + kHeading + kAutoEnd);
}

TEST_F(PrintoutTest, NothingIsPrintedOrAskedWithoutAUsableCount) {
    struct Case {
        const char* what;
        std::string keys;
    };
    // "x" carries no Enter because a letter as the first key ends the count prompt by itself. A
    // count of one is refused just like zero.
    const Case cases[] = {
        {"nothing typed", "\r"}, {"Esc", "\x1B"},       {"one line", "1\r"},
        {"zero", "0\r"},         {"letter first", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill(5);
        term.printer.clear();
        term.snapshots.clear();
        pass_key_on(kAltP);
        term.type(c.keys).key('a');  // an answer that must never be asked for
        run_script([] { do_printout(3); });
        EXPECT_EQ(term.printer, "");
        // The 'a' left in the script shows that the second prompt never ran. The loop below then
        // consumes it, or the next case would take it as its count.
        EXPECT_FALSE(term.script_empty()) << "the column prompt read a key";
        while (!term.script_empty()) run_script([] { next_key(); });
    }
}

TEST_F(PrintoutTest, PlayerWithoutGamesSeesNoPrompt) {
    term.key('5');
    EXPECT_TRUE(run_script([] { do_printout(3); }));
    EXPECT_EQ(term.printer, "");
    // No snapshot means that no key was waited for, so the queued '5' was not read.
    EXPECT_TRUE(term.snapshots.empty());
    EXPECT_EQ(screen_row(12), std::string(80, ' '));
}

TEST_F(PrintoutTest, CountPromptSitsOnRowTwelve) {
    fill(2);
    term.type("2").key(kEnter).key('a');
    run_script([] { do_printout(3); });
    ASSERT_GE(term.snapshots.size(), 1u);
    const Screen& s = term.snapshots[0];
    // Rows are counted from 1, but substr() and cells from 0: the 36 characters fill columns 12 to
    // 47, which puts the cursor on column 48.
    EXPECT_EQ(snapshot_row(s, 12).substr(11, 36), "Input lines to print. 120 for all : ");
    EXPECT_EQ(s.cells[11][11].attr, 14);
    EXPECT_EQ(s.cursor_x, 48);
    EXPECT_EQ(s.cursor_y, 12);
}

class PrintModeTest : public ConsoleTest {};

TEST_F(PrintModeTest, AnswersAndPrompts) {
    struct Case {
        std::vector<int> keys;
        bool manual;
    };
    // The third case mixes in keys that are no answer and must be skipped until 'a' arrives. In
    // the last one Esc is merely the any key after 'm': it does not cancel Manual.
    const Case cases[] = {
        {{'a'}, false},     {{'A'}, false},      {{'x', kEnter, kUp, 'a'}, false},
        {{'M', 'q'}, true}, {{'m', kEsc}, true},
    };
    for (const Case& c : cases) {
        term.snapshots.clear();
        term.tones.clear();
        for (int k : c.keys) term.key(k);
        // Starts as the opposite of the expected answer, so a call that never assigns it fails the
        // test.
        bool manual = !c.manual;
        EXPECT_TRUE(run_script([&] { manual = ask_print_mode(); }));
        EXPECT_EQ(manual, c.manual);
        EXPECT_TRUE(term.tones.empty()) << "ignored keys make no sound";
        const Screen& first = term.snapshots.front();
        EXPECT_EQ(snapshot_row(first, 12).substr(24, 29), "Auto 96 column or Manual. A/M");
        EXPECT_EQ(first.cells[11][24].attr, 14);
        if (c.manual) {
            const Screen& last = term.snapshots.back();
            EXPECT_EQ(snapshot_row(last, 12).substr(13, 52),
                      "Set printer to 96 column  (17 cpi) and press any key");
            EXPECT_EQ(last.cells[11][13].attr, 15);
        }
        EXPECT_EQ(screen_row(12), std::string(80, ' ')) << "the screen is left wiped";
    }
}

TEST_F(PrintModeTest, LeavesTheAnyKeyInKey) {
    // Esc is used because a caller can still see it through last_key() after the prompt has
    // returned.
    term.keys({'m', kEsc});
    run_script([] { ask_print_mode(); });
    EXPECT_EQ(last_key(), kEsc);
}

}  // namespace

// Every printout is one print job: its bytes are the printer's, its PDF is named after the
// player, and the count prompt opens without an error tone.
TEST_F(PrintoutTest, PrintoutIsOneJobKeptAsAPdf) {
    fill(3);
    term.make_pdfs = true;
    // The clock time becomes the end of the PDF's name, 1530 here, so it must be fixed before
    // printing.
    term.set_time(15, 30);
    print("3", 'a');
    EXPECT_EQ(term.error_tones(), 0);
    ASSERT_EQ(term.jobs.size(), 1u);
    EXPECT_EQ(term.jobs[0].name, "JOHN-history");
    EXPECT_EQ(term.jobs[0].bytes, term.printer);
    EXPECT_EQ(read_whole("JOHN-history-20251222-1530.pdf").substr(0, 5), "%PDF-");
}

// The job and its PDF are named after the player's whole name: a blank inside it is part of
// the name (the PDF's name shows it as "_"), the padding after it is not.
TEST_F(PrintoutTest, TheJobCarriesThePlayersWholeName) {
    struct Case {
        const char* name;
        const char* job;
        const char* pdf;
    } cases[] = {{"JO ANN", "JO ANN-history", "JO_ANN-history-20251222-1530.pdf"},
                 {"A B C D", "A B C D-history", "A_B_C_D-history-20251222-1530.pdf"},
                 {"ABCDEFGH", "ABCDEFGH-history", "ABCDEFGH-history-20251222-1530.pdf"}};
    fill(3);
    term.make_pdfs = true;
    term.set_time(15, 30);
    for (const Case& c : cases) {
        set_text(player_directory.names[3], c.name);
        print("3", 'a');
        ASSERT_FALSE(term.jobs.empty());
        EXPECT_EQ(term.jobs.back().name, c.job);
        EXPECT_EQ(read_whole(c.pdf).substr(0, 5), "%PDF-") << c.pdf;
    }
    // Jobs accumulate over the loop: three printouts give three jobs, one each.
    EXPECT_EQ(term.jobs.size(), 3u);
}

TEST_F(PrintoutTest, AFailedPdfIsReportedAndThePrinterStillHasTheJob) {
    fill(2);
    term.make_pdfs = true;
    term.set_time(9, 5);
    // A directory already holds every name the PDF could take.
    write_whole("JOHN-history-20251222-0905.pdf", "");
    // The plain name and the suffixes -2 to -99 are all taken, 99 files in total, so no numbered
    // alternative is left.
    for (int k = 2; k < 100; ++k)
        write_whole("JOHN-history-20251222-0905-" + std::to_string(k) + ".pdf", "");
    // print() is not used because its script ends with the printout, while here the failure report
    // must run in the same script and needs its own closing key.
    pass_key_on(kAltP);
    term.type("2").keys({kEnter, 'a', 'x'});  // 'x' closes the message
    EXPECT_TRUE(run_script([] {
        do_printout(3);
        report_print_failure();
    }));
    EXPECT_EQ(term.error_tones(), 1);
    bool shown = false;
    // The report may be in any snapshot, so all are searched. Only the name's stem is looked for,
    // which matches with or without a number suffix.
    for (const Screen& s : term.snapshots)
        shown |= snapshot_row(s, 25).find("JOHN-history-20251222-0905") != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_NE(term.printer.find("JOHN"), std::string::npos);
    // The file is still empty, so the failed attempt did not overwrite what already had that name.
    EXPECT_EQ(read_whole("JOHN-history-20251222-0905.pdf"), "");
}
