// The Debian package of the build: cpack -G DEB run on the build directory (the tests'
// working directory) into a directory of its own makes one .deb, which holds the programs,
// the PDF helper and the manual pages under /usr, says what it depends on, and whose
// programs run from where dpkg -x unpacks them.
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

class Package : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists("CPackConfig.cmake")) GTEST_SKIP() << "not run in a build directory";
        char pattern[] = "/tmp/varlo-package-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    fs::path dir_;
};

}  // namespace

TEST_F(Package, DebianPackageHoldsTheProgramsAndRunsUnpacked) {
    ShellRun made = run_shell("cpack -G DEB --config CPackConfig.cmake -B " + quote(dir_ / "out"));
    ASSERT_EQ(made.status, 0) << made.out;
    fs::path deb;
    for (const auto& entry : fs::directory_iterator(dir_ / "out"))
        if (entry.path().extension() == ".deb") {
            EXPECT_TRUE(deb.empty()) << "a second package " << entry.path();
            deb = entry.path();
        }
    ASSERT_FALSE(deb.empty()) << made.out;
    EXPECT_EQ(deb.filename().string().rfind("varlo_" VARLO_PROJECT_VERSION "_", 0), 0u) << deb;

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
        {"./usr/share/man/man6/varlo.6", "-rw-r--r--"},
        {"./usr/share/man/man1/varlo-export.1", "-rw-r--r--"},
        {"./usr/share/man/man1/varlo-import.1", "-rw-r--r--"},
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
    EXPECT_EQ(fields["Version"], VARLO_PROJECT_VERSION "\n");
    EXPECT_EQ(fields["Section"], "games\n");
    EXPECT_NE(fields["Maintainer"].find('@'), std::string::npos) << fields["Maintainer"];
    for (const char* dependency : {"libc6 ", "libtinfo6 ", "fonts-dejavu-core"})
        EXPECT_NE(fields["Depends"].find(dependency), std::string::npos)
            << dependency << " in " << fields["Depends"];

    // Unpacked anywhere, the programs run and tell their version; the pages are the manual's.
    const fs::path root = dir_ / "root";
    ShellRun unpacked = run_shell("dpkg -x " + quote(deb) + " " + quote(root));
    ASSERT_EQ(unpacked.status, 0) << unpacked.out;
    for (const char* program : {"varlo", "varlo-export", "varlo-import"}) {
        ShellRun version = run_shell(quote(root / "usr/bin" / program) + " --version");
        EXPECT_EQ(version.status, 0) << program;
        EXPECT_EQ(version.out, std::string(program) + " " VARLO_PROJECT_VERSION "\n");
    }
    EXPECT_EQ(read_file(root / "usr/share/man/man6/varlo.6"), read_file(kDocs / "varlo.6"));
    for (const char* page : {"varlo-export.1", "varlo-import.1"})
        EXPECT_EQ(read_file(root / "usr/share/man/man1" / page), read_file(kDocs / page)) << page;
}
