// A print job as paper: the control bytes interpreted into pages, lines and print pitches,
// and the PDF drawn from them read back with pdftotext.
#include "pdf/printer_pdf.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scripted_terminal.h"
#include "tests/support/shell.h"

namespace {

const double kCondensed = 1.0 / 17.14;

std::vector<PrintPage> interpret(const std::string& bytes) {
    return interpret_printer(bytes.data(), bytes.size());
}

}  // namespace

TEST(PrinterInterpreter, FormFeedsMakePagesAndTheLastOneIsNotBlank) {
    auto pages = interpret("one\ntwo\n\fthree\n\f");
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].lines.size(), 3u);  // "one", "two" and the empty line after them
    EXPECT_EQ(pages[0].lines[1].runs[0].text, "two");
    EXPECT_EQ(pages[1].lines[0].runs[0].text, "three");
}

TEST(PrinterInterpreter, ContinuousPaperHas66LinesAPage) {
    std::string bytes;
    for (int i = 0; i < 67; ++i) bytes += "x\n";
    auto pages = interpret(bytes);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].lines.size(), 66u);
    EXPECT_EQ(pages[1].lines[0].runs[0].text, "x");
}

TEST(PrinterInterpreter, CondensedSpansAndTheirCancel) {
    auto pages = interpret(
        "\x1b\x0f"
        "ab\x12"
        "cd\x1b\x40z");
    ASSERT_EQ(pages.size(), 1u);
    const auto& runs = pages[0].lines[0].runs;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0].condensed);
    EXPECT_EQ(runs[0].text, "ab");
    EXPECT_FALSE(runs[1].condensed);
    EXPECT_NEAR(runs[1].column_in, 2 * kCondensed, 1e-9);
    EXPECT_EQ(runs[1].text, "cdz");  // another escape sequence is skipped whole
}

TEST(PrinterInterpreter, LongLinesWrapAtTheCarriage) {
    struct Case {
        bool condensed;
        int chars;
        size_t lines;
    } cases[] = {{false, 80, 1}, {false, 81, 2}, {true, 137, 1}, {true, 138, 2}};
    for (const Case& c : cases) {
        std::string bytes = c.condensed ? "\x1b\x0f" : "";
        bytes += std::string(c.chars, 'w');
        auto pages = interpret(bytes);
        ASSERT_EQ(pages[0].lines.size(), c.lines) << c.chars;
    }
}

class PrinterPdf : public ConsoleTest {};

TEST_F(PrinterPdf, PdfHoldsTheTextAndThePages) {
    if (run_command("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext missing";
    std::string job =
        "\x1b\x0f    JOHN\n\xC9\xCD\xCD\xBB\n\xBA"
        "85\xBA\n\x12\x0cpage two\n\x0c";
    int fd = open("job.pdf", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(render_pdf(interpret(job), fd));
    close(fd);
    std::string text = run_command("pdftotext -layout job.pdf -");
    EXPECT_NE(text.find("JOHN"), std::string::npos) << text;
    EXPECT_NE(text.find("\u2554\u2550\u2550\u2557"), std::string::npos) << text;
    EXPECT_NE(text.find("\u255185\u2551"), std::string::npos) << text;
    EXPECT_NE(text.find("page two"), std::string::npos);
    std::string info = run_command("pdfinfo job.pdf");
    size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    EXPECT_EQ(atoi(info.c_str() + at + 6), 2) << info;
}

TEST_F(PrinterPdf, JobFilesAreNamedByTimeAndNeverOverwritten) {
    const long long at_1530 = (20809LL * 1440 + 15 * 60 + 30) * 60000;  // 2026-12-22 15:30
    char name[128];
    write_whole("JOHN-history-20261222-1530.pdf", "keep me");
    ASSERT_TRUE(save_job_pdf("JOHN-history", "x\n", 2, false, at_1530, name, sizeof name));
    EXPECT_STREQ(name, "JOHN-history-20261222-1530-2.pdf");
    EXPECT_EQ(read_whole("JOHN-history-20261222-1530.pdf"), "keep me");
    EXPECT_EQ(read_whole(name).substr(0, 5), "%PDF-");
    ASSERT_TRUE(save_job_pdf("skins", "x\n", 2, false, at_1530 + 120000, name, sizeof name));
    EXPECT_STREQ(name, "skins-20261222-1532.pdf");
}

TEST_F(PrinterPdf, AFailedPdfLeavesNothing) {
    const long long at = 20809LL * 86400000;
    char name[128];
    // A full disk: no file may grow past 100 bytes while the PDF is written.
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved = save_job_pdf("skins", "x\n", 2, false, at, name, sizeof name);
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(saved);
    EXPECT_STREQ(name, "skins-20261222-0000.pdf");
    for (const auto& e : std::filesystem::directory_iterator("."))
        ADD_FAILURE() << "left behind: " << e.path();
}
