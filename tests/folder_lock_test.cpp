// The folder's locks between processes: one holder at a time, a read-only second copy that
// writes nothing, a holder killed with SIGKILL leaves no lock, and a whole-folder reader
// never sees half of a save of two files. A read-only copy that takes the folder over once
// its holder has left replaces no file that changed after it read it.
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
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

namespace {

// Another copy, as the lock sees it: an open file description of this process that holds
// byte 0 of the lock file, the holder's byte.
class OtherCopy {
  public:
    bool hold() {
        fd_ = open(kLockFileName, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0;
        lock.l_len = 1;
        return fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &lock) == 0;
    }
    void leave() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    ~OtherCopy() { leave(); }

  private:
    int fd_ = -1;
};

// Sets the file's modification time to t.
void set_mtime(const char* name, timespec t) {
    timespec times[2] = {{0, UTIME_OMIT}, t};
    ASSERT_EQ(utimensat(AT_FDCWD, name, times, 0), 0);
}

timespec mtime_of(const char* name) {
    struct stat st = {};
    stat(name, &st);
    return st.st_mtim;
}

}  // namespace

TEST_F(FolderLockTest, TakingOverReplacesNoFileChangedSinceItWasRead) {
    struct Case {
        const char* what;
        bool missing_when_read;
        std::function<void()> other_copy;  // what the other copy did before it left
        bool unchanged;
    };
    const Case cases[] = {
        {"nothing", false, [] {}, true},
        {"the same bytes written again, its time put back", false,
         [] {
             timespec t = mtime_of("JOHN.seq");
             write_whole("JOHN.seq", "old game");
             set_mtime("JOHN.seq", t);
         },
         true},
        {"other bytes of the same size, its time put back", false,
         [] {
             timespec t = mtime_of("JOHN.seq");
             write_whole("JOHN.seq", "new game");
             set_mtime("JOHN.seq", t);
         },
         false},
        {"only its time", false,
         [] {
             timespec t = mtime_of("JOHN.seq");
             t.tv_sec -= 60;
             set_mtime("JOHN.seq", t);
         },
         false},
        {"a longer file", false, [] { write_whole("JOHN.seq", "old game, and one more"); }, false},
        {"removed it", false, [] { unlink("JOHN.seq"); }, false},
        {"made it, when it was missing", true, [] { write_whole("JOHN.seq", "new game"); }, false},
        {"made it under another case", true, [] { write_whole("john.seq", "new game"); }, false},
        {"nothing, when it was missing", true, [] {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink("JOHN.seq");
        unlink("john.seq");
        forget_read_files();
        if (!c.missing_when_read) write_whole("JOHN.seq", "old game");
        OtherCopy other;
        ASSERT_TRUE(other.hold());
        ASSERT_EQ(claim_folder(), FolderAccess::kReadOnly);
        char buffer[32] = {};
        file_read("JOHN.seq", buffer, sizeof buffer);
        c.other_copy();
        const std::string on_disk = read_whole("JOHN.seq") + read_whole("john.seq");
        other.leave();

        ASSERT_TRUE(take_folder_over());
        EXPECT_TRUE(folder_writable());
        EXPECT_EQ(file_unchanged_since_read("JOHN.seq"), c.unchanged);
        FileResult saved = file_save("JOHN.seq", "mine", 4);
        int error = -99;
        int fd = file_open("JOHN.seq", O_RDWR, &error);
        if (fd >= 0) close(fd);
        if (c.unchanged) {
            EXPECT_TRUE(saved.ok()) << saved.error;
            EXPECT_GE(fd, 0);
            EXPECT_EQ(read_whole("JOHN.seq"), "mine");
        } else {
            // Neither a whole-file save nor an open for writing (a record written in place).
            EXPECT_EQ(saved.error, kChangedSinceRead);
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(error, kChangedSinceRead);
            EXPECT_EQ(read_whole("JOHN.seq") + read_whole("john.seq"), on_disk);
            // Read again, now that this copy holds the folder, the file is its to save.
            file_read("JOHN.seq", buffer, sizeof buffer);
            EXPECT_TRUE(file_unchanged_since_read("JOHN.seq"));
            EXPECT_TRUE(file_save("JOHN.seq", "mine", 4).ok());
        }
        release_folder();
    }
}

TEST_F(FolderLockTest, FilesReadWhileHoldingTheFolderNeedNoCheck) {
    // Nothing else writes while this copy holds the folder; its own saves change nothing
    // for its next ones.
    write_whole("JOHN.seq", "old game");
    ASSERT_EQ(claim_folder(), FolderAccess::kHolder);
    char buffer[32] = {};
    file_read("JOHN.seq", buffer, sizeof buffer);
    EXPECT_TRUE(file_save("JOHN.seq", "one", 3).ok());
    EXPECT_TRUE(file_save("JOHN.seq", "two", 3).ok());
    EXPECT_TRUE(file_unchanged_since_read("JOHN.seq"));
    EXPECT_EQ(read_whole("JOHN.seq"), "two");

    // A holder that has not left: no take-over, and every save still refused.
    release_folder();
    OtherCopy other;
    ASSERT_TRUE(other.hold());
    ASSERT_EQ(claim_folder(), FolderAccess::kReadOnly);
    EXPECT_FALSE(take_folder_over());
    EXPECT_EQ(file_save("JOHN.seq", "three", 5).error, kFolderHeld);
}
