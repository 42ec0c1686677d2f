// The file layer: names found regardless of letter case, refused names, whole-file reads, and
// saves that either replace the file whole or leave the old one as it was.
#include "storage/files.h"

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

#include "storage/folder_lock.h"
#include "tests/support/data_files.h"
#include "tests/support/other_copy.h"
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
    char old[64];
    ASSERT_EQ(file_read("pl_names.seq", old, sizeof old).state, FileState::kRead);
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

namespace {

// A process number that no process has any more.
pid_t ended_process() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// A child that has ended but is not waited for yet (a zombie); the caller waits for it.
pid_t zombie_process() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    siginfo_t info;
    waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);
    return child;
}

}  // namespace

// A save's temporary names the file, the machine (8 hex digits), the process and a count.
TEST_F(FilesTest, TemporariesNameTheirFileMachineAndProcess) {
    char temp[kMaxTempName];
    ASSERT_TRUE(temp_file_name("JOHN.seq", 3, temp, sizeof temp));
    const std::string name = temp;
    const std::string host = name.substr(10, 8);
    EXPECT_EQ(host.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
    EXPECT_EQ(name, ".JOHN.seq." + host + "." + std::to_string(getpid()) + ".3.tmp");
    char tiny[16];
    EXPECT_FALSE(temp_file_name("JOHN.seq", 3, tiny, sizeof tiny));
}

// The temporaries a killed save left are removed at start-up: those of this machine whose
// process is gone (ended, a zombie, or its number now a later process's), and those named
// before temporaries carried the machine. Those of a running process, of another machine,
// and every other file stay.
TEST_F(FilesTest, StaleTemporariesOfGoneProcessesAreRemovedAndNoOthers) {
    char temp[kMaxTempName];
    ASSERT_TRUE(temp_file_name("x", 0, temp, sizeof temp));
    const std::string host = std::string(temp).substr(3, 8);
    const std::string other_host = (host[0] == 'a' ? "b" : "a") + host.substr(1);
    const std::string ended = std::to_string(ended_process());
    const pid_t zombie = zombie_process();
    const std::string running = std::to_string(getpid());
    constexpr time_t kLongAgo = 1000000000;  // 2001, before this process started
    struct Case {
        std::string name;
        time_t changed;  // 0: now
        bool removed;
    } cases[] = {
        {".JOHN.seq." + host + "." + ended + ".3.tmp", 0, true},
        {".skins-20261222-1530.pdf." + host + "." + ended + ".0.tmp", 0, true},
        {".JOHN.seq." + ended + ".0.tmp", 0, true},  // the older form, without the machine
        {".JOHN.seq." + host + "." + std::to_string(zombie) + ".0.tmp", 0, true},
        {".JOHN.seq." + host + "." + running + ".1.tmp", kLongAgo, true},
        {".JOHN.seq." + host + "." + running + ".2.tmp", 0, false},
        {".JOHN.seq." + other_host + "." + ended + ".0.tmp", 0, false},
        {".JOHN.seq." + other_host + "." + running + ".0.tmp", kLongAgo, false},
        {".JOHN.seq." + host + "." + ended + ".tmp", 0, false},  // no count
        {".notes.tmp", 0, false},
        {".x.1.2.txt", 0, false},
        {"JOHN.seq", 0, false},
    };
    for (const Case& c : cases) {
        write_whole(c.name, "x");
        if (c.changed != 0) {
            timespec times[2] = {{c.changed, 0}, {c.changed, 0}};
            utimensat(AT_FDCWD, c.name.c_str(), times, 0);
        }
    }
    mkdir((".PETE.seq." + host + "." + ended + ".0.tmp").c_str(), 0755);  // no regular file
    remove_stale_temporaries();
    waitpid(zombie, nullptr, 0);
    for (const Case& c : cases) EXPECT_EQ(!std::filesystem::exists(c.name), c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::exists(".PETE.seq." + host + "." + ended + ".0.tmp"));
}

// A rescue file is new: beside the file as NAME.save, else the next free NAME.save.N, never
// written over or through whatever is there (a file, a link, a folder). The file itself and
// what the links point to stay as they were, and no temporary is left.
TEST_F(FilesTest, ASaveBesideAFileNeverWritesOverAnything) {
    struct Case {
        const char* what;
        void (*there)();
        const char* written;
    } cases[] = {
        {"nothing there", [] {}, "JOHN.seq.save"},
        {"a rescue file there", [] { write_whole("JOHN.seq.save", "older"); }, "JOHN.seq.save.1"},
        {"a link and a folder there",
         [] {
             EXPECT_EQ(symlink("outside", "JOHN.seq.save"), 0);
             mkdir("JOHN.seq.save.1", 0755);
         },
         "JOHN.seq.save.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : std::filesystem::directory_iterator("."))
            std::filesystem::remove_all(entry.path());
        write_whole("JOHN.seq", "on disk");
        c.there();
        const auto before = directory_files(".");
        FileResult saved = file_save_beside("john.seq", "typed", 5);
        ASSERT_TRUE(saved.ok()) << file_problem(saved.error);
        EXPECT_STREQ(saved.file, c.written);
        EXPECT_EQ(read_whole(c.written), "typed");
        auto after = directory_files(".");
        after.erase(c.written);
        EXPECT_EQ(after, before);
        EXPECT_FALSE(std::filesystem::exists("outside"));
    }
}

// A copy that does not hold the folder writes no rescue file either.
TEST_F(FilesTest, AReadOnlyCopyWritesNoRescueFile) {
    // The child holds the folder and says so on ready; it lets go when hold closes.
    int hold[2], ready[2];
    ASSERT_EQ(pipe(hold), 0);
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        close(hold[1]);
        close(ready[0]);
        while (claim_folder() != FolderAccess::kHolder) usleep(1000);
        char c = 1;
        if (write(ready[1], &c, 1) != 1) _exit(1);
        while (read(hold[0], &c, 1) > 0) {
        }
        _exit(0);
    }
    close(hold[0]);
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    FolderAccess access = claim_folder();
    write_whole("JOHN.seq", "on disk");
    FileResult saved = file_save_beside("JOHN.seq", "typed", 5);
    close(hold[1]);
    waitpid(holder, nullptr, 0);
    release_folder();
    ASSERT_EQ(access, FolderAccess::kReadOnly);
    EXPECT_EQ(saved.error, kFolderHeld);
    EXPECT_EQ(directory_names("."), (std::set<std::string>{kLockFileName, "JOHN.seq"}));
}

// A holder demoted to read-only (its lock file removed or replaced, and another copy holding
// the folder now) still writes its rescue: it replaces nothing, and its saves are refused.
TEST_F(FilesTest, ADemotedHolderStillWritesItsRescue) {
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "lock file replaced" : "lock file removed");
        for (const auto& entry : std::filesystem::directory_iterator("."))
            std::filesystem::remove_all(entry.path());
        write_whole("JOHN.seq", "on disk");
        ASSERT_EQ(claim_folder(), FolderAccess::kHolder);
        if (replaced) {
            write_whole("lock.copy", "");
            rename("lock.copy", kLockFileName);
        } else {
            unlink(kLockFileName);
        }
        OtherCopy other;
        ASSERT_TRUE(other.hold());
        EXPECT_FALSE(check_folder_lock());
        ASSERT_FALSE(folder_writable());
        EXPECT_EQ(file_save("JOHN.seq", "typed", 5).error, kFolderHeld);
        FileResult rescued = file_save_beside("JOHN.seq", "typed", 5);
        EXPECT_TRUE(rescued.ok()) << rescued.error;
        EXPECT_EQ(read_whole("JOHN.seq.save"), "typed");
        EXPECT_EQ(read_whole("JOHN.seq"), "on disk");
        other.leave();
        release_folder();
    }
}

// The one writer of whole files: where each kind of new file takes its permissions from (the
// books and the rescue files from the folder or the file they replace, the export's from the
// umask), and a name that is taken is never written through, in the data folder or in a
// folder opened by descriptor.
TEST_F(FilesTest, TheWholeFileWriterTakesEachFilesPermissionsFromItsOwnPlace) {
    ASSERT_EQ(mkdir("folder", 0750), 0);
    ASSERT_EQ(chmod("folder", 0750), 0);  // whatever the umask made of it
    int error = 0;
    int folder = folder_open("folder", false, &error);
    ASSERT_GE(folder, 0) << error;
    mode_t before = umask(022);
    struct Case {
        NewFileMode mode;
        bool old_file;  // a file of mode 0604 is there first
        mode_t expected;
    } cases[] = {
        {NewFileMode::kFolder, false, 0640},     {NewFileMode::kFolder, true, 0640},
        {NewFileMode::kLikeOld, false, 0640},    {NewFileMode::kLikeOld, true, 0604},
        {NewFileMode::kOldMode, false, 0640},    {NewFileMode::kOldMode, true, 0604},
        {NewFileMode::kUmaskOrOld, false, 0644}, {NewFileMode::kUmaskOrOld, true, 0604},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << (c.old_file ? " over a file" : ""));
        unlink("folder/f.csv");
        if (c.old_file) {
            write_whole("folder/f.csv", "old");
            ASSERT_EQ(chmod("folder/f.csv", 0604), 0);
        }
        WholeFile f;
        ASSERT_EQ(whole_file_begin(f, folder, "f.csv", c.mode), 0);
        ASSERT_TRUE(whole_file_write(f, "new", 3));
        ASSERT_EQ(whole_file_seal(f), 0);
        ASSERT_EQ(whole_file_place(f, Placement::kReplace), 0);
        whole_file_discard(f);
        struct stat st;
        ASSERT_EQ(stat("folder/f.csv", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        EXPECT_EQ(read_whole("folder/f.csv"), "new");
    }
    umask(before);

    // Only where nothing is: a link to nothing keeps its name, and the temporary stays for
    // the caller to try another name or remove.
    ASSERT_EQ(symlink("nowhere", "folder/taken.csv"), 0);
    WholeFile f;
    ASSERT_EQ(whole_file_begin(f, folder, "taken.csv", NewFileMode::kUmaskOrOld), 0);
    ASSERT_TRUE(whole_file_write(f, "x", 1));
    ASSERT_EQ(whole_file_seal(f), 0);
    EXPECT_EQ(whole_file_place(f, Placement::kOnlyNew), EEXIST);
    EXPECT_EQ(whole_file_place(f, Placement::kOnlyNew, "free.csv"), 0);
    whole_file_discard(f);
    EXPECT_EQ(directory_names("folder"), (std::set<std::string>{"f.csv", "free.csv", "taken.csv"}));
    EXPECT_FALSE(std::filesystem::exists("nowhere"));
    folder_close(folder);
}

namespace {

// The file's inode and modification time, which a write of any kind changes.
std::string written_state(const char* name) {
    struct stat st = {};
    stat(name, &st);
    return std::to_string(st.st_ino) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace

// A file staged in two steps is renamed only once synced, and one discarded before its sync
// leaves nothing behind.
TEST_F(FilesTest, AFileStagedInTwoStepsIsCommittedOnlyOnceSynced) {
    forget_read_files();
    write_whole("JOHN.seq", "old game");
    char buffer[16];
    ASSERT_EQ(file_read("JOHN.seq", buffer, sizeof buffer).state, FileState::kRead);
    StagedFile file;
    ASSERT_TRUE(file_stage_unsynced("JOHN.seq", "new game", 8, file).ok());
    EXPECT_FALSE(file_commit(file).ok());
    EXPECT_EQ(read_whole("JOHN.seq"), "old game");
    ASSERT_TRUE(file_stage_sync(file).ok());
    ASSERT_TRUE(file_commit(file, FolderSync::kLater).ok());
    EXPECT_EQ(read_whole("JOHN.seq"), "new game");
    EXPECT_EQ(directory_names("."), std::set<std::string>{"JOHN.seq"});

    ASSERT_TRUE(file_stage_unsynced("JOHN.seq", "3rd game", 8, file).ok());
    file_discard(file);
    EXPECT_FALSE(file_stage_sync(file).ok());
    EXPECT_EQ(read_whole("JOHN.seq"), "new game");
    EXPECT_EQ(directory_names("."), std::set<std::string>{"JOHN.seq"});
}

// A save whose bytes the file holds already writes nothing, so its time stays and no other
// copy's stamp of it goes stale; it is ok whoever wrote those bytes, and only other bytes are
// written.
TEST_F(FilesTest, ASaveOfTheBytesTheFileHoldsWritesNothing) {
    struct Case {
        const char* what;
        const char* meanwhile;  // what someone else wrote after the read, or nullptr
        const char* saved;
        bool written;
    } cases[] = {
        {"nothing changed", nullptr, "old game", false},
        {"another copy saved the same bytes", "new game", "new game", false},
        {"other bytes", nullptr, "new game", true},
    };
    for (bool staged : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (staged ? ", staged" : ""));
            forget_read_files();
            write_whole("JOHN.seq", "old game");
            char buffer[16];
            ASSERT_EQ(file_read("JOHN.seq", buffer, sizeof buffer).state, FileState::kRead);
            if (c.meanwhile) write_whole("JOHN.seq", c.meanwhile);
            const std::string before = written_state("JOHN.seq");
            timespec pause = {0, 20'000'000};
            nanosleep(&pause, nullptr);  // a write now would show in the time
            if (staged) {
                StagedFile file;
                ASSERT_TRUE(file_stage("JOHN.seq", c.saved, 8, file).ok());
                ASSERT_TRUE(file_commit(file).ok());
            } else {
                ASSERT_TRUE(file_save("JOHN.seq", c.saved, 8).ok());
            }
            EXPECT_EQ(read_whole("JOHN.seq"), c.saved);
            EXPECT_EQ(written_state("JOHN.seq") != before, c.written);
            EXPECT_EQ(directory_names("."), std::set<std::string>{"JOHN.seq"});
            // The file as it is now is this copy's to save.
            EXPECT_TRUE(file_unchanged_since_read("JOHN.seq"));
        }
}
