// The Debian package of the build: cpack -G DEB run on the build directory (the tests'
// working directory) into a directory of its own makes one .deb, which holds the programs,
// the PDF helper, the gzipped manual pages and the copyright and change log under /usr, says
// what it depends on, whose programs run from where dpkg -x unpacks them, and in which
// lintian finds nothing wrong.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/shell.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const fs::path kDocs = fs::path(__FILE__).parent_path().parent_path() / "docs";

// The package the suite's tests look at, made once for all of them.
struct MadePackage {
    fs::path dir;      // the directory cpack wrote into and the tests unpack in; empty when none
    fs::path deb;      // the one .deb cpack made there
    int debs = 0;      // how many .deb files cpack made there: one
    std::string made;  // what cpack printed, for the failure messages
};
MadePackage made_package;

class Package : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!fs::exists("CPackConfig.cmake")) return;
        char pattern[] = "/tmp/varlo-package-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        made_package.dir = pattern;
        ShellRun made = run_shell("cpack -G DEB --config CPackConfig.cmake -B " +
                                  quote(made_package.dir / "out"));
        made_package.made = made.out;
        if (made.status != 0) return;
        for (const auto& entry : fs::directory_iterator(made_package.dir / "out"))
            if (entry.path().extension() == ".deb") {
                made_package.deb = entry.path();
                made_package.debs++;
            }
    }
    static void TearDownTestSuite() {
        if (!made_package.dir.empty()) fs::remove_all(made_package.dir);
        made_package = MadePackage{};
    }
    void SetUp() override {
        if (!fs::exists("CPackConfig.cmake")) GTEST_SKIP() << "not run in a build directory";
        ASSERT_EQ(made_package.debs, 1) << made_package.made;
    }
};

// The text of a gzipped file, read back by gzip itself.
std::string gunzipped(const fs::path& path) {
    ShellRun r = run_shell("gzip -dc " + quote(path));
    EXPECT_EQ(r.status, 0) << path << ": " << r.out;
    return r.out;
}

}  // namespace

TEST_F(Package, DebianPackageHoldsTheProgramsAndRunsUnpacked) {
    const fs::path deb = made_package.deb;
    EXPECT_EQ(deb.filename().string().rfind("varlo_" VARLO_PACKAGE_VERSION "_", 0), 0u) << deb;

    // Every file of the package with its mode: these and nothing else.
    ShellRun listing = run_shell("dpkg-deb -c " + quote(deb));
    ASSERT_EQ(listing.status, 0) << listing.out;
    std::map<std::string, std::string> files;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string mode, owner, size, date, time, path;
        words >> mode >> owner >> size >> date >> time >> path;
        if (mode[0] != 'd') files[path] = mode;
    }
    std::map<std::string, std::string> expected = {
        {"./usr/bin/varlo", "-rwxr-xr-x"},
        {"./usr/bin/varlo-export", "-rwxr-xr-x"},
        {"./usr/bin/varlo-import", "-rwxr-xr-x"},
        {"./usr/" VARLO_PACKAGE_HELPER, "-rwxr-xr-x"},
        {"./usr/share/man/man1/varlo.1.gz", "-rw-r--r--"},
        {"./usr/share/man/man1/varlo-export.1.gz", "-rw-r--r--"},
        {"./usr/share/man/man1/varlo-import.1.gz", "-rw-r--r--"},
        {"./usr/share/doc/varlo/copyright", "-rw-r--r--"},
        {"./usr/share/doc/varlo/changelog.Debian.gz", "-rw-r--r--"},
        {"./usr/share/doc/varlo/figures.md", "-rw-r--r--"},
        {"./usr/share/lintian/overrides/varlo", "-rw-r--r--"},
        {"./usr/lib/systemd/user/varlo-board@.service", "-rw-r--r--"},
    };
    EXPECT_EQ(files, expected) << listing.out;

    // Its control fields, the libraries' packages among its dependencies.
    std::map<std::string, std::string> fields;
    for (const char* field : {"Package", "Version", "Section", "Maintainer", "Depends"}) {
        ShellRun f = run_shell("dpkg-deb -f " + quote(deb) + " " + field);
        EXPECT_EQ(f.status, 0) << field;
        fields[field] = f.out;
    }
    EXPECT_EQ(fields["Package"], "varlo\n");
    EXPECT_EQ(fields["Version"], VARLO_PACKAGE_VERSION "\n");
    EXPECT_EQ(fields["Section"], "utils\n");
    EXPECT_NE(fields["Maintainer"].find('@'), std::string::npos) << fields["Maintainer"];
    for (const char* dependency : {"libc6 ", "libtinfo6 ", "fonts-dejavu-core"})
        EXPECT_NE(fields["Depends"].find(dependency), std::string::npos)
            << dependency << " in " << fields["Depends"];

    // Unpacked anywhere, the programs run and tell their version; the pages are the manual's.
    const fs::path root = made_package.dir / "root";
    ShellRun unpacked = run_shell("dpkg -x " + quote(deb) + " " + quote(root));
    ASSERT_EQ(unpacked.status, 0) << unpacked.out;
    for (const char* program : {"varlo", "varlo-export", "varlo-import"}) {
        ShellRun version = run_shell(quote(root / "usr/bin" / program) + " --version");
        EXPECT_EQ(version.status, 0) << program;
        EXPECT_EQ(version.out, std::string(program) + " " VARLO_PROJECT_VERSION "\n");
    }
    for (const char* page : {"varlo.1", "varlo-export.1", "varlo-import.1"})
        EXPECT_EQ(gunzipped(root / "usr/share/man/man1" / (std::string(page) + ".gz")),
                  read_file(kDocs / page))
            << page;
    // The board's unit starts the package's own program by its full path.
    const std::string unit = read_file(root / "usr/lib/systemd/user/varlo-board@.service");
    EXPECT_NE(unit.find("\nExecStart=/usr/bin/varlo-export --watch --html --data /%I\n"),
              std::string::npos)
        << unit;
    // The change log's one entry is of this version and signed by the package's maintainer.
    const std::string changelog = gunzipped(root / "usr/share/doc/varlo/changelog.Debian.gz");
    EXPECT_EQ(changelog.rfind("varlo (" VARLO_PACKAGE_VERSION ") ", 0), 0u) << changelog;
    EXPECT_NE(
        changelog.find("\n -- " + fields["Maintainer"].substr(0, fields["Maintainer"].size() - 1) +
                       "  "),
        std::string::npos)
        << changelog;
    // The copyright file is in the machine-readable format, under the repository's licence.
    const std::string copyright = read_file(root / "usr/share/doc/varlo/copyright");
    EXPECT_EQ(
        copyright.rfind(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
        0u);
    EXPECT_NE(copyright.find("\nLicense: Expat\n Permission is hereby granted"), std::string::npos);
}

// lintian, Debian's package checker, reports no error (E:) and no warning (W:) on the package,
// nor, among its informational and pedantic notes, a program built without the hardening
// flags (BIND_NOW, the fortified calls, PIE, relro); its other notes are not asserted.
TEST_F(Package, LintianFindsNoErrorOrWarning) {
    if (run_shell("command -v lintian").status != 0) GTEST_SKIP() << "lintian is not installed";
    ShellRun checked = run_shell("timeout 240 lintian --info --display-info --pedantic " +
                                 quote(made_package.deb));
    std::string wrong;
    std::istringstream lines(checked.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0 ||
            (line.rfind("N:", 0) != 0 && line.find(" hardening-") != std::string::npos))
            wrong += line + "\n";
    EXPECT_EQ(wrong, "") << checked.out;
    // lintian ends with 0 unless it found an error or could not run (124: out of time).
    EXPECT_EQ(checked.status, 0) << checked.out;
}
