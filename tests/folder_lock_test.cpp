// The folder's locks between processes: one holder at a time, a read-only second copy that
// writes nothing, a holder killed with SIGKILL leaves no lock, and a whole-folder reader
// never sees half of a save of two files.
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files.h"
#include "tests/support/data_files.h"
#include "tests/support/scripted_terminal.h"

namespace {

// Another copy of the program: a child process that claims the folder, tells the parent
// what it got through a pipe, and then runs body.
template <typename Body>
pid_t start_copy(Body body, FolderAccess* got) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        char access = static_cast<char>(claim_folder());
        if (write(ready[1], &access, 1) != 1) _exit(3);
        body();
        _exit(0);
    }
    close(ready[1]);
    char access = -1;
    if (read(ready[0], &access, 1) != 1) access = -1;
    close(ready[0]);
    *got = static_cast<FolderAccess>(access);
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

class FolderLockTest : public ConsoleTest {
  protected:
    void TearDown() override {
        release_folder();
        ConsoleTest::TearDown();
    }
};

}  // namespace

TEST_F(FolderLockTest, OneHolderAtATimeAndAKilledOneLeavesNoLock) {
    FolderAccess first;
    pid_t holder = start_copy([] { pause(); }, &first);
    ASSERT_GT(holder, 0);
    EXPECT_EQ(first, FolderAccess::kHolder);

    // A second copy may read but not write: every save and every open for writing refused.
    write_whole("pl_names.seq", "old names");
    EXPECT_EQ(claim_folder(), FolderAccess::kReadOnly);
    EXPECT_FALSE(folder_writable());
    FileResult saved = file_save("pl_names.seq", "new", 3);
    EXPECT_EQ(saved.error, kFolderHeld);
    EXPECT_STREQ(saved.file, "pl_names.seq");
    int error = 0;
    EXPECT_EQ(file_open("pl_names.seq", O_RDWR, &error), -1);
    EXPECT_EQ(error, kFolderHeld);
    char buffer[16] = {};
    EXPECT_EQ(file_read("pl_names.seq", buffer, sizeof buffer).state, FileState::kRead);
    EXPECT_EQ(read_whole("pl_names.seq"), "old names");

    kill(holder, SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(wait_for(holder)));
    EXPECT_EQ(claim_folder(), FolderAccess::kHolder);
    EXPECT_TRUE(file_save("pl_names.seq", "new", 3).ok());
    EXPECT_EQ(read_whole("pl_names.seq"), "new");
}

TEST_F(FolderLockTest, LockFileThatIsNoPlainFileMakesEveryCopyReadOnly) {
    // A link planted under the lock file's name is never followed or written through.
    ASSERT_EQ(mkdir("book", 0755), 0);
    write_whole("outside.lock", "outside");
    ASSERT_EQ(symlink("../outside.lock", "book/.varlo.lock"), 0);
    ASSERT_EQ(chdir("book"), 0);
    EXPECT_EQ(claim_folder(), FolderAccess::kReadOnly);
    EXPECT_EQ(read_whole("../outside.lock"), "outside");
    unlink(kLockFileName);

    ASSERT_EQ(mkfifo(kLockFileName, 0666), 0);
    EXPECT_EQ(claim_folder(), FolderAccess::kReadOnly);
}

TEST_F(FolderLockTest, LockFileIsMadeForEveryoneWhoSharesTheFolder) {
    mode_t old = umask(077);
    EXPECT_EQ(claim_folder(), FolderAccess::kHolder);
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(kLockFileName, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
}

TEST_F(FolderLockTest, ReaderNeverSeesHalfOfASave) {
    // The holder saves two files as one change, again and again; each pair holds one number.
    constexpr int kSaves = 300;
    auto pair_of = [](int i) { return std::to_string(i); };
    ASSERT_TRUE(file_save("a.seq", "0", 1).ok());
    ASSERT_TRUE(file_save("b.seq", "0", 1).ok());
    FolderAccess got;
    pid_t holder = start_copy(
        [&] {
            for (int i = 1; i <= kSaves; ++i) {
                FolderWrite change;
                std::string v = pair_of(i);
                if (!file_save("a.seq", v.data(), v.size()).ok()) _exit(1);
                if (!file_save("b.seq", v.data(), v.size()).ok()) _exit(2);
            }
        },
        &got);
    ASSERT_EQ(got, FolderAccess::kHolder);
    int reads = 0, torn = 0;
    for (;;) {
        std::string a, b;
        {
            FolderRead whole;
            a = read_whole("a.seq");
            b = read_whole("b.seq");
        }
        ++reads;
        torn += a != b;
        if (a == pair_of(kSaves) && b == a) break;
    }
    int status = wait_for(holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}
