// Files as golf apps, watches and spreadsheets write them: each shape read as the games it
// holds, or refused at line 1 with the column that would settle it; rows of one hole put
// together into rounds.
#include <string>
#include <vector>

#include "records/game.h"
#include "tests/support/data_files.h"
#include "tests/support/import_run.h"
#include "tests/support/seed_book.h"

namespace {

// The header cells "Hole 1" .. "Hole 18" after prefix, each as prefix + number + suffix.
std::string holes(const std::string& prefix, const std::string& suffix = "") {
    std::string text;
    for (int h = 1; h <= 18; ++h) text += "," + prefix + std::to_string(h) + suffix;
    return text;
}

// The cells of one row: from the first hole to the last, each stroke given, the rest empty.
std::string strokes(int first, int last, int each) {
    std::string text;
    for (int h = 1; h <= 18; ++h)
        text += "," + (h >= first && h <= last ? std::to_string(each) : "");
    return text;
}

// A game as a test expects it: its stored date, holes played, strokes and two holes.
struct Game {
    std::string date;
    float holes_played, strokes;
    int hole1, hole18;
};

void expect_games(const std::string& player, const std::vector<Game>& want) {
    std::vector<GameLine> got = games_of(player);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(unpadded(got[i].date, sizeof got[i].date), want[i].date);
        EXPECT_EQ(got[i].holes_played, want[i].holes_played);
        EXPECT_EQ(got[i].strokes, want[i].strokes);
        EXPECT_EQ(got[i].hole[1], want[i].hole1);
        EXPECT_EQ(got[i].hole[18], want[i].hole18);
    }
}

// One row per hole, as a GPS app writes a round: date, course, hole, its par, strokes, putts.
std::string hole_rows(const std::string& date, int first, int last, int strokes) {
    std::string text;
    for (int h = first; h <= last; ++h)
        text +=
            date + ",COURSE 01," + std::to_string(h) + ",4," + std::to_string(strokes) + ",2\r\n";
    return text;
}

TEST_F(ImportFolderTest, EachShapeOfFileGivesItsGames) {
    const std::string gps = "Date,Course,Hole Number,Hole Par,Strokes,Putts\r\n";
    struct Case {
        const char* what;
        std::string text;
        std::vector<Game> games;
    } cases[] = {
        {"per-hole pars beside the strokes are a games file, the pars not read",
         "Date,Course,Strokes" + holes("Hole ") + holes("Par ") + "\r\n2024-06-01,COURSE 01,72" +
             strokes(1, 18, 4) + strokes(1, 18, 4) + "\r\n",
         {{"06/01/2024", 18, 72, 4, 4}}},
        {"one row per hole: each player, day and course is one round, wherever its rows are",
         gps + hole_rows("2024-06-01", 1, 9, 4) + hole_rows("2024-06-02", 1, 9, 5) +
             hole_rows("2024-06-01", 10, 18, 4) + hole_rows("2024-06-02", 10, 18, 6),
         {{"06/01/2024", 18, 72, 4, 4}, {"06/02/2024", 18, 99, 5, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(seed_book("."));
        write_whole("KAI-games.csv", c.text);
        Imported ran = import_with({"KAI-games.csv"});
        ASSERT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.err, "");
        expect_games("KAI", c.games);
        remove("KAI.seq");
        remove("pl_names.seq");
    }
}

// However wide a row, every cell of a column read is read, and the columns not read are
// counted truly; a cell too long to keep is told, never cut in silence.
TEST_F(ImportFolderTest, NoColumnIsLostHoweverWideTheRow) {
    ASSERT_TRUE(seed_book("."));
    // A watch's export: 33 columns a hole, the strokes first, then 6 more: 600 in all.
    std::string header = "Date,Course,Strokes", row = "6/1/2024,COURSE 01,73";
    for (int h = 1; h <= 18; ++h) {
        header += ",Hole " + std::to_string(h) + " - Strokes";
        row += h == 18 ? ",5" : ",4";
        for (int k = 1; k <= 32; ++k) {
            header += ",Hole " + std::to_string(h) + " - Sensor " + std::to_string(k);
            row += ",0.5";
        }
    }
    for (int k = 1; k <= 3; ++k) header += ",Note " + std::to_string(k), row += ",x";
    write_whole("KAI-games.csv", header + "\r\n" + row + "\r\n");
    Imported ran = import_with({"KAI-games.csv"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    expect_games("KAI", {{"6/1/2024", 18, 73, 4, 5}});
    EXPECT_NE(ran.out.find("and 529 more\n"), std::string::npos) << ran.out.substr(0, 300);

    write_whole("KAI-games.csv",
                "Date,Course,Strokes\r\n6/2/2024,COURSE 01" + std::string(300, ' ') + "X,80\r\n");
    Imported cut = import_with({"KAI-games.csv"});
    EXPECT_EQ(cut.err,
              "KAI-games.csv:2: the Course cell is longer than 256 bytes, more than any field "
              "holds\nvarlo-import: 1 problem, nothing written\n");
}

// Every hole played takes a stroke; without a count of holes played the holes with strokes
// are the holes played; empty, 0 and "-" are a hole not played.
TEST_F(ImportFolderTest, GolfsOwnLimits) {
    const std::string header = "Date,Course,Strokes" + holes("Hole ") + "\r\n";
    const std::string no_strokes = "Date,Course" + holes("H") + "\r\n";
    struct Case {
        const char* what;
        std::string text;
        std::vector<Game> games;  // none: refused with err
        std::string err;
    } cases[] = {
        {"the front nine alone is a round of 9",
         header + "6/1/2024,COURSE 01,45" + strokes(1, 9, 5) + "\r\n",
         {{"6/1/2024", 9, 45, 5, 0}},
         ""},
        {"the back nine alone is a round of 9 on its own nine, its strokes their sum",
         no_strokes + "6/1/2024,COURSE 01" + strokes(10, 18, 6) + "\r\n",
         {{"6/1/2024", 9, 54, 0, 6}},
         ""},
        {"'-' and 0 are holes not played",
         no_strokes + "6/1/2024,COURSE 01,-,0" + strokes(3, 18, 5).substr(2) + "\r\n",
         {{"6/1/2024", 16, 80, 0, 5}},
         ""},
        {"one row per hole, the last two not played",
         "Date,Course,Hole #,Strokes\r\n" +
             [] {
                 std::string t;
                 for (int h = 1; h <= 18; ++h)
                     t += "6/1/2024,COURSE 01," + std::to_string(h) + "," +
                          (h == 17   ? "-"
                           : h == 18 ? "0"
                                     : "5") +
                          "\r\n";
                 return t;
             }(),
         {{"6/1/2024", 16, 80, 5, 0}},
         ""},
        {"fewer strokes than holes played",
         header + "6/1/2024,COURSE 01,10" + strokes(0, 0, 0) + "\r\n",
         {},
         "KAI-games.csv:2: strokes 10 over 18 holes: every hole played takes a stroke\n"
         "varlo-import: 1 problem, nothing written\n"},
        {"under 2.5 a hole is imported with a warning",
         "Date,Course,Strokes,Holes\r\n6/1/2024,COURSE 01,20,9\r\n",
         {{"6/1/2024", 9, 20, 0, 0}},
         "KAI-games.csv:2: warning: strokes 20 over 9 holes are fewer than 2.5 a hole; imported "
         "as they are\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(seed_book("."));
        write_whole("KAI-games.csv", c.text);
        Imported ran = import_with({"KAI-games.csv"});
        EXPECT_EQ(ran.status, c.games.empty() ? 1 : 0);
        EXPECT_EQ(ran.err, c.err);
        expect_games("KAI", c.games);
        remove("KAI.seq");
        remove("pl_names.seq");
    }
}

TEST_F(ImportFolderTest, AShapeNotUnderstoodIsRefusedAtLineOneWithTheColumnThatSettlesIt) {
    const std::string gps = "Date,Course,Hole,Par,Strokes\r\n";
    struct Case {
        std::string text, err;
    } cases[] = {
        {"Date,Course,Putts\r\n6/1/2024,Oak,30\r\n",
         "KAI-games.csv:1: the header looks like games, but no column gives the strokes or a "
         "hole's "
         "strokes (--map COLUMN=strokes names it)"},
        {"Player,Course,Strokes\r\nANN,Oak,80\r\n",
         "KAI-games.csv:1: the header looks like games, but no column gives the date (--map "
         "COLUMN=date names it)"},
        {"Player,Handicap\r\nANN,12\r\n",
         "KAI-games.csv:1: the header looks like a roster, but no column gives the slot (--map "
         "COLUMN=slot names it)"},
        {"Course,Par\r\nOak,72\r\n",
         "KAI-games.csv:1: the header looks like a course directory, but no column gives a rating, "
         "yards, a hole's par or rank (--map COLUMN=mensrating names one)"},
        {"Spieler,Datum\r\nANN,6/1/2024\r\n",
         "KAI-games.csv:1: the header names no games, courses or players (--map COLUMN=FIELD names "
         "a "
         "column)"},
        {gps +
             "6/1/2024,COURSE 01,1,4,5\r\n6/1/2024,COURSE 01,2,4,5\r\n6/1/2024,COURSE 01,1,4,6\r\n",
         "KAI-games.csv:4: hole 1 of the round of line 2 again (line 2 gave it)"},
        {gps + "6/1/2024,COURSE 01,19,4,5\r\n", "KAI-games.csv:2: hole 19 is not 1 to 18"},
        {gps + "6/1/2024,COURSE 01,,4,5\r\n", "KAI-games.csv:2: no hole number"},
    };
    ASSERT_TRUE(seed_book("."));
    auto before = book_files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write_whole("KAI-games.csv", c.text);
        Imported ran = import_with({"KAI-games.csv"});
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.err, c.err + "\nvarlo-import: 1 problem, nothing written\n");
        EXPECT_TRUE(book_files() == before);
    }
}

}  // namespace
