// The folder's locks between processes: one holder at a time, named to a read-only second
// copy; a holder killed with SIGKILL leaves no lock; a whole-folder reader never sees half
// of a save of two files; a save that a reader keeps waiting gives up and writes nothing;
// every way the lock file can be unusable gives its own words and no write; the files the
// program makes follow the folder's permissions; and a read-only copy that takes the folder
// over once its holder has left replaces no file that changed after it read it.
#include "storage/folder_lock.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "storage/bounded_wait.h"
#include "storage/files.h"
#include "tests/support/data_files.h"
#include "tests/support/other_copy.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/shell.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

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

void end(pid_t pid) {
    kill(pid, SIGKILL);
    wait_for(pid);
}

// What a second copy says about a holder of this process's user and host, from its start.
std::string holder_words(time_t since) {
    char host[64] = "";
    gethostname(host, sizeof host);
    host[sizeof host - 1] = '\0';
    if (char* dot = strchr(host, '.')) *dot = '\0';
    struct tm local;
    localtime_r(&since, &local);
    char text[160];
    snprintf(text, sizeof text, "%s on %s holds this folder (since %02d:%02d)",
             getpwuid(geteuid())->pw_name, host, local.tm_hour, local.tm_min);
    return text;
}

// Runs fn in a child process as the unprivileged user nobody (uid and gid 65534, no other
// groups) and returns what it returned; "no user change" when the switch failed.
std::string as_nobody(const std::function<std::string()>& fn) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        std::string said = setgroups(0, nullptr) == 0 && setresgid(65534, 65534, 65534) == 0 &&
                                   setresuid(65534, 65534, 65534) == 0
                               ? fn()
                               : "no user change";
        if (write(out[1], said.data(), said.size()) < 0) _exit(1);
        _exit(0);
    }
    close(out[1]);
    std::string said;
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) said.append(buf, static_cast<size_t>(n));
    close(out[0]);
    wait_for(pid);
    return said;
}

mode_t mode_of(const char* name) {
    struct stat st;
    return lstat(name, &st) == 0 ? st.st_mode & 07777 : 0;
}

class FolderLockTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // No screen asks while a lock is waited for, unless a test installs it.
        waiter = Waiter{};
        wait_limits.lock_ms = 100;
        wait_limits.step_ms = 10;
    }
    void TearDown() override {
        release_folder();
        if (mounted_) umount2((dir + "/ro").c_str(), MNT_DETACH);
        ConsoleTest::TearDown();
    }
    bool mounted_ = false;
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
    EXPECT_FALSE(take_folder_over());

    kill(holder, SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(wait_for(holder)));
    // The read-only copy takes the folder once its holder has gone, and may write.
    EXPECT_TRUE(take_folder_over());
    EXPECT_STREQ(folder_refusal(), "");
    EXPECT_TRUE(file_save("pl_names.seq", "new", 3).ok());
    EXPECT_EQ(read_whole("pl_names.seq"), "new");
}

// The holder writes who it is into the lock file; a second copy shows it. A lock held by a
// process that wrote no such line, or whose line names a process of this host that is gone,
// is another program's.
TEST_F(FolderLockTest, SecondCopyNamesTheHolderOrAnotherProgram) {
    time_t before = time(nullptr);
    FolderAccess first;
    pid_t holder = start_copy([] { pause(); }, &first);
    time_t after = time(nullptr);
    ASSERT_EQ(first, FolderAccess::kHolder);
    const std::string line = read_whole(kLockFileName);
    const std::string pid = std::to_string(holder);
    EXPECT_NE(line.find(std::string(" ") + pid + " "), std::string::npos) << line;
    EXPECT_EQ(line.back(), '\n');
    ASSERT_EQ(claim_folder(), FolderAccess::kReadOnly);
    std::string said = folder_refusal();
    EXPECT_TRUE(said == holder_words(before) || said == holder_words(after)) << said;
    end(holder);
    release_folder();

    pid_t gone = fork();
    if (gone == 0) _exit(0);
    wait_for(gone);
    char host[64] = "";
    gethostname(host, sizeof host);
    const std::string lines[] = {
        "",                                 // no line at all
        "alice pc7 12 ",                    // no end of line
        "alice pc7 twelve 1700000000\n",    // no process number
        "al\x1b[2Jce pc7 12 1700000000\n",  // a control byte
        std::string("alice ") + host + " " + std::to_string(gone) + " 1700000000\n",  // gone
    };
    for (const std::string& text : lines) {
        SCOPED_TRACE(text);
        unlink(kLockFileName);
        write_whole(kLockFileName, text);
        pid_t other = hold_lock_byte(kLockFileName, 0, F_WRLCK);
        ASSERT_GT(other, 0);
        EXPECT_EQ(claim_folder(), FolderAccess::kReadOnly);
        EXPECT_STREQ(folder_refusal(), "another program holds .varlo.lock");
        end(other);
    }
    // A holder on another host is believed: its process cannot be looked up from here.
    unlink(kLockFileName);
    write_whole(kLockFileName, "alice elsewhere.example.org 1 1700000000\n");
    pid_t other = hold_lock_byte(kLockFileName, 0, F_RDLCK);
    ASSERT_GT(other, 0);
    EXPECT_EQ(claim_folder(), FolderAccess::kReadOnly);
    EXPECT_EQ(
        std::string(folder_refusal()).rfind("alice on elsewhere holds this folder (since ", 0), 0u)
        << folder_refusal();
    end(other);
    // The holder that leaves takes its line with it.
    ASSERT_EQ(claim_folder(), FolderAccess::kHolder);
    release_folder();
    EXPECT_EQ(read_whole(kLockFileName), "");
}

// Anyone who may open the lock file can hold its byte 1 for as long as they like: a save
// waits for it only up to the limit, or until Esc, and then writes nothing; the course card's
// record and directory are not written either. Once the reader has gone, saves go through.
TEST_F(FolderLockTest, SaveThatAReaderKeepsWaitingGivesUpAndWritesNothing) {
    ASSERT_EQ(claim_folder(), FolderAccess::kHolder);
    write_whole("pl_names.seq", "old names");
    char names[16];
    ASSERT_EQ(file_read("pl_names.seq", names, sizeof names).state, FileState::kRead);
    const std::string holder_line = read_whole(kLockFileName);
    pid_t reader = hold_lock_byte(kLockFileName, 1, F_RDLCK);
    ASSERT_GT(reader, 0);

    FileResult saved = file_save("pl_names.seq", "new", 3);
    EXPECT_EQ(saved.error, kLockTimedOut);
    EXPECT_FALSE(saved.opened);
    EXPECT_EQ(file_save("fresh.seq", "new", 3).error, kLockTimedOut);
    EXPECT_EQ(directory_files("."),
              (std::map<std::string, std::string>{{"pl_names.seq", "old names"},
                                                  {kLockFileName, holder_line}}))
        << "a file was written";
    EXPECT_EQ(std::string(file_problem(kLockTimedOut)), "a reader held the folder too long");

    // With the screen asking: row 25 says what is awaited, and Esc gives up at once.
    install_screen_waiter();
    wait_limits.show_after_ms = 0;
    wait_limits.lock_ms = 60000;
    term.keys({'a', kEsc});
    saved = file_save("pl_names.seq", "new", 3);
    EXPECT_EQ(saved.error, kLockGaveUp);
    ASSERT_FALSE(term.snapshots.empty());
    EXPECT_NE(snapshot_row(term.snapshots.back(), 25)
                  .find(" Waiting for a reader of the folder - Esc gives up "),
              std::string::npos);
    EXPECT_EQ(read_whole("pl_names.seq"), "old names");

    end(reader);
    waiter = Waiter{};
    EXPECT_TRUE(file_save("pl_names.seq", "new", 3).ok());
    EXPECT_EQ(read_whole("pl_names.seq"), "new");
}

TEST_F(FolderLockTest, ReaderNeverSeesHalfOfASave) {
    // The holder saves two files as one change, again and again; each pair holds one number.
    constexpr int kSaves = 300;
    wait_limits = WaitLimits{};
    auto pair_of = [](int i) { return std::to_string(i); };
    ASSERT_TRUE(file_save("a.seq", "0", 1).ok());
    ASSERT_TRUE(file_save("b.seq", "0", 1).ok());
    FolderAccess got;
    pid_t holder = start_copy(
        [&] {
            for (int i = 1; i <= kSaves; ++i) {
                FolderWrite change;
                if (!change.ok()) _exit(4);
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
            EXPECT_TRUE(whole.ok());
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

// No save replaces a file changed since it was read: not by a copy that read it read-only
// and took the folder over, and not by the holder either (a second copy that took the folder
// after its lock file was removed, a hand, a sync tool).
TEST_F(FolderLockTest, NoSaveReplacesAFileChangedSinceItWasRead) {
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
        // A touch, or a backup or sync tool that copies the same bytes over it: no change.
        {"only its time", false,
         [] {
             timespec t = mtime_of("JOHN.seq");
             t.tv_sec -= 60;
             set_mtime("JOHN.seq", t);
         },
         true},
        {"the same bytes copied over it, with a new time", false,
         [] {
             timespec t = mtime_of("JOHN.seq");
             write_whole("copy", "old game");
             t.tv_sec += 60;
             set_mtime("copy", t);
             rename("copy", "JOHN.seq");
         },
         true},
        {"a longer file", false, [] { write_whole("JOHN.seq", "old game, and one more"); }, false},
        // Nothing there is nothing to lose: the save makes it anew.
        {"removed it", false, [] { unlink("JOHN.seq"); }, true},
        {"made it, when it was missing", true, [] { write_whole("JOHN.seq", "new game"); }, false},
        {"made it under another case", true, [] { write_whole("john.seq", "new game"); }, false},
        {"nothing, when it was missing", true, [] {}, true},
    };
    for (bool took_over : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (took_over ? ", then taken over" : ", while held"));
            unlink("JOHN.seq");
            unlink("john.seq");
            forget_read_files();
            if (!c.missing_when_read) write_whole("JOHN.seq", "old game");
            char buffer[32] = {};
            if (took_over) {
                OtherCopy other;
                ASSERT_TRUE(other.hold());
                ASSERT_EQ(claim_folder(), FolderAccess::kReadOnly);
                file_read("JOHN.seq", buffer, sizeof buffer);
                c.other_copy();
                other.leave();
                ASSERT_TRUE(take_folder_over());
            } else {
                ASSERT_EQ(claim_folder(), FolderAccess::kHolder);
                file_read("JOHN.seq", buffer, sizeof buffer);
                c.other_copy();
            }
            const std::string on_disk = read_whole("JOHN.seq") + read_whole("john.seq");
            EXPECT_TRUE(folder_writable());
            EXPECT_EQ(file_unchanged_since_read("JOHN.seq"), c.unchanged);
            FileResult saved = file_save("JOHN.seq", "mine", 4);
            if (c.unchanged) {
                EXPECT_TRUE(saved.ok()) << saved.error;
                EXPECT_EQ(read_whole("JOHN.seq"), "mine");
            } else {
                EXPECT_EQ(saved.error, kChangedSinceRead);
                EXPECT_FALSE(saved.opened);
                EXPECT_EQ(read_whole("JOHN.seq") + read_whole("john.seq"), on_disk);
                // Read again, now that this copy holds the folder, the file is its to save.
                file_read("JOHN.seq", buffer, sizeof buffer);
                EXPECT_TRUE(file_unchanged_since_read("JOHN.seq"));
                EXPECT_TRUE(file_save("JOHN.seq", "mine", 4).ok());
            }
            // A save of its own leaves the file this copy's to save again.
            EXPECT_TRUE(file_save("JOHN.seq", "again", 5).ok());
            release_folder();
        }
}

TEST_F(FolderLockTest, AHoldersOwnSavesNeedNoReadingAgain) {
    // Its own saves change nothing for its next ones; a file it never read is not replaced.
    write_whole("JOHN.seq", "old game");
    write_whole("MARY.seq", "never read");
    ASSERT_EQ(claim_folder(), FolderAccess::kHolder);
    EXPECT_EQ(file_save("MARY.seq", "mine", 4).error, kChangedSinceRead);
    EXPECT_EQ(read_whole("MARY.seq"), "never read");
    release_folder();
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

// A whole-folder reader behind a save that does not end gives up at its limit.
TEST_F(FolderLockTest, ReaderBehindAStuckSaveGivesUp) {
    pid_t saver = hold_lock_byte(kLockFileName, 1, F_WRLCK);
    ASSERT_GT(saver, 0);
    {
        FolderRead whole;
        EXPECT_FALSE(whole.ok());
    }
    end(saver);
    FolderRead whole;
    EXPECT_TRUE(whole.ok());
}

// Each way the lock file or the folder keeps a copy from holding the folder, with its words;
// that copy writes nothing. They run as the user nobody, so they need root.
TEST_F(FolderLockTest, EachUnusableLockFileSaysWhyAndNothingIsWritten) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run a copy as another user";
    struct Case {
        const char* what;
        std::function<void()> make;  // run as root in the folder
        const char* said;
    };
    const Case kCases[] = {
        {"mode 0000 of another user",
         [] {
             write_whole(kLockFileName, "");
             chmod(kLockFileName, 0000);
         },
         ".varlo.lock belongs to root: permission denied"},
        {"mode 0644 of another user",
         [] {
             write_whole(kLockFileName, "");
             chmod(kLockFileName, 0644);
         },
         ".varlo.lock belongs to root: permission denied"},
        {"the user's own, mode 0444",
         [] {
             write_whole(kLockFileName, "");
             chmod(kLockFileName, 0444);
             if (chown(kLockFileName, 65534, 65534) != 0) ADD_FAILURE() << "chown";
         },
         "permission denied on .varlo.lock"},
        {"a link", [] { EXPECT_EQ(symlink("../outside.lock", kLockFileName), 0); },
         ".varlo.lock is a link"},
        {"a FIFO",
         [] {
             mkfifo(kLockFileName, 0666);
             chmod(kLockFileName, 0666);
         },
         ".varlo.lock is no regular file"},
        {"a directory", [] { mkdir(kLockFileName, 0777); }, ".varlo.lock is a directory"},
        {"a folder the user may not write, its lock file open to all",
         [] {
             write_whole(kLockFileName, "");
             chmod(kLockFileName, 0666);
             chmod(".", 0755);
         },
         "you may not write this folder"},
        {"no lock file, in a folder the user may not write", [] { chmod(".", 0755); },
         "you may not write this folder"},
    };
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(mkdir("book", 0777), 0);
        ASSERT_EQ(chmod("book", 0777), 0);
        ASSERT_EQ(chdir("book"), 0);
        write_whole("pl_names.seq", "old names");
        chmod("pl_names.seq", 0666);
        c.make();
        std::string said = as_nobody([] {
            FolderAccess got = claim_folder();
            std::string words = folder_refusal();
            FileResult saved = file_save("pl_names.seq", "new", 3);
            return std::string(got == FolderAccess::kReadOnly ? "read-only: " : "writes: ") +
                   words + (saved.error == kFolderHeld ? " (refused)" : " (saved)");
        });
        EXPECT_EQ(said, std::string("read-only: ") + c.said + " (refused)");
        EXPECT_EQ(read_whole("pl_names.seq"), "old names");
        ASSERT_EQ(chdir(".."), 0);
        chmod("book", 0777);
        std::filesystem::remove_all("book");
    }
    EXPECT_FALSE(std::filesystem::exists("outside.lock"));

    // The owner of a folder that nobody may write holds it, whoever came first.
    ASSERT_EQ(chmod(".", 0755), 0);
    EXPECT_EQ(claim_folder(), FolderAccess::kHolder);
}

TEST_F(FolderLockTest, ReadOnlyMountSaysSo) {
    ASSERT_EQ(mkdir("ro", 0755), 0);
    mounted_ = mounts_of_its_own() && mount("tmpfs", "ro", "tmpfs", MS_RDONLY, "size=64k") == 0;
    if (!mounted_) GTEST_SKIP() << "no tmpfs could be mounted (needs root)";
    ASSERT_EQ(chdir("ro"), 0);
    EXPECT_EQ(claim_folder(), FolderAccess::kReadOnly);
    EXPECT_STREQ(folder_refusal(), "the folder is on a read-only file system");
    ASSERT_EQ(chdir(".."), 0);
}

// The lock file and new data files take the folder's read and write bits and its group,
// whatever the umask; a file that is replaced keeps its own mode and group.
TEST_F(FolderLockTest, FilesFollowTheFoldersPermissions) {
    mode_t old_umask = umask(022);
    ASSERT_EQ(chmod(".", 02775), 0);
    EXPECT_EQ(claim_folder(), FolderAccess::kHolder);
    EXPECT_EQ(mode_of(kLockFileName), 0664u);
    ASSERT_TRUE(file_save("JOHN.seq", "book", 4).ok());
    EXPECT_EQ(mode_of("JOHN.seq"), 0664u);
    ASSERT_TRUE(file_append("printer.prn", "job", 3).ok());
    EXPECT_EQ(mode_of("printer.prn"), 0664u);

    write_whole("ann.seq", "old");
    char old[8];
    ASSERT_EQ(file_read("ann.seq", old, sizeof old).state, FileState::kRead);
    ASSERT_EQ(chmod("ann.seq", 0640), 0);
    bool other_group = geteuid() == 0 && chown("ann.seq", -1, 65534) == 0;
    ASSERT_TRUE(file_save("ann.seq", "new", 3).ok());
    EXPECT_EQ(read_whole("ann.seq"), "new");
    EXPECT_EQ(mode_of("ann.seq"), 0640u);
    struct stat st;
    ASSERT_EQ(stat("ann.seq", &st), 0);
    if (other_group) {
        EXPECT_EQ(st.st_gid, 65534u);
    }

    // A private folder gets a private lock file.
    release_folder();
    unlink(kLockFileName);
    ASSERT_EQ(chmod(".", 0700), 0);
    umask(0);
    EXPECT_EQ(claim_folder(), FolderAccess::kHolder);
    EXPECT_EQ(mode_of(kLockFileName), 0600u);
    ASSERT_TRUE(file_save("BERT.seq", "book", 4).ok());
    EXPECT_EQ(mode_of("BERT.seq"), 0600u);
    umask(old_umask);
}

namespace {

std::string this_host() {
    char host[64] = "";
    gethostname(host, sizeof host);
    host[sizeof host - 1] = '\0';
    if (char* dot = strchr(host, '.')) *dot = '\0';
    return host;
}

}  // namespace

// Anyone who may write the folder may remove or replace the lock file; a copy started then
// takes a new one. The holder finds out before its next save: it holds the folder again when
// no other copy does, and is read-only with that reason when one does; either is said once.
TEST_F(FolderLockTest, AHolderWhoseLockFileWasRemovedOrReplacedFindsOut) {
    struct Case {
        const char* what;
        std::function<void()> meanwhile;  // what happened to the lock file
        bool other_copy_took_it;          // a copy started meanwhile and holds the new one
        const char* news;                 // what the check says, from its start
    } cases[] = {
        {"removed", [] { unlink(kLockFileName); }, false,
         ".varlo.lock was removed: this copy holds the folder again"},
        // Seen from the holder, a file made anew where its own was is one that replaced it.
        {"removed, and a second copy took the folder", [] { unlink(kLockFileName); }, true,
         "Read-only: .varlo.lock was replaced; another program holds .varlo.lock"},
        {"replaced by a copy of itself",
         [] {
             write_whole("copy", read_whole(kLockFileName));
             rename("copy", kLockFileName);
         },
         false, ".varlo.lock was replaced: this copy holds the folder again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release_folder();
        unlink(kLockFileName);
        write_whole("JOHN.seq", "old game");
        ASSERT_EQ(claim_folder(), FolderAccess::kHolder);
        char buffer[16];
        file_read("JOHN.seq", buffer, sizeof buffer);
        EXPECT_TRUE(check_folder_lock());  // the lock is the folder's: nothing to say
        EXPECT_STREQ(folder_news(), "");
        c.meanwhile();
        OtherCopy other;
        if (c.other_copy_took_it) {
            ASSERT_TRUE(other.hold());
        }

        FileResult saved = file_save("JOHN.seq", "mine", 4);
        EXPECT_EQ(std::string(folder_news()), c.news);
        clear_folder_news();
        EXPECT_TRUE(check_folder_lock());  // said once
        if (c.other_copy_took_it) {
            EXPECT_EQ(saved.error, kFolderHeld);
            EXPECT_EQ(read_whole("JOHN.seq"), "old game");
            EXPECT_FALSE(folder_writable());
            EXPECT_EQ(std::string(folder_refusal()),
                      ".varlo.lock was replaced; another program holds .varlo.lock");
            // Once the other copy has left, the folder can be taken over again.
            other.leave();
            EXPECT_TRUE(take_folder_over());
        } else {
            EXPECT_TRUE(saved.ok()) << saved.error;
            EXPECT_EQ(read_whole("JOHN.seq"), "mine");
            // The lock now held is the folder's own: a second copy is kept out.
            EXPECT_FALSE(other.hold());
            EXPECT_NE(read_whole(kLockFileName).find(" " + std::to_string(getpid()) + " "),
                      std::string::npos);
        }
        release_folder();
    }
}

// A starting copy that finds the lock free but a holder of this machine named in the lock file
// that still runs (its lock file was replaced under it) treats the folder as held by it; a
// line that names a process gone, or one that started after the line was written (its number
// used again), keeps no one out.
TEST_F(FolderLockTest, AFreeLockThatNamesARunningHolderKeepsTheFolderHeld) {
    pid_t alive = fork();
    if (alive == 0) {
        pause();
        _exit(0);
    }
    ASSERT_GT(alive, 0);
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const long long now = static_cast<long long>(time(nullptr));
    struct Case {
        const char* what;
        pid_t pid;
        long long since;
        FolderAccess got;
    } cases[] = {
        {"a running holder", alive, now, FolderAccess::kReadOnly},
        {"a holder gone", gone, now, FolderAccess::kHolder},
        {"a number used again since", alive, 1000000000LL, FolderAccess::kHolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release_folder();
        write_whole(kLockFileName, "alice " + this_host() + " " + std::to_string(c.pid) + " " +
                                       std::to_string(c.since) + "\n");
        EXPECT_EQ(claim_folder(), c.got);
        if (c.got == FolderAccess::kReadOnly) {
            std::string why = folder_refusal();
            EXPECT_EQ(why.rfind("alice on " + this_host() + " holds this folder (since ", 0), 0u)
                << why;
            EXPECT_NE(why.find("; lock file replaced)"), std::string::npos) << why;
            // The line stays the holder's.
            EXPECT_NE(read_whole(kLockFileName).find(std::to_string(c.pid)), std::string::npos);
        }
    }
    kill(alive, SIGKILL);
    waitpid(alive, nullptr, 0);
}

// The holder's user name is read from /etc/passwd only when the name service asks that file
// first; any other first source, or no passwd line, leaves the name to the C library.
TEST(HolderUserName, NsswitchLineSaysWhetherFilesComeFirst) {
    struct Case {
        const char* line;
        int expected;
    } cases[] = {
        {"passwd:         files systemd", 1},
        {"passwd: compat", 1},
        {"  passwd:\tfiles", 1},
        {"passwd: ldap files", 0},
        {"passwd: sss files", 0},
        {"passwd: filesystem", 0},
        {"passwd:", 0},
        {"group: files", -1},
        {"# passwd: files", -1},
        {"shadow: files", -1},
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nsswitch_line_passwd(c.line, strlen(c.line)), c.expected) << c.line;
}

TEST(HolderUserName, PasswdLineGivesTheNameOfItsUidOnly) {
    struct Case {
        const char* line;
        unsigned uid;
        const char* expected;  // nullptr: the line does not name uid
    } cases[] = {
        {"alice:x:1000:1000:Alice:/home/alice:/bin/sh", 1000, "alice"},
        {"root:x:0:0:root:/root:/bin/bash", 0, "root"},
        {"alice:x:1000:1000:Alice:/home/alice:/bin/sh", 100, nullptr},
        {"alice:x:10000:1000::/home/alice:/bin/sh", 1000, nullptr},
        {"alice:x:1000", 1000, nullptr},     // no field after the uid
        {"alice:x::1000:", 1000, nullptr},   // an empty uid
        {":x:1000:1000::/:/bin/sh", 1000, nullptr},
        {"+alice:x:1000:1000::/:/bin/sh", 1000, nullptr},  // a compat line of another source
        {"-alice:x:1000:1000::/:/bin/sh", 1000, nullptr},
        {"alice", 1000, nullptr},
        {"nobody:x:99999999999999999999:1::/:/bin/sh", 1, nullptr},
    };
    for (const Case& c : cases) {
        char name[40] = "?";
        bool found = passwd_line_name(c.line, strlen(c.line), c.uid, name, sizeof name);
        EXPECT_EQ(found, c.expected != nullptr) << c.line;
        if (c.expected) {
            EXPECT_STREQ(name, c.expected) << c.line;
        }
    }
    char shortened[4];
    const char* line = "abcdefgh:x:7:7::/:/bin/sh";
    ASSERT_TRUE(passwd_line_name(line, strlen(line), 7, shortened, sizeof shortened));
    EXPECT_STREQ(shortened, "abc");
}
