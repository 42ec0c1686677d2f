// One real PDF per report: the score history printout and the skins sheet made into PDF
// files as the program does, read back with pdftotext for their text and page count; and a
// printout whose PDF is not drawn, as row 25 reports it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "helper/pdf_helper.h"
#include "records/book_state.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "reports/printout.h"
#include "reports/skins.h"
#include "scoresheet/sheet.h"
#include "storage/bounded_wait.h"
#include "tests/support/fake_helper.h"
#include "tests/support/fields.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/shell.h"
#include "ui/keys.h"

namespace fs = std::filesystem;

namespace {

// The only PDF file of the current directory.
std::string the_pdf() {
    std::string found;
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().extension() == ".pdf") found = e.path().filename().string();
    return found;
}

// True when some line of the text holds both a and b, a first.
bool on_one_line(const std::string& text, const std::string& a, const std::string& b) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(start, end - start);
        size_t at = row.find(a);
        if (at != std::string::npos && row.find(b, at + a.size()) != std::string::npos) return true;
        start = end + 1;
    }
    return false;
}

int pages(const std::string& pdf) {
    std::string info = run_command("pdfinfo " + pdf);
    size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : atoi(info.c_str() + at + 6);
}

class ReportPdfTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        if (run_command("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext missing";
        term.make_pdfs = true;
        term.set_time(15, 30);
        for (auto& name : player_directory.names) set_text(name, "");
        set_text(player_directory.names[0], "JOHN");
        for (GameLine& g : open_book.lines) blank_game_line(g);
    }
};

}  // namespace

TEST_F(ReportPdfTest, ScoreHistoryOfSixtyGamesIsTwoPages) {
    for (int i = 0; i < 60; ++i) {
        set_text(open_book.lines[i].date, "6/6/93");
        set_text(open_book.lines[i].weather, "Sunny");
        set_text(open_book.lines[i].place, "Oak Hills");
        open_book.lines[i].par = 72;
        open_book.lines[i].strokes = 80;
        open_book.lines[i].running_handicap = 10;
        open_book.lines[i].handicap_percent = 10.0f + i;
    }
    pass_key_on(kAltP);
    term.type("120").key(kEnter).key('a');
    ASSERT_TRUE(run_script([] {
        do_printout(0);
        report_print_failure();
    }));
    std::string pdf = the_pdf();
    ASSERT_EQ(pdf, "JOHN-history-20251222-1530.pdf");
    EXPECT_EQ(pages(pdf), 2);
    std::string text = run_command("pdftotext -layout " + pdf + " -");
    EXPECT_TRUE(on_one_line(text, "JOHN", "page 2")) << text;
    EXPECT_NE(text.find("DEBP.bdto"), std::string::npos);
    EXPECT_NE(text.find("Oak Hills"), std::string::npos);
    // Condensed print: a whole game line stays on one line of the paper.
    EXPECT_TRUE(on_one_line(text, "6/6/93", "0.0000")) << text;
}

TEST_F(ReportPdfTest, SkinsSheetSetByHandIsOnePageWithItsBoxes) {
    blank_course(open_course.record);
    set_text(open_course.record.name, "Oak Hills");
    open_course.record.total_par = 72;
    for (int h = 1; h <= 18; ++h) {
        open_course.record.par[h] = 4;
        open_course.record.handicap_rank[h] = static_cast<int16_t>(h);
    }
    for (int& s : skins_marked) s = 0;
    skins_marked[0] = 1;
    term.key(kEnter);  // closes nothing: the job is printed straight away
    ASSERT_TRUE(run_script([] { print_skins_card(true); }));
    std::string pdf = the_pdf();
    ASSERT_EQ(pdf, "skins-20251222-1530.pdf");
    EXPECT_EQ(pages(pdf), 1);
    std::string text = run_command("pdftotext -layout " + pdf + " -");
    EXPECT_TRUE(on_one_line(text, "Oak Hills", "72")) << text;
    // Set to condensed by hand: the widest row stays on one line.
    EXPECT_TRUE(on_one_line(text, "Hole", "Total")) << text;
    EXPECT_NE(text.find("JOHN"), std::string::npos);
    EXPECT_NE(text.find("\u2554"), std::string::npos);  // the boxes' corners
    EXPECT_NE(text.find("Total"), std::string::npos);
}

namespace {

// A score history printout whose PDF the test's own helper draws, or fails to.
class PdfNotDrawn : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        term.make_pdfs = true;
        term.set_time(15, 30);
        for (auto& name : player_directory.names) set_text(name, "");
        for (GameLine& g : open_book.lines) blank_game_line(g);
        for (int i = 0; i < 2; ++i) {
            set_text(open_book.lines[i].date, "6/6/93");
            set_text(open_book.lines[i].place, "Oak Hills");
        }
        script = dir + ".fake-pdf";  // beside the directory, out of its listing
        group_file = dir + ".group";
    }
    void TearDown() override {
        pdf_helper_lookup = PdfHelperLookup{};
        fs::remove(script);
        fs::remove(group_file);
        ConsoleTest::TearDown();
    }
    // Prints two lines of the player's history: Alt-P, "2", Enter, Auto; then the keys.
    bool print(const char* player, std::initializer_list<int> then) {
        set_text(player_directory.names[0], player);
        pass_key_on(kAltP);
        term.type("2").keys({kEnter, 'a'});
        for (int k : then) term.key(k);
        return run_script([] {
            do_printout(0);
            report_print_failure();
        });
    }
    std::string script, group_file;
};

std::string trimmed(const std::string& row) {
    size_t first = row.find_first_not_of(' '), last = row.find_last_not_of(' ');
    return first == std::string::npos ? "" : row.substr(first, last - first + 1);
}

}  // namespace

// Each way the helper can fail ends the wait (the test's limit of 1 s) and is told on row 25
// with the error tone: the job's own file (the name it would get now), the reason, and that
// printer.prn still has the job, in the 79 cells row 25 takes however long the name.
TEST_F(PdfNotDrawn, RowTwentyFiveSaysWhichFileAndWhy) {
    struct Case {
        const char* what;
        const char* body;  // the helper's script; nullptr for no helper at all
        const char* row;   // row 25, without its padding
        const char* player = "JOHN";
        int earlier = 0;  // PDFs of the same job already there this minute
        mode_t mode = 0755;
    } cases[] = {
        {"no helper", nullptr,
         "JOHN-history-20251222-1530.pdf: varlo-pdf not found; printer.prn has the job"},
        {"no helper, the second job in a minute", nullptr,
         "JOHN-history-20251222-1530-2.pdf: varlo-pdf not found; printer.prn has it", "JOHN", 1},
        {"not executable", "cat >/dev/null",
         "JOHN-history-20251222-1530.pdf: varlo-pdf not executable; printer.prn has it", "JOHN", 0,
         0644},
        {"sleeps", "sleep 60",
         "JOHN-history-20251222-1530.pdf: took longer than 1 s; printer.prn has the job"},
        {"fails", "cat >/dev/null; exit 1",
         "JOHN-history-20251222-1530.pdf: varlo-pdf failed; printer.prn has the job"},
        {"crashes", "cat >/dev/null; kill -SEGV $$",
         "JOHN-history-20251222-1530.pdf: varlo-pdf crashed; printer.prn has the job"},
        {"names a file it never wrote", "cat >/dev/null; echo JOHN-history-20251222-1530.pdf",
         "JOHN-history-20251222-1530.pdf: varlo-pdf gave no PDF; printer.prn has it"},
        {"the longest name", "cat >/dev/null",
         "ABCDEFGH-history-20251222-1530-10.pdf: varlo-pdf not executable; in printer.prn",
         "ABCDEFGH", 9, 0644},
    };
    wait_limits.helper_ms = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
        const std::string stem = std::string(c.player) + "-history-20251222-1530";
        for (int k = 1; k <= c.earlier; ++k)
            write_whole(stem + (k == 1 ? "" : "-" + std::to_string(k)) + ".pdf", "%PDF-1.4\n");
        if (c.body) {
            write_fake_helper(script, group_file, c.body, c.mode);
            pdf_helper_lookup.path = script.c_str();
        } else {
            pdf_helper_lookup.path = "/nonexistent/varlo-pdf";
        }
        term.snapshots.clear();
        term.tones.clear();
        term.printer.clear();
        ASSERT_TRUE(print(c.player, {'x'}));  // 'x' closes the message
        ASSERT_FALSE(term.snapshots.empty());
        EXPECT_EQ(trimmed(snapshot_row(term.snapshots.back(), 25)), c.row);
        EXPECT_EQ(term.error_tones(), 1);
        EXPECT_NE(term.printer.find(c.player), std::string::npos);
        EXPECT_EQ(screen_row(25), std::string(80, ' ')) << "row 25 is put back";
        if (c.body && c.mode == 0755) {
            EXPECT_TRUE(process_group_gone(noted_group(group_file)));
        }
    }
}

// While the PDF is drawn keys are read: after the quiet time row 25 says what is awaited, Esc
// gives up at once (long before the limit), the helper's group is stopped, and the report
// says so.
TEST_F(PdfNotDrawn, EscGivesUpTheWait) {
    wait_limits.show_after_ms = 100;
    term.keys_while_drawing = true;
    write_fake_helper(script, group_file, "sleep 60");
    pdf_helper_lookup.path = script.c_str();
    set_text(player_directory.names[0], "JOHN");
    pass_key_on(kAltP);
    term.type("2").keys({kEnter, 'a'}).idle(20).keys({kEsc, 'x'});
    ASSERT_TRUE(run_script([] {
        do_printout(0);
        report_print_failure();
    }));
    ASSERT_GE(term.snapshots.size(), 2u);
    const Screen& at_esc = term.snapshots[term.snapshots.size() - 2];
    EXPECT_EQ(trimmed(snapshot_row(at_esc, 25)),
              "Waiting for JOHN-history-20251222-1530.pdf to be drawn - Esc gives up");
    EXPECT_EQ(trimmed(snapshot_row(term.snapshots.back(), 25)),
              "JOHN-history-20251222-1530.pdf: gave up; printer.prn has the job");
    EXPECT_TRUE(process_group_gone(noted_group(group_file)));
    EXPECT_EQ(the_pdf(), "");
}

// A printout whose PDF was not drawn gives its screen back at once: the sheet or the skins
// selection is drawn again with the reason on row 25, the key that dismisses the reason is the
// only key taken, and the next key acts (Up moves the sheet's line, Space marks a player).
TEST_F(PdfNotDrawn, TheScreenThatPrintedIsBackUnderTheReason) {
    write_fake_helper(script, group_file, "cat >/dev/null; exit 1");
    pdf_helper_lookup.path = script.c_str();
    set_text(player_directory.names[0], "JOHN");
    for (int i = 0; i < 2; ++i)
        open_book.lines[i].running_handicap = 10;  // two games: line 2 is free
    const std::string reason = "JOHN-history-20251222-1530.pdf: varlo-pdf failed";
    struct Case {
        const char* what;
        void (*screen)();
        std::vector<int> keys;  // up to the printout's end, then 'x' and one key that acts
        const char* row_1;      // the start of the screen's row 1 under the reason
        std::string row_25;
    } cases[] = {
        {"the score sheet",
         [] { score_sheet(0); },
         {kAltP, '2', kEnter, 'a', 'x', kUp, kEsc},
         "JOHN      Esc Home End",
         reason},
        {"the skins selection",
         skins_screen,
         {kEnter, kEsc, 'a', 'x', kSpace, kEsc},
         " Press Space bar",
         "skins-20251222-1530.pdf: varlo-pdf failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
        term.snapshots.clear();
        for (int& mark : skins_marked) mark = 0;
        for (int k : c.keys) term.key(k);
        ASSERT_TRUE(run_script(c.screen));
        const Screen* reported = nullptr;
        for (const Screen& s : term.snapshots)
            if (snapshot_row(s, 25).find(c.row_25) != std::string::npos) reported = &s;
        ASSERT_NE(reported, nullptr);
        EXPECT_EQ(snapshot_row(*reported, 1).rfind(c.row_1, 0), 0u) << snapshot_row(*reported, 1);
        EXPECT_NE(trimmed(snapshot_row(*reported, 3)), "") << "the rows below are not drawn";
    }
    EXPECT_EQ(open_book.current_line, 1);  // Up acted on the sheet after the reason
    EXPECT_EQ(skins_marked[0], 1);         // Space marked JOHN after the reason
}
