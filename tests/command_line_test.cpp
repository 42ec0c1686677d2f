// The varlo command line: what each set of arguments asks for, and what is said and where it
// goes before the terminal is opened: the help, the version, a wrong command line, and a data
// directory that cannot be entered. Run as nobody when root builds, so file modes count.
#include "menu/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/memory_stream.h"

namespace fs = std::filesystem;

namespace {

using Action = CommandLine::Action;

// argv of main for the arguments, with the program's name in front.
struct Argv {
    // The pointers are taken only after the name is inserted, because insert may move the strings
    // and a short string keeps its characters inside itself. They point into words, so words must
    // not change afterwards. A copied Argv would still point into the original.
    explicit Argv(std::vector<std::string> args) : words(std::move(args)) {
        words.insert(words.begin(), "varlo");
        for (std::string& w : words) pointers.push_back(w.data());
        // argv ends with a null pointer as in main. argc() counts words and not pointers, so
        // {"golf"} gives argc 2 and three pointers.
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words.size()); }
    char* const* argv() const { return pointers.data(); }
    std::vector<std::string> words;
    std::vector<char*> pointers;
};

// What start_command_line did: its status, what it wrote on out and on err.
struct Started {
    int status;
    std::string out, err;
};

// Runs start_command_line with memory streams in place of the terminal. The argument strings live
// in a until the return, and the result holds its own copies of the text.
Started start(std::vector<std::string> args) {
    Argv a(std::move(args));
    MemoryStream out, err;
    int status = start_command_line(a.argc(), a.argv(), out.f, err.f);
    std::string out_text = out.close();
    return {status, out_text, err.close()};
}

}  // namespace

// Arguments are read from left to right and the first one that settles the matter wins:
// {"--version", "--help"} asks for the version, and {"--bogus", "--help"} is refused at --bogus. A
// directory is reported for kRun only, so {"golf", "--help"} expects none. After "--" a dash means
// nothing special: in {"--", "golf", "-x"} the -x is a second directory and so one too many.
TEST(CommandLine, WhatTheArgumentsAskFor) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        // A null pointer and "" are different answers: {} names no directory, while {""} names one
        // that is empty.
        const char* directory;  // nullptr: none named
        const char* wrong;      // nullptr: none refused
    } cases[] = {
        {{}, Action::kRun, nullptr, nullptr},
        {{"golf"}, Action::kRun, "golf", nullptr},
        {{"/tmp/my golf"}, Action::kRun, "/tmp/my golf", nullptr},
        {{""}, Action::kRun, "", nullptr},
        {{"-"}, Action::kRun, "-", nullptr},
        {{"--help"}, Action::kHelp, nullptr, nullptr},
        {{"-h"}, Action::kHelp, nullptr, nullptr},
        {{"--version"}, Action::kVersion, nullptr, nullptr},
        {{"golf", "--help"}, Action::kHelp, nullptr, nullptr},
        {{"--version", "--help"}, Action::kVersion, nullptr, nullptr},
        {{"--help", "--bogus"}, Action::kHelp, nullptr, nullptr},
        // "--" ends the options.
        {{"--"}, Action::kRun, nullptr, nullptr},
        {{"--", "--help"}, Action::kRun, "--help", nullptr},
        {{"--", "-x"}, Action::kRun, "-x", nullptr},
        {{"--", "--"}, Action::kRun, "--", nullptr},
        {{"golf", "--"}, Action::kRun, "golf", nullptr},
        // Options the program does not have, no abbreviations among them.
        {{"--bogus"}, Action::kUnknownOption, nullptr, "--bogus"},
        {{"-x"}, Action::kUnknownOption, nullptr, "-x"},
        {{"--versio"}, Action::kUnknownOption, nullptr, "--versio"},
        {{"--help=all"}, Action::kUnknownOption, nullptr, "--help=all"},
        {{"-hv"}, Action::kUnknownOption, nullptr, "-hv"},
        {{"--bogus", "--help"}, Action::kUnknownOption, nullptr, "--bogus"},
        {{"golf", "-x"}, Action::kUnknownOption, nullptr, "-x"},
        // One directory only.
        {{"golf", "tennis"}, Action::kTooMany, nullptr, "tennis"},
        {{"golf", "--", "tennis"}, Action::kTooMany, nullptr, "tennis"},
        {{"--", "golf", "-x"}, Action::kTooMany, nullptr, "-x"},
    };
    for (const Case& c : cases) {
        std::string shown;
        // The brackets keep an empty argument visible in a failure: {""} is shown as "[]" and {}
        // as nothing.
        for (const std::string& a : c.args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        Argv a(c.args);
        CommandLine line = parse_command_line(a.argc(), a.argv());
        EXPECT_EQ(line.action, c.action);
        // Both sides are compared as text, not as addresses, and null is replaced first because a
        // std::string cannot be built from it.
        EXPECT_EQ(line.directory ? std::string(line.directory) : "(none)",
                  c.directory ? c.directory : "(none)");
        EXPECT_EQ(line.wrong ? std::string(line.wrong) : "(none)", c.wrong ? c.wrong : "(none)");
    }
}

TEST(CommandLine, HelpAndVersionOnStandardOutput) {
    Started help = start({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // rfind from position 0 can match only at the very start, so 0 means that the help begins with
    // this line.
    EXPECT_EQ(help.out.rfind("Usage: varlo [DIRECTORY]\n", 0), 0u) << help.out;
    // Each option must open a line after two spaces and be followed by a space, so the "--help"
    // line cannot pass for the entry of "--".
    for (const char* option : {"--help", "--version", "--"})
        EXPECT_TRUE(std::regex_search(help.out, std::regex(std::string("\n  ") + option + " ")))
            << option;
    EXPECT_EQ(start({"-h"}).out, help.out);

    Started version = start({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err, "");
    // regex_match has to cover the whole output: "varlo 1.2.3\n" passes, but "varlo 1.2\n" or a
    // second line does not.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("varlo [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
}

TEST(CommandLine, WrongCommandLineIsSaidInOneLineWithWhereToLook) {
    struct Case {
        std::vector<std::string> args;
        // The first line only; the hint that follows is the same for every row and is added in the
        // loop. "\x1b" in args is one byte, while "\\x1b" here is the four visible characters that
        // stand for it.
        std::string said;
    } cases[] = {
        {{"--bogus"}, "varlo: unknown option --bogus\n"},
        {{"a", "b"}, "varlo: unexpected argument b\n"},
        // An argument cannot drive the terminal that shows the message.
        {{"-\x1b]2;x\x07"}, "varlo: unknown option -\\x1b]2;x\\x07\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        Started s = start(c.args);
        EXPECT_EQ(s.status, 2);
        EXPECT_EQ(s.out, "");
        EXPECT_EQ(s.err, c.said + "Try 'varlo --help'.\n");
    }
}

class DataDirectory : public ::testing::Test {
  protected:
    // mkdtemp writes the final name over the X's, so the pattern is a writable array. The old
    // current directory is noted before it is changed, since TearDown goes back to it.
    void SetUp() override {
        char pattern[] = "/tmp/varlo-command-line-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        old_ = fs::current_path();
        fs::current_path(root_);
    }
    // The current directory belongs to the whole process, so it is put back before the tree under
    // it is removed. Permissions are restored before remove_all has to walk that tree.
    void TearDown() override {
        fs::current_path(old_);
        std::error_code ignored;  // "locked" is made by one test only
        fs::permissions(root_ / "locked", fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root_);
    }
    fs::path root_, old_;
};

// Relative names resolve under root_, where SetUp has moved the process. The second start runs
// from "book", so staying there shows that no argument means no change, not a return to root_.
TEST_F(DataDirectory, NamedDirectoryBecomesTheCurrentOne) {
    fs::create_directories("book");
    Started s = start({"book"});
    EXPECT_EQ(s.status, kRunProgram);
    EXPECT_EQ(s.out + s.err, "");
    EXPECT_EQ(fs::current_path(), root_ / "book");
    // None named: the current directory stays.
    s = start({});
    EXPECT_EQ(s.status, kRunProgram);
    EXPECT_EQ(fs::current_path(), root_ / "book");
}

// "plain" exists but is a file, which gives a different reason from a missing name. An empty name
// fails too, unlike no name at all. The reasons are the system's own untranslated error texts.
TEST_F(DataDirectory, DirectoryThatCannotBeUsedIsSaidOnStandardError) {
    { std::ofstream("plain") << "not a directory"; }
    struct Case {
        std::string dir;
        std::string said;
    } cases[] = {
        {"missing", "varlo: cannot use the directory 'missing': No such file or directory\n"},
        {"missing/deeper",
         "varlo: cannot use the directory 'missing/deeper': No such file or "
         "directory\n"},
        {"", "varlo: cannot use the directory '': No such file or directory\n"},
        {"plain", "varlo: cannot use the directory 'plain': Not a directory\n"},
        {"gone\x1b[2J",
         "varlo: cannot use the directory 'gone\\x1b[2J': No such file or "
         "directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        Started s = start({c.dir});
        EXPECT_EQ(s.status, 2);
        EXPECT_EQ(s.out, "");
        // The whole of err is compared, so no "Try 'varlo --help'." line may follow here: the
        // arguments were well formed.
        EXPECT_EQ(s.err, c.said);
        // A failed start must leave the process where it was; the relative names of the later rows
        // depend on it as well.
        EXPECT_EQ(fs::current_path(), root_);
    }
}

TEST_F(DataDirectory, DirectoryThatCannotBeSearchedIsSaidOnStandardError) {
    if (geteuid() == 0) GTEST_SKIP() << "root may enter any directory";
    fs::create_directory("locked");
    // The given permissions replace the old ones, leaving mode 0600. Without the execute bit the
    // directory can be listed but not entered, even by its owner.
    fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_write);
    Started s = start({"locked"});
    EXPECT_EQ(s.status, 2);
    EXPECT_EQ(s.out, "");
    EXPECT_EQ(s.err, "varlo: cannot use the directory 'locked': Permission denied\n");
    EXPECT_EQ(fs::current_path(), root_);
}
