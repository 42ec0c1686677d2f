// The player's score file: its name, its image checked byte for byte against a file built
// here, blank books, short files, the end of the book, and saves that fail; and the changes
// the screens ask of the open book and the directories, which touch nothing outside them.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "records/book_state.h"
#include "records/game.h"
#include "records/players.h"
#include "tests/support/data_files.h"
#include "tests/support/fields.h"
#include "tests/support/scripted_terminal.h"

namespace {

constexpr size_t kLine = 124;

// A book of two games: a full line 0 and a line 1 that only has a handicap.
std::string john_book() {
    std::string g = blank_game_line_bytes();
    g.replace(0, 8, "12/05/92");
    g.replace(13, 5, "Sunny");
    g.replace(29, 3, "Oak");
    g.replace(44, 4, "\x00\x00\x90\x42", 4);  // par 72
    g.replace(48, 4, "\x00\x00\x8D\x42", 4);  // rating 70.5
    g.replace(52, 4, "\x00\x00\x90\x41", 4);  // 18 holes
    g.replace(56, 4, "\x00\x00\xAA\x42", 4);  // 85 strokes
    g.replace(76, 4, "\x00\x00\x58\x41", 4);  // handicap 13.5
    g[84 + 2 * 1] = 5;                        // 5 on hole 1
    std::string g1 = blank_game_line_bytes();
    g1.replace(76, 4, "\x00\x00\x80\x3F", 4);  // handicap 1
    std::string book = g + g1;
    for (int i = 2; i < kGameLines; ++i) book += blank_game_line_bytes();
    return book;
}

std::string line_bytes(int i) {
    return std::string(reinterpret_cast<const char*>(&open_book.lines[i]), kLine);
}

}  // namespace

class GameFileTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        for (int i = 0; i < kPlayers; ++i) set_text(player_directory.names[i], "");
        for (GameLine& g : open_book.lines) blank_game_line(g);
        open_book.current_line = 0;
        open_book.insert_line = 0;
    }
};

TEST_F(GameFileTest, ScoreFileIsNamedAfterThePlayerWithoutTrailingBlanks) {
    struct Case {
        const char* name;  // the 8 characters of the entry
        const char* file;  // nullptr: the name may not be a file
    } cases[] = {
        {"JOHN    ", "JOHN.seq"},    {"JO HN   ", "JO HN.seq"}, {"ABCDEFGH", "ABCDEFGH.seq"},
        {"        ", nullptr},       {" JOHN   ", nullptr},     {"A/B     ", nullptr},
        {"PL_NAMES", nullptr},       {"co_names", nullptr},     {"Co_NaMeS", nullptr},
        {"PL_NAME ", "PL_NAME.seq"}, {"..      ", "...seq"},
    };
    for (const Case& c : cases) {
        memcpy(player_directory.names[0], c.name, 8);
        char out[32] = "untouched";
        bool ok = score_file_name(0, out, sizeof out);
        EXPECT_EQ(ok, c.file != nullptr) << c.name;
        if (c.file != nullptr) {
            EXPECT_STREQ(out, c.file);
        }
    }
    // A damaged name file: nine letters and no zero; the name is still its 8 characters.
    memset(player_directory.names[1], 'Z', 9);
    char out[32];
    ASSERT_TRUE(score_file_name(1, out, sizeof out));
    EXPECT_STREQ(out, "ZZZZZZZZ.seq");
    EXPECT_FALSE(score_file_name(40, out, sizeof out));
    EXPECT_FALSE(score_file_name(-1, out, sizeof out));
}

// Which spelling on disk a player's book is: found regardless of case (a book from a system
// with upper-case names), except where it belongs to a twin name that differs only in case.
TEST_F(GameFileTest, ScoreFileOnDiskKeepsTwinNamesApart) {
    struct Case {
        const char* players[2];  // slots 0 and 1
        const char* on_disk;     // the one score file there
        const char* chosen[2];   // the file each player uses
    } cases[] = {
        {{"JOHN", ""}, "JOHN.SEQ", {"JOHN.SEQ", nullptr}},
        {{"john", ""}, "JOHN.SEQ", {"JOHN.SEQ", nullptr}},
        {{"JOHN", "john"}, "JOHN.SEQ", {"JOHN.SEQ", "john.seq"}},
        {{"JOHN", "john"}, "john.seq", {"JOHN.seq", "john.seq"}},
        {{"john", "John"}, "JOHN.SEQ", {"john.seq", "John.seq"}},
    };
    for (const Case& c : cases) {
        for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e);
        write_whole(c.on_disk, "x");
        for (int slot = 0; slot < 2; ++slot)
            set_text(player_directory.names[slot], c.players[slot]);
        for (int slot = 0; slot < 2; ++slot) {
            char out[32];
            bool ok = score_file_on_disk(slot, out, sizeof out);
            EXPECT_EQ(ok, c.chosen[slot] != nullptr) << c.players[slot];
            if (ok) {
                EXPECT_STREQ(out, c.chosen[slot]) << c.players[0] << "/" << c.players[1];
            }
        }
    }
}

TEST_F(GameFileTest, LoadReadsTheImageAndSaveWritesItBackByteForByte) {
    write_whole("JOHN.seq", john_book());
    set_text(player_directory.names[3], "JOHN");
    load_file(3);
    EXPECT_EQ(std::string(open_book.lines[0].date), "12/05/92    ");
    EXPECT_EQ(std::string(open_book.lines[0].place), "Oak           ");
    EXPECT_EQ(open_book.lines[0].par, 72);
    EXPECT_EQ(open_book.lines[0].rating, 70.5f);
    EXPECT_EQ(open_book.lines[0].holes_played, 18);
    EXPECT_EQ(open_book.lines[0].strokes, 85);
    EXPECT_EQ(open_book.lines[0].running_handicap, 13.5f);
    EXPECT_EQ(open_book.lines[0].hole[1], 5);
    EXPECT_EQ(open_book.lines[1].running_handicap, 1);
    EXPECT_EQ(line_bytes(2), blank_game_line_bytes());
    EXPECT_EQ(first_free_line(), 2);

    std::remove("JOHN.seq");
    ASSERT_TRUE(save_file(3).ok());
    EXPECT_EQ(read_whole("JOHN.seq"), john_book());
    EXPECT_EQ(read_whole("JOHN.seq").size(), 14880u);
}

TEST_F(GameFileTest, PlayerWithoutAFileGetsABlankBookEvenAfterAnother) {
    write_whole("JOHN.seq", john_book());
    set_text(player_directory.names[0], "JOHN");
    set_text(player_directory.names[1], "MARY");
    load_file(0);
    load_file(1);
    for (int i = 0; i < kGameLines; ++i) ASSERT_EQ(line_bytes(i), blank_game_line_bytes()) << i;
    EXPECT_EQ(first_free_line(), 0);
}

TEST_F(GameFileTest, ShortFileIsReadAsFarAsItGoesAndTheRestIsBlank) {
    write_whole("JOHN.seq", john_book());
    write_whole("MARY.seq", john_book().substr(0, kLine + 80));
    set_text(player_directory.names[0], "JOHN");
    set_text(player_directory.names[1], "MARY");
    load_file(0);
    load_file(1);
    EXPECT_EQ(line_bytes(0), john_book().substr(0, kLine));
    EXPECT_EQ(line_bytes(1), john_book().substr(kLine, 80) + blank_game_line_bytes().substr(80));
    for (int i = 2; i < kGameLines; ++i) ASSERT_EQ(line_bytes(i), blank_game_line_bytes()) << i;
}

TEST_F(GameFileTest, EndOfTheBookIsTheFirstLineWithoutHandicap) {
    EXPECT_EQ(first_free_line(), 0);  // new book
    for (GameLine& g : open_book.lines) g.running_handicap = 1;
    EXPECT_EQ(first_free_line(), 120);  // full book
    open_book.lines[5].running_handicap = 0;
    EXPECT_EQ(first_free_line(), 5);  // games after the gap do not count
    open_book.lines[2].running_handicap = -0.5f;
    EXPECT_EQ(first_free_line(), 5);  // a negative handicap is a game
}

TEST_F(GameFileTest, UpperCaseScoreFileOpensAndIsSavedUnderItsOwnName) {
    write_whole("JOHN.SEQ", john_book());
    set_text(player_directory.names[0], "John");
    load_file(0);
    EXPECT_EQ(open_book.lines[0].running_handicap, 13.5f);
    open_book.lines[1].running_handicap = 2;
    ASSERT_TRUE(save_file(0).ok());
    EXPECT_EQ(directory_names("."), std::set<std::string>{"JOHN.SEQ"});
    std::string expected = john_book();
    expected.replace(kLine + 76, 4, "\x00\x00\x00\x40", 4);  // handicap 2
    EXPECT_EQ(read_whole("JOHN.SEQ"), expected);
}

TEST_F(GameFileTest, NamesThatMayNotBeFilesGiveABlankBookAndARefusedSave) {
    const std::string names(360, 'n');
    write_whole("pl_names.seq", names);
    set_text(player_directory.names[0], "PL_NAMES");
    set_text(player_directory.names[1], " JOHN");
    load_file(0);
    EXPECT_EQ(line_bytes(0), blank_game_line_bytes());
    open_book.lines[0].running_handicap = 1;
    FileResult first = save_file(0);
    FileResult second = save_file(1);
    EXPECT_FALSE(first.ok());
    EXPECT_STREQ(first.file, "PL_NAMES.seq");
    EXPECT_FALSE(second.ok());
    EXPECT_STREQ(second.file, " JOHN.seq");
    EXPECT_EQ(read_whole("pl_names.seq"), names);
    EXPECT_EQ(directory_names("."), std::set<std::string>{"pl_names.seq"});
}

TEST_F(GameFileTest, FailedSaveIsReturnedAndKeepsTheOldFile) {
    write_whole("JOHN.seq", john_book());
    set_text(player_directory.names[0], "JOHN");
    for (GameLine& g : open_book.lines) g.running_handicap = 9;
    FileResult saved;
    {
        // A disk with room for only 1000 bytes of a new file.
        sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
        rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit full = old;
        full.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &full);
        saved = save_file(0);
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, old_handler);
    }
    EXPECT_FALSE(saved.ok());
    EXPECT_STREQ(saved.file, "JOHN.seq");
    EXPECT_EQ(read_whole("JOHN.seq"), john_book());
    EXPECT_EQ(directory_names("."), std::set<std::string>{"JOHN.seq"});

    // A directory under the file's name.
    set_text(player_directory.names[1], "MARY");
    mkdir("MARY.seq", 0755);
    saved = save_file(1);
    EXPECT_FALSE(saved.ok());
    EXPECT_STREQ(saved.file, "MARY.seq");
    EXPECT_EQ(term.error_tones(), 0);  // the records report nothing themselves
    EXPECT_EQ(directory_names("."), (std::set<std::string>{"JOHN.seq", "MARY.seq"}));
}

// A change asked for outside a table (a line, slot or record number out of range) leaves the
// open book, the loaded course and both directories as they were, byte for byte; the last of
// each table takes its change.
TEST_F(GameFileTest, ChangesAskedOutsideTheTablesChangeNothing) {
    auto image = [] {
        return std::string(reinterpret_cast<const char*>(&open_book), sizeof open_book) +
               std::string(reinterpret_cast<const char*>(&course_directory),
                           sizeof course_directory) +
               std::string(reinterpret_cast<const char*>(&player_directory),
                           sizeof player_directory);
    };
    course_directory.reset();
    open_book.current_line = open_book.insert_line = 5;
    GameLine g;
    blank_game_line(g);
    set_text(g.place, "Oak");
    const char course[15] = "Links         ";
    const char player[9] = "ANNA    ";
    const std::string before = image();
    for (int out : {-1, kGameLines}) {
        put_game_line(out, g);
        set_current_line(out);
        set_insertion_line(out);
    }
    for (int out : {-1, kCourses}) set_course_entry(out, course, 7);
    for (int out : {-1, kPlayers}) set_player_name(out, player);
    EXPECT_EQ(image(), before);

    put_game_line(kGameLines - 1, g);
    set_current_line(kGameLines - 1);
    set_course_entry(kCourses - 1, course, 7);
    set_player_name(kPlayers - 1, player);
    EXPECT_STREQ(book().lines[kGameLines - 1].place, g.place);
    EXPECT_EQ(book().current_line, kGameLines - 1);
    EXPECT_STREQ(courses().names[kCourses - 1], course);
    EXPECT_EQ(courses().numbers[kCourses - 1], 7);
    EXPECT_STREQ(players().names[kPlayers - 1], player);
}

// Alt-D's change: every line moves up one, the oldest goes and the last line is blank.
TEST_F(GameFileTest, DroppingTheOldestLineMovesEveryLineUp) {
    for (int i = 0; i < kGameLines; ++i) open_book.lines[i].strokes = float(i + 1);
    drop_oldest_game_line();
    for (int i = 0; i + 1 < kGameLines; ++i) EXPECT_EQ(book().lines[i].strokes, float(i + 2));
    GameLine blank;
    blank_game_line(blank);
    EXPECT_EQ(line_bytes(kGameLines - 1),
              std::string(reinterpret_cast<const char*>(&blank), kLine));
}
