// A print job as paper: the control bytes interpreted into pages, lines and print pitches,
// and the PDF drawn from them read back with pdftotext.
#include "pdf/printer_pdf.h"

#include <fcntl.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pdf/monospace_font.h"
#include "helper/pdf_helper.h"
#include "tests/support/fake_helper.h"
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

namespace {

// What fontconfig itself says of the font it gives for a pattern: fc-match's format field.
std::string fc_match(const char* pattern, const char* field) {
    std::string out = run_command(std::string("fc-match -f '%{") + field + "}' " + quote(pattern));
    return out.substr(0, out.find(','));  // the first of several names
}

}  // namespace

namespace {

// What the font file itself says of a few glyphs' advances (narrow, wide, a digit), read in
// its own design units with FreeType, apart from cairo: fontconfig's "spacing" is no oracle,
// since it gives none for a monospaced font with a few glyphs of other widths (Noto Sans
// Mono).
struct FileAdvances {
    bool read = false;   // the file was read
    bool equal = false;  // every glyph tried advances the same
    double per_em = 0;   // the digit's advance, in ems
};
FileAdvances measure_font_file(const std::string& file) {
    FileAdvances a;
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return a;
    FT_Face face;
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
        a.read = true;
        a.equal = true;
        long first = -1;
        for (char c : std::string("0iWM.|")) {
            if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_NO_SCALE) != 0) {
                a.equal = false;
                continue;
            }
            long advance = face->glyph->advance.x;
            if (first < 0) first = advance;
            a.equal = a.equal && advance == first;
        }
        a.per_em = double(first) / face->units_per_EM;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return a;
}

}  // namespace

// The printout is set in the font fontconfig gives for monospace, each character one pitch
// wide, and the helper is silent about it; the advance measured is the font's own.
TEST_F(PrinterPdf, ThePrintoutIsSetInFontconfigsMonospaceFamily) {
    if (run_command("command -v fc-match").empty() || run_command("command -v pdffonts").empty())
        GTEST_SKIP() << "fc-match or pdffonts missing (fontconfig, poppler-utils)";
    MonospaceFont font = find_monospace();
    EXPECT_EQ(std::string(font.family), fc_match("monospace", "family"));
    FileAdvances file = measure_font_file(fc_match("monospace", "file"));
    ASSERT_TRUE(file.read) << fc_match("monospace", "file");
    EXPECT_EQ(font.monospaced, file.equal);
    EXPECT_NEAR(font.advance_per_em, file.per_em, 1e-6);
    if (std::string(font.family) == "DejaVu Sans Mono") {
        EXPECT_NEAR(font.advance_per_em, 1233.0 / 2048.0, 1e-6);
    }

    int fd = open("job.pdf", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(render_pdf(interpret("\xC9\xCD\xBB 85\n"), fd));
    close(fd);
    std::string fonts = run_command("pdffonts job.pdf");
    EXPECT_NE(fonts.find(fc_match("monospace", "postscriptname")), std::string::npos) << fonts;
}

// Where the only font installed is a proportional one (DejaVu Sans alone, through a fontconfig
// file of the test's own), or there is none, the helper still draws the job and the chart, and
// says on its standard error that the columns will not line up; with the system's fonts it
// says nothing.
TEST_F(PrinterPdf, AMonospaceFontThatIsNotMonospacedIsSaid) {
    std::string helper = built_pdf_helper();
    ASSERT_NE(helper, "");
    if (run_command("command -v fc-match").empty()) GTEST_SKIP() << "fc-match missing";
    std::string sans = run_command("fc-match -f '%{file}' 'DejaVu Sans:style=Book'");
    if (sans.find("DejaVuSans.ttf") == std::string::npos) GTEST_SKIP() << "no DejaVu Sans";
    std::filesystem::create_directories("fonts");
    std::filesystem::create_directories("none");
    std::filesystem::create_symlink(sans, "fonts/DejaVuSans.ttf");
    for (std::string fonts : {"fonts", "none"})
        write_whole(fonts + ".conf",
                    "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                    "<fontconfig><dir>" +
                        dir + "/" + fonts + "</dir><cachedir>" + dir +
                        "/cache</cachedir></fontconfig>\n");
    write_whole("job.prn", "\xC9\xCD\xBB 85\n");
    write_whole("chart.job", "player J\ngame 1 2 4/2/95\n");
    const std::string only_sans = "FONTCONFIG_FILE=" + quote(dir + "/fonts.conf") + " ";
    const std::string no_fonts = "FONTCONFIG_FILE=" + quote(dir + "/none.conf") + " ";
    const std::string said =
        "varlo-pdf: the monospace font (DejaVu Sans) is not monospaced: columns will not line "
        "up (install fonts-dejavu-core)\n";
    struct Case {
        const char* what;
        std::string fonts;  // the environment's fontconfig file, or the system's
        std::string command;
        std::string error;  // what the helper says on standard error
    } cases[] = {
        {"a print job, DejaVu Sans alone", only_sans, " JOB 0 0 <job.prn", said},
        {"a chart, DejaVu Sans alone", only_sans, " --chart <chart.job", said},
        {"a print job, no font at all", no_fonts, " JOB 0 0 <job.prn",
         "varlo-pdf: no monospace font found: columns will not line up (install "
         "fonts-dejavu-core)\n"},
        {"a print job, the system's fonts", "", " JOB 0 0 <job.prn", ""},
        {"a chart, the system's fonts", "", " --chart <chart.job", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int status = -1;
        std::string out = run_command(c.fonts + quote(helper) + c.command + " 2>err", &status);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, kPdfHelperDrawn);
        EXPECT_EQ(read_whole("err"), c.error);
        if (c.command.find("--chart") != std::string::npos) {
            EXPECT_EQ(out.rfind("pdf ", 0), 0u);
            EXPECT_NE(out.find("%PDF-"), std::string::npos);
        } else {
            ASSERT_EQ(out, "JOB-19700101-0000.pdf\n");
            EXPECT_EQ(read_whole("JOB-19700101-0000.pdf").rfind("%PDF-", 0), 0u);
            std::filesystem::remove("JOB-19700101-0000.pdf");
        }
    }
}

// With only Noto Sans Mono (which fontconfig gives no "spacing", as ghostscript's fonts bring
// it in as monospace) or only DejaVu Sans Mono installed, through a fontconfig file of the
// test's own, the helper measures the font monospaced, says nothing, and sets the job in it.
TEST_F(PrinterPdf, EachMonospacedFontAloneIsMeasuredMonospaced) {
    std::string helper = built_pdf_helper();
    ASSERT_NE(helper, "");
    if (run_command("command -v fc-match").empty() || run_command("command -v pdffonts").empty())
        GTEST_SKIP() << "fc-match or pdffonts missing (fontconfig, poppler-utils)";
    struct Case {
        const char* family;
        const char* file_name;   // how the font's file is named
        const char* postscript;  // how pdffonts names it
        const char* package;
    } cases[] = {
        {"Noto Sans Mono", "NotoSansMono-Regular.ttf", "NotoSansMono-Regular", "fonts-noto-mono"},
        {"DejaVu Sans Mono", "DejaVuSansMono.ttf", "DejaVuSansMono", "fonts-dejavu-core"},
    };
    write_whole("job.prn", "\xC9\xCD\xBB 85\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        std::string file =
            run_command(std::string("fc-match -f '%{file}' ") + quote(std::string(c.family)));
        if (file.find(c.file_name) == std::string::npos) {
            ADD_FAILURE() << c.family << " is not installed (" << c.package
                          << "): not measured";  // the README's packages bring both
            continue;
        }
        FileAdvances advances = measure_font_file(file);
        ASSERT_TRUE(advances.read);
        EXPECT_TRUE(advances.equal) << "the font file itself is not monospaced";
        const std::string fonts = std::string("only-") + c.file_name;
        std::filesystem::create_directories(fonts);
        std::filesystem::create_symlink(file, fonts + "/" + c.file_name);
        write_whole(fonts + ".conf",
                    "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                    "<fontconfig><dir>" +
                        dir + "/" + fonts + "</dir><cachedir>" + dir +
                        "/cache</cachedir></fontconfig>\n");
        int status = -1;
        std::string out = run_command("FONTCONFIG_FILE=" + quote(dir + "/" + fonts + ".conf") +
                                          " " + quote(helper) + " JOB 0 0 <job.prn 2>err",
                                      &status);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, kPdfHelperDrawn);
        EXPECT_EQ(read_whole("err"), "");
        ASSERT_EQ(out, "JOB-19700101-0000.pdf\n");
        std::string listed = run_command("pdffonts JOB-19700101-0000.pdf");
        EXPECT_NE(listed.find(c.postscript), std::string::npos) << listed;
        std::filesystem::remove("JOB-19700101-0000.pdf");
    }
}
