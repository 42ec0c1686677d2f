// The file layer: names found regardless of letter case, refused names, whole-file reads, and
// saves that either replace the file whole or leave the old one as it was.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/data_files.h"
#include "tests/support/scripted_terminal.h"

namespace {

std::string resolved(const char* name) {
    char actual[kMaxFileName];
    if (!resolve_name(name, actual, sizeof actual)) return "<refused>";
    return actual;
}

// Makes every write beyond limit bytes fail as on a full disk, for as long as it lives.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t limit) {
        old_handler_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lower = old_;
        lower.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, old_handler_);
    }

  private:
    rlimit old_;
    sighandler_t old_handler_;
};

}  // namespace

class FilesTest : public ConsoleTest {};

TEST_F(FilesTest, NamesAreFoundRegardlessOfCaseExactNameFirst) {
    write_whole("JOHN.SEQ", "a");
    write_whole("Places.Rnd", "b");
    EXPECT_EQ(resolved("john.seq"), "JOHN.SEQ");
    EXPECT_EQ(resolved("places.rnd"), "Places.Rnd");
    EXPECT_EQ(resolved("MARY.seq"), "MARY.seq");  // missing: the name itself

    write_whole("john.seq", "c");
    EXPECT_EQ(resolved("john.seq"), "john.seq");
    EXPECT_EQ(resolved("JOHN.SEQ"), "JOHN.SEQ");
    // Two case variants and neither exact: always the same one, the smallest in byte order.
    EXPECT_EQ(resolved("John.Seq"), "JOHN.SEQ");
}

TEST_F(FilesTest, NamesOutsideTheCurrentDirectoryAreRefused) {
    const std::string too_long(kMaxFileName, 'a');
    for (const char* name : {"", ".", "..", "a/b", "/etc/passwd", "../x.seq", too_long.c_str()}) {
        EXPECT_EQ(resolved(name), "<refused>") << name;
        int error = 0;
        EXPECT_EQ(file_open(name, O_RDONLY, &error), -1) << name;
        EXPECT_EQ(error, EINVAL) << name;
        EXPECT_FALSE(file_save(name, "x", 1).ok()) << name;
    }
    EXPECT_EQ(directory_names("."), std::set<std::string>{});
}

TEST_F(FilesTest, ReadFillsAsFarAsTheFileGoes) {
    char buffer[8] = {'-', '-', '-', '-', '-', '-', '-', '-'};
    EXPECT_EQ(file_read("none.seq", buffer, sizeof buffer).state, FileState::kMissing);
    EXPECT_EQ(std::string(buffer, 8), "--------");

    write_whole("SHORT.SEQ", "abc");
    FileRead read = file_read("short.seq", buffer, sizeof buffer);
    EXPECT_EQ(read.state, FileState::kRead);
    EXPECT_EQ(read.bytes, 3);
    EXPECT_FALSE(read.longer);
    EXPECT_EQ(std::string(buffer, 8), "abc-----");

    write_whole("LONG.SEQ", std::string(9, 'x'));
    read = file_read("long.seq", buffer, sizeof buffer);
    EXPECT_EQ(read.bytes, 8);
    EXPECT_TRUE(read.longer);

    // A directory under a data file's name is not a file to read, and not missing either.
    mkdir("dir.seq", 0755);
    int error = 0;
    EXPECT_EQ(file_open("dir.seq", O_RDONLY, &error), -1);
    EXPECT_EQ(error, EISDIR);
    read = file_read("dir.seq", buffer, sizeof buffer);
    EXPECT_EQ(read.state, FileState::kUnusable);
    EXPECT_EQ(read.error, EISDIR);
}

TEST_F(FilesTest, SaveReplacesTheFileUnderItsOwnNameAndLeavesNoTemporary) {
    ASSERT_TRUE(file_save("new.seq", "12345", 5).ok());
    EXPECT_EQ(read_whole("new.seq"), "12345");

    write_whole("PL_NAMES.SEQ", "old contents, longer than the new");
    chmod("PL_NAMES.SEQ", 0600);
    ASSERT_TRUE(file_save("pl_names.seq", "new", 3).ok());
    EXPECT_EQ(read_whole("PL_NAMES.SEQ"), "new");
    EXPECT_EQ(directory_names("."), (std::set<std::string>{"PL_NAMES.SEQ", "new.seq"}));
    struct stat st;
    ASSERT_EQ(stat("PL_NAMES.SEQ", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FilesTest, SaveThatCannotBeWrittenKeepsTheOldFile) {
    const std::string old = "the old book";
    write_whole("JOHN.SEQ", old);
    const std::string big(5000, 'x');
    {
        FileSizeLimit full_disk(100);
        EXPECT_FALSE(file_save("john.seq", big.data(), big.size()).ok());
    }
    EXPECT_EQ(read_whole("JOHN.SEQ"), old);
    EXPECT_EQ(directory_names("."), std::set<std::string>{"JOHN.SEQ"});
}

TEST_F(FilesTest, SaveOverADirectoryFailsAndLeavesNoTemporary) {
    mkdir("MARY.SEQ", 0755);
    write_whole("MARY.SEQ/inside", "kept");
    EXPECT_FALSE(file_save("mary.seq", "data", 4).ok());
    EXPECT_EQ(read_whole("MARY.SEQ/inside"), "kept");
    EXPECT_EQ(directory_names("."), std::set<std::string>{"MARY.SEQ"});
}

TEST_F(FilesTest, SaveInAReadOnlyDirectoryFails) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write into a read-only directory";
    write_whole("co_names.seq", "old");
    chmod(".", 0555);
    bool saved = file_save("co_names.seq", "new", 3).ok();
    chmod(".", 0755);
    EXPECT_FALSE(saved);
    EXPECT_EQ(read_whole("co_names.seq"), "old");
    EXPECT_EQ(directory_names("."), std::set<std::string>{"co_names.seq"});
}

TEST_F(FilesTest, SaveOverAFileThatMayNotBeWrittenFails) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    write_whole("JOHN.seq", "old");
    chmod("JOHN.seq", 0444);
    EXPECT_FALSE(file_save("john.seq", "new", 3).ok());
    EXPECT_EQ(read_whole("JOHN.seq"), "old");
    EXPECT_EQ(directory_names("."), std::set<std::string>{"JOHN.seq"});
}

// The temporaries of a save whose process was killed are removed at start-up; those of a
// running process and every other file stay.
TEST_F(FilesTest, StaleTemporariesOfDeadProcessesAreRemoved) {
    pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    const std::string dead = ".JOHN.seq." + std::to_string(child) + ".3.tmp";
    const std::string dead_pdf = ".skins-20261222-1530.pdf." + std::to_string(child) + ".0.tmp";
    const std::string alive = ".JOHN.seq." + std::to_string(getpid()) + ".0.tmp";
    for (const std::string& name : {dead, dead_pdf, alive, std::string(".notes.tmp"),
                                    std::string("JOHN.seq"), std::string(".x.1.2.txt")})
        write_whole(name, "x");
    remove_stale_temporaries();
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_FALSE(std::filesystem::exists(dead_pdf));
    for (const char* kept : {".notes.tmp", "JOHN.seq", ".x.1.2.txt"})
        EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
    EXPECT_TRUE(std::filesystem::exists(alive));
}
