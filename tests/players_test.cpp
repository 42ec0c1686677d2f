// The player name table: blanking, loading both name files (missing, short and damaged ones
// included), saving the 360-byte image, and the sort by character code.
#include "records/players.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "records/book_state.h"
#include "records/course.h"
#include "tests/support/fields.h"
#include "tests/support/scripted_terminal.h"

namespace {

// The name file as it should be on disk: 9 bytes a slot, each 8 characters and a zero.
std::string names_image(const std::vector<std::string>& names) {
    // The result is kPlayers * 9 bytes long however few names are given: slots past the end of the
    // list are written as 8 blanks and a zero.
    std::string image;
    for (int slot = 0; slot < kPlayers; ++slot) {
        image += padded(slot < static_cast<int>(names.size()) ? names[slot] : "", 8);
        image += '\0';
    }
    return image;
}

// The number's four bytes, lowest first, as the course file holds them: 7 becomes 07 00 00 00.
// Shifting instead of copying memory gives the same bytes on any host.
std::string le32(int32_t n) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return s;
}

}  // namespace

class PlayersTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // The tables are globals, so names left by one test would otherwise show up in the next.
        blank_names();
    }
};

TEST_F(PlayersTest, BlankNamesBlanksThePlayersAndTheCourseDirectory) {
    memset(player_directory.names, 'X', sizeof player_directory.names);
    memset(course_directory.names, 'Y', sizeof course_directory.names);
    for (auto& n : course_directory.numbers) n = 77;
    blank_names();
    for (const auto& name : player_directory.names)
        ASSERT_EQ(std::string(name, 9), std::string("        \0", 9));
    for (const auto& name : course_directory.names)
        ASSERT_EQ(std::string(name, 15), std::string("              \0", 15));
    for (int32_t n : course_directory.numbers) ASSERT_EQ(n, 0);
}

TEST_F(PlayersTest, LoadReadsTheNamesAndTheCourseDirectory) {
    std::vector<std::string> names(kPlayers);
    names[0] = "ANN";
    names[39] = "ZOE_B";
    write_whole("pl_names.seq", names_image(names));
    std::string courses;
    for (int i = 0; i < kCourses; ++i)
        courses += (i == 0 ? std::string("Oak Hills     ") : std::string(14, ' ')) + '\0';
    for (int i = 0; i < kCourses; ++i) courses += le32(i == 0 ? 7 : i == 119 ? 3 : 0);
    ASSERT_EQ(courses.size(), 2280u);
    write_whole("co_names.seq", courses);

    load_player_names();
    EXPECT_STREQ(player_directory.names[0], "ANN     ");
    EXPECT_STREQ(player_directory.names[39], "ZOE_B   ");
    EXPECT_STREQ(player_directory.names[1], "        ");
    EXPECT_STREQ(course_directory.names[0], "Oak Hills     ");
    EXPECT_STREQ(course_directory.names[1], "              ");
    EXPECT_EQ(course_directory.numbers[0], 7);
    EXPECT_EQ(course_directory.numbers[119], 3);
}

TEST_F(PlayersTest, MissingFilesLeaveTheBlankTables) {
    load_player_names();
    for (const auto& name : player_directory.names) ASSERT_STREQ(name, "        ");
    for (const auto& name : course_directory.names) ASSERT_STREQ(name, "              ");
    for (int32_t n : course_directory.numbers) ASSERT_EQ(n, 0);
}

TEST_F(PlayersTest, AShortNameFileFillsOnlyTheSlotsItHolds) {
    write_whole("pl_names.seq", names_image({"ANN", "BOB"}).substr(0, 18));
    load_player_names();
    EXPECT_STREQ(player_directory.names[0], "ANN     ");
    EXPECT_STREQ(player_directory.names[1], "BOB     ");
    for (int slot = 2; slot < kPlayers; ++slot)
        ASSERT_STREQ(player_directory.names[slot], "        ");
}

TEST_F(PlayersTest, TextsOfADamagedFileEndWithinTheirFields) {
    write_whole("pl_names.seq", std::string(360, 'A'));
    write_whole("co_names.seq", std::string(1800, 'B') + std::string(480, '\0'));
    load_player_names();
    for (const auto& name : player_directory.names) ASSERT_STREQ(name, "AAAAAAAA");
    for (const auto& name : course_directory.names) ASSERT_STREQ(name, "BBBBBBBBBBBBBB");
}

// A stored name trimmed (the file names, the print job) and padded (the screens): a blank
// inside the name stays in both, the padding goes or is made whole, and a damaged name that
// ends early is padded to its 8 characters.
TEST_F(PlayersTest, ANameIsTrimmedAndPaddedInOnePlace) {
    struct Case {
        std::string stored;  // the 9 bytes of the slot
        const char* trimmed;
        const char* padded;
    } cases[] = {
        {std::string("JO ANN  \0", 9), "JO ANN", "JO ANN  "},
        {std::string("ABCDEFGH\0", 9), "ABCDEFGH", "ABCDEFGH"},
        {std::string("JO\0\0\0\0\0\0\0", 9), "JO", "JO      "},
        {std::string("        \0", 9), "", "        "},
    };
    for (const Case& c : cases) {
        memcpy(player_directory.names[5], c.stored.data(), 9);
        EXPECT_EQ(player_name(5), c.trimmed);
        char shown[9];
        padded_player_name(5, shown);
        EXPECT_STREQ(shown, c.padded);
    }
    char shown[9];
    padded_player_name(kPlayers, shown);
    EXPECT_STREQ(shown, "        ");
    EXPECT_EQ(player_name(-1), "");
    // A new name (the import's) is padded the same way, and one too long is cut to 8.
    padded_player_name(std::string_view("JO ANN"), shown);
    EXPECT_STREQ(shown, "JO ANN  ");
    padded_player_name(std::string_view("MARGARETHE"), shown);
    EXPECT_STREQ(shown, "MARGARET");
}

TEST_F(PlayersTest, SaveWritesThe360ByteImageInSlotOrder) {
    set_text(player_directory.names[0], "ANN");
    set_text(player_directory.names[21], "JO_HN");
    std::vector<std::string> names(kPlayers);
    names[0] = "ANN";
    names[21] = "JO_HN";
    EXPECT_TRUE(save_player_names().ok());
    EXPECT_EQ(read_whole("pl_names.seq"), names_image(names));

    blank_names();
    EXPECT_TRUE(save_player_names().ok());
    EXPECT_EQ(read_whole("pl_names.seq").size(), 360u);
}

TEST_F(PlayersTest, AFailedSaveReturnsTheFileAndWhy) {
    // A directory in the file's place cannot be replaced by the saved file.
    ASSERT_EQ(mkdir("pl_names.seq", 0755), 0);
    FileResult saved = save_player_names();
    EXPECT_FALSE(saved.ok());
    // EISDIR is the system's error for putting a plain file where a directory stands.
    EXPECT_EQ(saved.error, EISDIR);
    EXPECT_STREQ(saved.file, "pl_names.seq");
    EXPECT_EQ(term.error_tones(), 0);  // the caller reports it
}

TEST_F(PlayersTest, SortOrdersTheNamedSlotsByCharacterCode) {
    struct Case {
        const char* what;
        std::vector<std::string> before, after;
    } cases[] = {
        {"capitals before small letters", {"Zed", "adam", "Ken"}, {"Ken", "Zed", "adam"}},
        {"blank, digits, capitals, shorter first, _, small",
         {"jo", "JO_N", "JOHN", "JO", "9LIVES", "J_"},
         {"9LIVES", "JO", "JOHN", "JO_N", "J_", "jo"}},
        // Three names count three slots: the blank in slot 2 sorts first, slot 3 stays.
        {"a blank slot among the names", {"TOM", "ANN", "", "BOB"}, {"", "ANN", "TOM", "BOB"}},
        {"an entry that starts with a blank is not counted",
         {"MAX", " X", "AL"},
         {" X", "MAX", "AL"}},
        {"one name stays where it is", {"", "", "ZED"}, {"", "", "ZED"}},
        {"no names", {}, {}},
    };
    for (const Case& c : cases) {
        blank_names();
        for (size_t i = 0; i < c.before.size(); ++i)
            set_text(player_directory.names[i], c.before[i].c_str());
        sort_player_names();
        for (int slot = 0; slot < kPlayers; ++slot) {
            std::string want =
                padded(slot < static_cast<int>(c.after.size()) ? c.after[slot] : "", 8);
            ASSERT_EQ(std::string(player_directory.names[slot]), want)
                << c.what << ", slot " << slot;
            ASSERT_EQ(player_directory.names[slot][8], '\0');
        }
    }
}
