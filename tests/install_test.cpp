// The installed program: cmake --install of the build into a staging directory puts both
// commands, the PDF helper, the gzipped manual pages and the copyright in place, and the pages
// render without a warning; the board's unit names the program where the install put it.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "helper/pdf_helper.h"
#include "tests/support/shell.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDocs = fs::path(__FILE__).parent_path().parent_path() / "docs";

}  // namespace

TEST(Install, ManualPagesRenderWithoutWarnings) {
    if (run_shell("command -v groff").status != 0) GTEST_SKIP() << "groff is not installed";
    for (const char* page : {"varlo.1", "varlo-export.1", "varlo-import.1"}) {
        ShellRun r = run_shell("groff -ww -man -z " + (kDocs / page).string());
        EXPECT_EQ(r.status, 0) << page;
        EXPECT_EQ(r.out, "") << page;
    }
    // The page names the files the program keeps and writes.
    ShellRun text = run_shell("groff -man -Tascii -P-cbou " + (kDocs / "varlo.1").string());
    for (const char* file :
         {"pl_names.seq", "NAME.seq", "co_names.seq", "places.rnd", "printer.prn",
          "NAME-history-YYYYMMDD-HHMM.pdf", "skins-YYYYMMDD-HHMM.pdf", "varlo-export(1)"})
        EXPECT_NE(text.out.find(file), std::string::npos) << file;
}

// Run from the build directory (the tests' working directory) once the commands are built.
TEST(Install, StagedInstallHoldsCommandsAndPages) {
    if (!fs::exists("cmake_install.cmake")) GTEST_SKIP() << "not run in a build directory";
    if (!fs::exists("varlo") || !fs::exists("varlo-export") || !fs::exists("varlo-import") ||
        !fs::exists("varlo-pdf"))
        GTEST_SKIP() << "not built yet";
    char pattern[] = "/tmp/varlo-install-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path stage = pattern;
    ShellRun r = run_shell("DESTDIR=" + stage.string() + " cmake --install . --prefix /opt/varlo");
    EXPECT_EQ(r.status, 0) << r.out;
    fs::path root = stage / "opt/varlo";
    for (const char* command :
         {"bin/varlo", "bin/varlo-export", "bin/varlo-import", "libexec/varlo/varlo-pdf"}) {
        EXPECT_TRUE(fs::is_regular_file(root / command)) << command;
        EXPECT_EQ(access((root / command).c_str(), X_OK), 0) << command;
    }
    for (const char* file : {"share/man/man1/varlo.1.gz", "share/man/man1/varlo-export.1.gz",
                             "share/man/man1/varlo-import.1.gz", "share/doc/varlo/copyright",
                             "share/doc/varlo/figures.md"})
        EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
    ShellRun help = run_shell((root / "bin/varlo-export").string() + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("varlo-export"), std::string::npos);
    // The installed varlo finds its PDF helper in its own tree, and the helper draws a job.
    char helper[PATH_MAX];
    ASSERT_TRUE(find_pdf_helper((root / "bin/varlo").c_str(), helper, sizeof helper));
    EXPECT_EQ(fs::path(helper), root / "bin/../libexec/varlo/varlo-pdf");
    fs::path folder = stage / "folder";
    fs::create_directory(folder);
    int status = -1;
    std::string answer = run_command("cd " + quote(folder.string()) + " && printf 'x\\n' | " +
                                         quote(helper) + " skins 0 0 2>/dev/null",
                                     &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(answer, "skins-19700101-0000.pdf\n");
    EXPECT_TRUE(fs::is_regular_file(folder / "skins-19700101-0000.pdf"));
    fs::remove_all(stage);
}

// The board's unit starts varlo-export by its full path under the prefix given to the install
// itself (not the one the build was configured with), staged or not.
TEST(Install, TheBoardsUnitStartsTheProgramTheInstallPutInPlace) {
    if (!fs::exists("cmake_install.cmake")) GTEST_SKIP() << "not run in a build directory";
    if (!fs::exists("varlo-export")) GTEST_SKIP() << "not built yet";
    char pattern[] = "/tmp/varlo-install-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path top = pattern;
    struct Case {
        std::string destdir, prefix;  // how the install is run
    };
    const Case cases[] = {{"", (top / ".local").string()}, {(top / "stage").string(), "/opt/varlo"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        ShellRun r = run_shell((c.destdir.empty() ? "" : "DESTDIR=" + quote(c.destdir) + " ") +
                               "cmake --install . --prefix " + quote(c.prefix));
        ASSERT_EQ(r.status, 0) << r.out;
        const fs::path root = fs::path(c.destdir + c.prefix);
        std::ifstream file(root / "lib/systemd/user/varlo-board@.service");
        std::string unit((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::string program = c.prefix + "/bin/varlo-export";
        EXPECT_NE(unit.find("\nExecStart=" + program + " --watch --html --data /%I\n"),
                  std::string::npos)
            << unit;
        EXPECT_EQ(access((root / "bin/varlo-export").c_str(), X_OK), 0);
        if (c.destdir.empty() && has_tool("systemd-analyze")) {
            // The unit as systemd reads it, its program found where it names it (the manual
            // page, not installed where man looks, is all it misses).
            ShellRun verify = run_shell("cd " + quote((root / "lib/systemd/user").string()) +
                                        " && XDG_RUNTIME_DIR=" + quote(top.string()) +
                                        " systemd-analyze verify --user ./varlo-board@.service 2>&1");
            EXPECT_EQ(verify.out.find("Unknown"), std::string::npos) << verify.out;
            EXPECT_EQ(verify.out.find("is not executable"), std::string::npos) << verify.out;
        }
    }
    fs::remove_all(top);
}
