// The order games go into a book: by day, whatever a file's order, the export's line numbers
// kept as the book's own order; and a command naming many files is those files imported one
// after another.
#include <filesystem>
#include <string>
#include <vector>

#include "records/game.h"
#include "tests/support/data_files.h"
#include "tests/support/import_run.h"
#include "tests/support/seed_book.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> dates_of(const std::string& player) {
    std::vector<std::string> dates;
    for (const GameLine& g : games_of(player)) dates.push_back(unpadded(g.date, sizeof g.date));
    return dates;
}

TEST_F(ImportFolderTest, GamesGoInByDayWhateverTheFilesOrder) {
    ASSERT_TRUE(seed_book("."));
    // Newest first, as apps list rounds; two of one day keep the file's order.
    write_whole("ANN-games.csv",
                "Date,Course,Strokes\r\n9/1/2024,COURSE 01,90\r\n7/1/2024,COURSE 01,85\r\n"
                "7/1/2024,COURSE 02,86\r\n5/1/2024,COURSE 01,80\r\n");
    ASSERT_EQ(import_with({"ANN-games.csv"}).status, 0);
    EXPECT_EQ(dates_of("ANN"),
              (std::vector<std::string>{"5/1/2024", "7/1/2024", "7/1/2024", "9/1/2024"}));
    EXPECT_EQ(games_of("ANN")[1].strokes, 85);

    // The export's line numbers are the book's order, even where it is not the days' order
    // and however the rows were sorted since.
    write_whole("BOB-games.csv",
                "Line,Date,Place,Par,Rate,Play,Shot\r\n2,5/1/2024,COURSE 01,72,70,18,80\r\n"
                "1,9/1/2024,COURSE 01,72,70,18,90\r\n3,7/1/2024,COURSE 01,72,70,18,85\r\n");
    ASSERT_EQ(import_with({"BOB-games.csv"}).status, 0);
    EXPECT_EQ(dates_of("BOB"), (std::vector<std::string>{"9/1/2024", "5/1/2024", "7/1/2024"}));

    // Games put into that book go in by day around its own order, which is told once.
    write_whole("more.csv",
                "Player,Date,Course,Strokes\r\nBOB,8/1/2024,COURSE 01,88\r\n"
                "BOB,4/1/2024,COURSE 01,84\r\n");
    write_whole("late.csv", "Player,Date,Course,Strokes\r\nBOB,10/1/2024,COURSE 01,91\r\n");
    Imported ran = import_with({"more.csv", "late.csv"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(dates_of("BOB"), (std::vector<std::string>{"4/1/2024", "8/1/2024", "9/1/2024",
                                                         "5/1/2024", "7/1/2024", "10/1/2024"}));
    const std::string note =
        "BOB.seq:2: dated before the line above it; the book's order is kept, the games go in "
        "by day around it\n";
    size_t at = ran.out.find(note);
    EXPECT_NE(at, std::string::npos) << ran.out;
    EXPECT_EQ(ran.out.find(note, at + 1), std::string::npos) << ran.out;
}

// The data files of a folder, the lock left out.
std::map<std::string, std::string> folder_book(const std::string& dir) {
    std::map<std::string, std::string> files = directory_files(dir);
    files.erase(".varlo.lock");
    return files;
}

// "varlo-import A B" leaves the book "varlo-import A; varlo-import B" leaves, whatever the two
// files hold: the same games, copies, other orders, other shapes.
TEST_F(ImportFolderTest, OneCommandIsItsFilesOneAfterAnother) {
    const std::string plain = "Player,Date,Course,Strokes\r\n";
    const std::string round = "JOHN,6/1/2026,COURSE 01,80\r\n";
    std::string by_hole = "Player,Date,Course,Hole,Strokes\r\n";
    for (int h = 1; h <= 18; ++h)
        by_hole +=
            "JOHN,2026-06-01,course 01," + std::to_string(h) + "," + (h <= 8 ? "5" : "4") + "\r\n";
    std::string holes_header = "Player,Date,Course,Strokes";
    std::string holes_row = "JOHN,06/01/2026,COURSE 01,80";
    for (int h = 1; h <= 18; ++h) {
        holes_header += ",Hole " + std::to_string(h);
        holes_row += h <= 8 ? ",5" : ",4";
    }
    struct Pair {
        const char* what;
        std::string a, b;
    } pairs[] = {
        {"the same game in both", plain + round, plain + round},
        {"twice in one, once in the other", plain + round + round, plain + round},
        {"once in one, twice in the other", plain + round, plain + round + round},
        {"the second re-saved with other date forms",
         plain + round + "MARY,7/1/2026,COURSE 02,81\r\n",
         plain + "JOHN,2026-06-01,COURSE 01,80\r\nMARY,07/01/26,course 02,81\r\n"},
        {"newest first, then a game between", plain + "JOHN,9/1/2026,COURSE 01,90\r\n" + round,
         plain + "JOHN,7/1/2026,COURSE 01,85\r\nJOHN,6/1/2026,COURSE 01,80\r\n"},
        {"the export's shape, then plain rows",
         "Line,Date,Place,Par,Rate,Play,Shot\r\n1,9/1/2026,COURSE 01,72,70,18,90\r\n"
         "2,5/1/2026,COURSE 01,72,70,18,80\r\n",
         plain + "JOHN,5/1/2026,COURSE 01,80\r\nJOHN,6/1/2026,COURSE 01,81\r\n"},
        {"rows of one hole, then the same round as one row", by_hole,
         holes_header + "\r\n" + holes_row + "\r\n"},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.what);
        for (const char* dir : {"one", "two"}) {
            fs::remove_all(dir);
            fs::create_directory(dir);
            ASSERT_TRUE(seed_book(dir));
        }
        write_whole("JOHN-games.csv", p.a);  // named so for the file without a player column
        write_whole("b.csv", p.b);
        // --data enters the folder: each run starts from here again.
        auto in = [root = fs::current_path()](std::vector<std::string> args) {
            Imported ran = import_with(args);
            fs::current_path(root);
            return ran;
        };
        Imported both = in({"--data", "one", "JOHN-games.csv", "b.csv"});
        ASSERT_EQ(both.status, 0) << both.err;
        ASSERT_EQ(in({"--data", "two", "JOHN-games.csv"}).status, 0);
        ASSERT_EQ(in({"--data", "two", "b.csv"}).status, 0);
        EXPECT_TRUE(folder_book("one") == folder_book("two"));
        EXPECT_EQ(both.out.find("JOHN: 0 games added"), std::string::npos) << both.out;
    }
}

}  // namespace
