// The import's save, all or nothing across files: a file that may not be replaced stops it
// before any file changes, and a rename that fails is told with what was saved and what not.
// Run as an ordinary user, so a read-only file is one.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "import/command.h"
#include "storage/files.h"
#include "tests/support/data_files.h"
#include "tests/support/import_run.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/seed_book.h"

namespace {

namespace fs = std::filesystem;

// A rename that fails for one target, as a full or failing disk would.
const char* failing_target = nullptr;
int rename_failing_for(const char* from, const char* to) {
    if (strcmp(to, failing_target) == 0) return errno = EIO, -1;
    return rename(from, to);
}

class ImportSaveTest : public ImportFolderTest {
  protected:
    void SetUp() override {
        ImportFolderTest::SetUp();
        ASSERT_TRUE(seed_four_games());
    }
    void TearDown() override {
        commit_rename = rename;
        ImportFolderTest::TearDown();
    }
};

TEST_F(ImportSaveTest, AFileThatMayNotBeReplacedStopsTheSaveBeforeAnyFileChanges) {
    ASSERT_EQ(chmod("MARY.seq", 0444), 0);
    std::map<std::string, std::string> before = book_files();
    Imported ran = import_with({"g.csv"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "varlo-import: MARY.seq: permission denied, nothing written\n");
    EXPECT_TRUE(book_files() == before);  // JOHN's book too; and no temporary is left
}

TEST_F(ImportSaveTest, ARenameThatFailsIsToldWithWhatWasSavedAndWhatNot) {
    std::map<std::string, std::string> before = book_files();
    failing_target = "PETE.seq";
    commit_rename = rename_failing_for;
    Imported ran = import_with({"g.csv"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "varlo-import: PETE.seq: " + std::string(file_problem(EIO)) +
                           "; saved: JOHN.seq and MARY.seq; not saved: PETE.seq, ZOE.seq and "
                           "pl_names.seq\n");
    std::map<std::string, std::string> after = book_files();
    EXPECT_FALSE(after["JOHN.seq"] == before["JOHN.seq"]);
    EXPECT_FALSE(after["MARY.seq"] == before["MARY.seq"]);
    EXPECT_EQ(after.count("PETE.seq"), 0u);
    EXPECT_EQ(after.count("ZOE.seq"), 0u);
    EXPECT_TRUE(after["pl_names.seq"] == before["pl_names.seq"]);
    after.erase("JOHN.seq"), after.erase("MARY.seq");
    before.erase("JOHN.seq"), before.erase("MARY.seq");
    EXPECT_TRUE(after == before);  // no temporary is left
}

}  // namespace
