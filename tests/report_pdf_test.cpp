// One real PDF per report: the score history printout and the skins sheet made into PDF
// files as the program does, read back with pdftotext for their text and page count.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "reports/printout.h"
#include "reports/skins.h"
#include "tests/support/fields.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/shell.h"
#include "ui/keys.h"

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
        for (auto& name : p_name) set_text(name, "");
        set_text(p_name[0], "JOHN");
        for (ga& g : field) blank_game_line(g);
    }
};

}  // namespace

TEST_F(ReportPdfTest, ScoreHistoryOfSixtyGamesIsTwoPages) {
    for (int i = 0; i < 60; ++i) {
        set_text(field[i].dat, "6/6/93");
        set_text(field[i].wea, "Sunny");
        set_text(field[i].pla, "Oak Hills");
        field[i].par = 72;
        field[i].scr = 80;
        field[i].nh = 10;
        field[i].hpc = 10.0f + i;
    }
    key = kAltP;
    term.type("120").key(kEnter).key('a');
    ASSERT_TRUE(run_script([] { do_printout(0); }));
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
    blank_course(corse);
    set_text(corse.cname, "Oak Hills");
    corse.parc = 72;
    for (int h = 1; h <= 18; ++h) {
        corse.par[h] = 4;
        corse.hc[h] = static_cast<int16_t>(h);
    }
    for (int& s : skin) s = 0;
    skin[0] = 1;
    term.key(kEnter);  // closes nothing: the job is printed straight away
    ASSERT_TRUE(run_script([] { doskinprint(1); }));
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
