// All or nothing across a crash: an import killed at any rename leaves a journal, and the
// next start of varlo-import or of the program finishes it; a journal that names a path
// outside the folder or a missing temporary renames nothing.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "storage/files.h"
#include "storage/folder_lock.h"
#include "tests/support/data_files.h"
#include "tests/support/import_run.h"
#include "tests/support/seed_book.h"

namespace {

namespace fs = std::filesystem;

// The rename that kills its process at the given call, before or after renaming.
struct Killer {
    int at = 0;          // the call that kills, from 0 (the journal's own rename)
    bool after = false;  // rename first, then die
    int calls = 0;
};
Killer killer;
int rename_then_maybe_die(const char* from, const char* to) {
    bool die = killer.calls++ == killer.at;
    if (die && !killer.after) raise(SIGKILL);
    int done = rename(from, to);
    if (die) raise(SIGKILL);
    return done;
}

// The book's files and anything else the folder holds (temporaries, a journal), the lock
// and the CSV files left out.
std::map<std::string, std::string> folder_now() {
    std::map<std::string, std::string> files = directory_files(".");
    files.erase(".varlo.lock");
    files.erase("g.csv");
    files.erase("none.csv");
    return files;
}

class ImportJournalTest : public ImportFolderTest {
  protected:
    void SetUp() override {
        ImportFolderTest::SetUp();
        // Four books and the names change: five renames after the journal's own.
        ASSERT_TRUE(seed_four_games());
        write_whole("none.csv", "Player,Date,Course,Strokes\r\n");
    }
    void TearDown() override {
        commit_rename = rename;
        ImportFolderTest::TearDown();
    }
};

TEST_F(ImportJournalTest, AKillAtAnyRenameLeavesTheOldBookOrTheNewOneWhole) {
    std::map<std::string, std::string> old_book = folder_now();
    ASSERT_EQ(import_with({"g.csv"}).status, 0);
    std::map<std::string, std::string> new_book = folder_now();
    ASSERT_NE(new_book, old_book);
    for (int at = 0; at <= 6; ++at) {
        for (bool after : {false, true}) {
            SCOPED_TRACE(std::to_string(at) + (after ? " after" : " before"));
            for (const auto& f : folder_now()) fs::remove(f.first);
            for (const auto& f : old_book) write_whole(f.first, f.second);
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                killer = Killer{at, after};
                commit_rename = rename_then_maybe_die;
                import_with({"g.csv"});
                _exit(0);  // no rename killed it: past the last one
            }
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            bool killed = WIFSIGNALED(status);
            bool journal = fs::exists(kJournalFile);
            // Killed before the journal was in place: nothing of the new book is there.
            bool journal_placed = at > 0 || after;
            EXPECT_EQ(journal, killed && journal_placed);
            // The next start finishes it: the import's, or the program's (at odd calls).
            std::string told;
            if (at % 2 == 0) {
                Imported next = import_with({"none.csv"});
                EXPECT_EQ(next.status, 0);
                told = next.err;
            } else {
                ASSERT_NE(claim_folder(), FolderAccess::kReadOnly);
                remove_stale_temporaries();
                release_folder();
                if (journal_news().found == JournalFound::kFinished)
                    told = std::to_string(journal_news().renamed);
            }
            EXPECT_TRUE(folder_now() == (killed && !journal_placed ? old_book : new_book));
            EXPECT_FALSE(fs::exists(kJournalFile));
            if (journal && at % 2 == 0) {
                int renamed = after ? 5 - at : 6 - at;
                EXPECT_EQ(told,
                          "varlo-import: an import stopped between its renames was "
                          "finished: " +
                              std::to_string(renamed) + " file" + (renamed == 1 ? "" : "s") +
                              " renamed\n");
            } else if (journal) {
                EXPECT_EQ(told, std::to_string(after ? 5 - at : 6 - at));
            } else {
                EXPECT_EQ(told, "");
            }
        }
    }
}

// The machine's tag, as temporaries carry it.
std::string host_tag_of_temporaries() {
    char temp[kMaxTempName];
    EXPECT_TRUE(temp_file_name("x", 0, temp, sizeof temp));
    std::string name = temp;
    return name.substr(3, 8);  // ".x.<tag>.<process>.0.tmp"
}

TEST_F(ImportJournalTest, AJournalThatNamesTooMuchRenamesNothing) {
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    write_whole(".JOHN.seq.x.tmp", "a new book");
    const std::string head = "varlo journal 1\n";
    const std::string dead = std::to_string(gone) + "\t" + host_tag_of_temporaries() + "\n";
    struct Case {
        std::string journal, err;
    } cases[] = {
        {head + dead + "1\t../.JOHN.seq.x.tmp\tJOHN.seq\n",
         "varlo-import: .varlo.journal names a path outside the folder (../.JOHN.seq.x.tmp): "
         "nothing renamed, the journal removed\n"},
        {head + dead + "1\t.MARY.seq.x.tmp\tMARY.seq\n",
         "varlo-import: .varlo.journal names a temporary that is missing (.MARY.seq.x.tmp): "
         "nothing renamed, the journal removed\n"},
        {head + "garbage\n",
         "varlo-import: .varlo.journal is damaged: nothing renamed, the "
         "journal removed\n"},
        {head + std::to_string(getpid()) + "\t" + host_tag_of_temporaries() + "\n",
         "varlo-import: .varlo.journal left as it is: its writer, process " +
             std::to_string(getpid()) + ", may still run\n"},
    };
    std::map<std::string, std::string> before = folder_now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.journal);
        write_whole(kJournalFile, c.journal);
        Imported ran = import_with({"none.csv"});
        EXPECT_EQ(ran.err, c.err);
        std::map<std::string, std::string> after = folder_now();
        after.erase(kJournalFile);
        EXPECT_TRUE(after == before);
        fs::remove(kJournalFile);
    }
}

}  // namespace
