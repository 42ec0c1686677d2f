// Player names that look like paths, options or the program's own files, and names that
// differ only in case: opening such a player and saving the book touches no file outside
// the current directory and no file of another player or of the directories.
#include <filesystem>
#include <map>
#include <string>

#include "menu/menu.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "scoresheet/sheet.h"
#include "tests/support/data_files.h"
#include "tests/support/fields.h"
#include "tests/support/program_state.h"
#include "tests/support/scripted_terminal.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

std::string names_file(const std::string& slot0, const std::string& slot1) {
    std::string names = padded(slot0, 8) + '\0' + padded(slot1, 8) + '\0';
    for (int i = 2; i < kPlayers; ++i) names += padded("", 8) + '\0';
    return names;
}

// A book whose first game was played on the given date; the rest of the lines blank.
std::string book(const std::string& date) {
    std::string blank = blank_game_line_bytes();
    std::string first = blank;
    first.replace(0, date.size(), date);
    first.replace(76, 4, "\x00\x00\x58\x41", 4);  // handicap 13.5: the line is in use
    std::string all = first;
    for (int i = 1; i < kGameLines; ++i) all += blank;
    return all;
}

std::string listing(const Files& files) {
    std::string names;
    for (const auto& [name, bytes] : files) names += "\"" + name + "\" ";
    return names;
}

std::string date_of_line(const std::string& bytes, int i) {
    return bytes.substr(i * 124, 12);
}

class HostileNamesTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // The book lives one level down, so that "outside" is a directory the test can see.
        fs::create_directories("book");
        fs::current_path("book");
        write_whole("../x.seq", book("OUTSIDE"));
        write_whole("../outside.seq", book("OUTSIDE"));
        reset_program_state();
    }

    // Starts the program over the seeded files, opens the player in slot `slot` (Down
    // moves there; a typed name is saved when Enter asks), types a date on the first free
    // line, leaves with Esc and Y, then Alt-X.
    void open_and_save(int slot, bool type_name = false, const std::string& typed = "") {
        blank_names();
        load_player_names();
        for (int i = 0; i < slot; ++i) term.key(kDown);
        if (type_name) term.key(kAltE).type(typed).keys({kEnter, kEnter, 'Y'});
        if (!type_name) term.key(kEnter);
        term.type("01/01/93").keys({kEnter, kEsc, 'Y', kAltX, 'n'});
        ASSERT_TRUE(run_script([] { player_menu(); }));
    }

    Files outside() { return directory_files(".."); }
};

// A name that may not name a score file: Enter refuses it, nothing opens or is written.
// Any other name: its book is a file of the current directory named after it.
struct NameCase {
    const char* name;
    bool typed;        // typed with Alt-E rather than found in the name file
    const char* file;  // the score file the save makes; nullptr when refused
};

const NameCase kNames[] = {
    {"a/b", false, nullptr},      {"../x", false, nullptr},     {"/", false, nullptr},
    {"pl_names", false, nullptr}, {"PL_NAMES", false, nullptr}, {"Co_Names", false, nullptr},
    {"co_names", true, nullptr},  {"pL_nAmEs", true, nullptr},  {"..", false, "...seq"},
    {".", false, "..seq"},        {"-rf", false, "-rf.seq"},    {"-", true, "-.seq"},
    {"../x", true, "..x.seq"},    {"..", true, "...seq"},       {"x.seq", true, "x.seq.seq"},
};

}  // namespace

TEST_F(HostileNamesTest, NamesNeverReachOutsideTheDirectoryOrItsOwnFiles) {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(std::string(c.name) + (c.typed ? " typed" : " in the name file"));
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        term.tones.clear();
        // A typed name goes into an empty slot, so it is exactly what was typed.
        const std::string names = names_file(c.typed ? "" : c.name, "JOHN");
        const Files before = {{"pl_names.seq", names},
                              {"co_names.seq", std::string(2280, ' ')},
                              {"JOHN.seq", book("JOHN'S")}};
        for (const auto& [name, bytes] : before) write_whole(name, bytes);
        const Files before_outside = outside();

        open_and_save(0, c.typed, c.name);

        Files after = directory_files(".");
        EXPECT_TRUE(outside() == before_outside);
        EXPECT_TRUE(after["co_names.seq"] == before.at("co_names.seq"));
        EXPECT_TRUE(after["JOHN.seq"] == before.at("JOHN.seq"));
        if (!c.typed) {
            EXPECT_TRUE(after["pl_names.seq"] == names);
        }
        if (c.file == nullptr) {
            EXPECT_GE(term.error_tones(), 1);
            after.erase("pl_names.seq");  // a typed name may have been saved at the end
            EXPECT_EQ(after.size(), 2u) << "a file was written: " << listing(after);
            continue;
        }
        ASSERT_TRUE(after.count(c.file)) << "no " << c.file << " but " << listing(after);
        EXPECT_EQ(after[c.file].size(), 14880u);
        EXPECT_EQ(date_of_line(after[c.file], 0), "01/01/93    ");
        after.erase(c.file);
        after.erase("pl_names.seq");
        EXPECT_EQ(after.size(), 2u) << "another file was written: " << listing(after);
    }
}

// JOHN and john are two players: each keeps his own book even when only one of them has a
// file yet, whichever of the two spellings it has.
TEST_F(HostileNamesTest, NamesThatDifferOnlyInCaseKeepTheirOwnBooks) {
    struct Twin {
        const char* has_file;  // the player whose book exists
        const char* opens;     // the player opened and saved
        int slot;
    };
    const Twin twins[] = {{"JOHN", "john", 1}, {"john", "JOHN", 0}};
    for (const Twin& t : twins) {
        SCOPED_TRACE(std::string(t.opens) + " opened beside " + t.has_file);
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        write_whole("pl_names.seq", names_file("JOHN", "john"));
        const std::string theirs = std::string(t.has_file) + ".seq";
        const std::string own = std::string(t.opens) + ".seq";
        write_whole(theirs, book("THEIRS"));

        open_and_save(t.slot);

        Files after = directory_files(".");
        EXPECT_TRUE(after[theirs] == book("THEIRS")) << "the other player's book was changed";
        auto mine = after.find(own);
        if (mine == after.end() || mine->second.size() != 14880) {
            ADD_FAILURE() << "no book of its own: " << listing(after);
            continue;
        }
        // A new book: the typed game is its first line, after it nothing.
        EXPECT_EQ(date_of_line(mine->second, 0), "01/01/93    ");
        EXPECT_EQ(date_of_line(mine->second, 1), padded("", 12));
    }
}
