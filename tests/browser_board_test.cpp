// The HTML export in a real browser: seeded books exported by the built varlo-export, then
// read back in headless chromium by tests/browser/board_check.mjs, which holds the board
// against the CSV files and checks every page's loading, width, print, markup and contrast.
// And the checker itself, on a hand-made folder with one planted fault per check.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <string>

#include "tests/support/board_book.h"
#include "tests/support/data_files.h"
#include "tests/support/shell.h"

#ifndef VARLO_EXPORT_BIN
#error "VARLO_EXPORT_BIN is not defined: build with CMake"
#endif
#ifndef VARLO_BROWSER_DIR
#error "VARLO_BROWSER_DIR is not defined: build with CMake"
#endif
#ifndef VARLO_AXE_CORE
#error "VARLO_AXE_CORE is not defined: build with CMake"
#endif

namespace {

// The checker's longest run, in seconds, before timeout ends it (its own bound is 240 s).
constexpr int kCheckSeconds = 270;

// Whether axe-core is where configuring the build put it; nothing is fetched while the tests run.
bool have_axe() {
    return std::filesystem::exists(VARLO_AXE_CORE);
}

bool on_path(const std::string& program) {
    return run_shell("command -v " + quote(program)).status == 0;
}

// The checker's report and exit status (-1 when it did not end by itself).
struct Checked {
    std::string report;
    int status;
};

Checked run_checker(const std::string& dirs, bool axe) {
    ShellRun run =
        run_shell("AXE_CORE=" + quote(axe ? VARLO_AXE_CORE : "") + " timeout -k 5 " +
                  std::to_string(kCheckSeconds) + " node " +
                  quote(std::string(VARLO_BROWSER_DIR) + "/board_check.mjs") + " " + dirs);
    int status = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
    return {run.out, status == 124 || status == 137 ? -1 : status};
}

class BrowserBoard : public testing::Test {
  protected:
    std::string scratch;
    void SetUp() override {
        const char* chromium = getenv("CHROMIUM");
        if (!on_path(chromium && *chromium ? chromium : "chromium"))
            GTEST_SKIP() << "chromium is not installed, the browser test was not run";
        if (!on_path("node")) GTEST_SKIP() << "node is not installed, the browser test was not run";
        scratch = make_scratch_dir(false);
    }
    void TearDown() override {
        if (!scratch.empty()) std::filesystem::remove_all(scratch);
    }
    // A board book seeded in scratch/NAME-data and exported (the CSV files and the pages) into
    // scratch/NAME (whose name the checker's report lines start with); that folder's path.
    std::string exported(const std::string& name, int without_games) {
        std::string data = scratch + "/" + name + "-data", out = scratch + "/" + name;
        std::filesystem::create_directories(data);
        EXPECT_TRUE(seed_board_book(data, without_games));
        ShellRun run = run_shell(std::string(VARLO_EXPORT_BIN) + " --html --data " + quote(data) +
                                 " " + quote(out));
        EXPECT_EQ(run.status, 0) << run.out;
        return out;
    }
};

// Two books: every slot a player with games (the board full, printed on one page), and one
// whose last four players have none; both with the special-characters name and a last game
// without a date.
TEST_F(BrowserBoard, ExportedBoardAndPagesPassEveryCheck) {
    std::string full = exported("full", 0), mixed = exported("mixed", 4);
    // A checker for each folder, side by side: with axe-core each takes most of a minute.
    auto full_run =
        std::async(std::launch::async, [&] { return run_checker(quote(full), have_axe()); });
    Checked mixed_checked = run_checker(quote(mixed), have_axe());
    Checked full_checked = full_run.get();
    Checked checked{full_checked.report + mixed_checked.report,
                    full_checked.status != 0 ? full_checked.status : mixed_checked.status};
    std::cout << checked.report;
    EXPECT_EQ(checked.status, 0);
    for (const char* width : {"320", "360", "1024"}) {
        if (!have_axe()) break;
        EXPECT_NE(checked.report.find(std::string("ok   mixed/_b____.html: passes axe-core's "
                                                  "rules at ") +
                                      width + " px"),
                  std::string::npos)
            << width;
    }
    EXPECT_NE(
        checked.report.find("full/index.html: prints on one page (letter, A4) with 40 players"),
        std::string::npos);
    // The special name's page (its file named by the CSV files' rule) was read, name and all.
    EXPECT_NE(checked.report.find("ok   mixed/_b____.html: has its parts"), std::string::npos);
    for (const Checked* one : {&full_checked, &mixed_checked})
        EXPECT_NE(one->report.find("all checks passed"), std::string::npos);
    if (!have_axe())
        GTEST_SKIP() << "axe-core is not installed (" << VARLO_AXE_CORE
                     << ", which configuring the build fetches with npm: its output says why "
                        "it did not): every other check passed, the accessibility rules were "
                        "not run";
}

// The hand-made folder tests/browser/faulty holds one fault for each check (beside pages
// that are right): the checker fails and names every one, and passes what is right.
TEST_F(BrowserBoard, CheckerNamesEveryPlantedFault) {
    std::string faulty = scratch + "/faulty";
    std::filesystem::copy(std::string(VARLO_BROWSER_DIR) + "/faulty", faulty);
    Checked checked = run_checker(quote(faulty), have_axe());
    EXPECT_EQ(checked.status, 1) << checked.report;
    const char* kNamed[] = {
        "row 2 (JOHN): games shows \"2\", JOHN-games.csv holds 1",          // a figure off the CSV
        "row 3 (OLD): handicap shows \"-1.6\", OLD-games.csv holds -1.54",  // rounded wrong
        "row 3 (OLD): handicap -1.54 after 12.34",                          // not lowest first
        "the name's cell holds elements made of it",                        // markup from a name
        "printed on letter: 2 pages",                                       // the board's print
        "print shows 3 of the 4 players",                                   // players not printed
        "table#games has 1 rows, the CSV file 2 games",                     // a game left out
        "FAIL faulty/index.html: fits 360 px",                              // too wide for a phone
        "request outside the export folder: http://example.com/",           // an outside request
        "exception: Error: planted",                                        // a script's exception
        "1 script element(s)",                                              // a script at all
        "p.faint \"Best course: COURSE 01\"",                               // low contrast
        "text \"12.3\" 3.55:1",                                             // a label on a band
        "table#directory has no caption",                                   // a table uncaptioned
        "the chart's svg has role",                                         // a chart unnamed
    };
    for (const char* named : kNamed)
        EXPECT_NE(checked.report.find(named), std::string::npos) << named << "\n" << checked.report;
    // The hand-made pages have no <main>, which axe-core's rules ask for.
    if (have_axe()) {
        EXPECT_NE(checked.report.find("FAIL faulty/index.html: passes axe-core's rules at 320 px\n"
                                      "       landmark-one-main"),
                  std::string::npos)
            << checked.report;
    }
    for (const char* right :
         {"ok   faulty/courses.html: fits 360 px", "ok   faulty/courses.html: loads with no error",
          "ok   faulty/JOHN.html: fits 360 px"})
        EXPECT_NE(checked.report.find(right), std::string::npos) << right << "\n" << checked.report;
}

}  // namespace
