// The import into a data folder: the round trip through the exporter, bad rows refused with
// nothing written, the header's forms, the book that fills at 120 and a folder held by
// another copy.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "export/csv_export.h"
#include "import/command.h"
#include "platform/folder_lock.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "records/scoring.h"
#include "tests/support/data_files.h"
#include "tests/support/memory_stream.h"
#include "tests/support/other_copy.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/seed_book.h"

namespace {

namespace fs = std::filesystem;

struct Ran {
    int status;
    std::string out, err;
};

Ran import(std::vector<std::string> args) {
    std::vector<char*> argv;
    std::string program = "varlo-import";
    argv.push_back(program.data());
    for (std::string& a : args) argv.push_back(a.data());
    MemoryStream out, err;
    int status = import_command(int(argv.size()), argv.data(), out.f, err.f);
    return Ran{status, out.close(), err.close()};
}

// The data files of the folder (the lock file, which any run makes, left out).
std::map<std::string, std::string> data_files() {
    std::map<std::string, std::string> files = directory_files(".");
    files.erase(".varlo.lock");
    for (auto it = files.begin(); it != files.end();)
        it = it->first.ends_with(".csv") || fs::is_directory(it->first) ? files.erase(it)
                                                                        : std::next(it);
    return files;
}

std::string padded(const std::string& text, size_t width) {
    return text + std::string(width - text.size(), ' ') + std::string(1, '\0');
}

// The seeded book with JOHN's 60 games typed in order: each line scored by the program's
// own scoring as the sheet scores it, then saved; "Ann Lee" and "Jos\x82" (whose CSV files
// are named Ann_Lee-games.csv and Jos_-games.csv) have the same games.
void seed_typed_book() {
    ASSERT_TRUE(seed_book("."));
    std::string names = padded("JOHN", 8) + padded("Ann Lee", 8) + padded("Jos\x82", 8);
    for (int i = 3; i < kPlayers; ++i) names += padded("", 8);
    write_whole("pl_names.seq", names);
    blank_names();
    ASSERT_TRUE(load_player_names().ok());
    ASSERT_TRUE(load_file(0).ok());
    for (int i = 0; i < kSeedGames; ++i) {
        current_line = insert_line = i;
        bool do_math = true;
        score_line(do_math);
        ASSERT_FALSE(do_math);
    }
    ASSERT_TRUE(save_file(0).ok());
    write_whole("Ann Lee.seq", read_whole("JOHN.seq"));
    write_whole("Jos\x82.seq", read_whole("JOHN.seq"));
}

GameLine line_of(const std::string& book, int i) {
    GameLine g;
    memcpy(&g, book.data() + size_t(i) * sizeof g, sizeof g);
    return g;
}

class ImportTest : public ConsoleTest {};

TEST_F(ImportTest, AnExportedFolderComesBackByteForByte) {
    seed_typed_book();
    std::map<std::string, std::string> before = data_files();
    ASSERT_EQ(before.size(), 6u);  // the names, three books, the directory and the records
    MemoryStream report;
    ExportOptions options;
    options.out_dir = "out";
    options.out_dir_given = true;
    ASSERT_EQ(export_book(options, report.f), 0) << report.close();
    report.close();
    // The roster the export wrote brings every player back to his slot.
    EXPECT_EQ(read_whole("out/players.csv"),
              "Slot,Player,Games in use\r\n1,JOHN,60\r\n2,Ann Lee,60\r\n3,Jos\xC3\xA9,60\r\n");
    for (const auto& f : before) fs::remove(f.first);
    ASSERT_TRUE(data_files().empty());

    std::vector<std::string> args{"--data", "."};
    for (const auto& e : fs::directory_iterator("out")) args.push_back(e.path().string());
    Ran ran = import(args);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_NE(ran.out.find("JOHN: 60 games added, 0 skipped as already in the book\n"),
              std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find("Ann Lee: 60 games added"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("total: 180 games added, 0 skipped; 60 courses added, 0 replaced, 0 "
                           "left as they were\n"),
              std::string::npos)
        << ran.out;
    std::map<std::string, std::string> after = data_files();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& f : before) EXPECT_TRUE(after[f.first] == f.second) << f.first << " differs";

    // The same files again add nothing and change nothing.
    Ran again = import(args);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("JOHN: 0 games added, 60 skipped as already in the book\n"),
              std::string::npos)
        << again.out;
    EXPECT_NE(again.out.find("COURSE 01 is already in the directory, left as it is"),
              std::string::npos);
    EXPECT_TRUE(data_files() == before);
}

TEST_F(ImportTest, BadRowsAreToldByLineAndNothingIsWritten) {
    ASSERT_TRUE(seed_book("."));
    std::map<std::string, std::string> before = data_files();
    const std::string header = "Player,Date,Course,Strokes,Par\r\n";
    const std::string good = "JOHN,6/6/93,course 01,85,\r\n";
    struct Case {
        std::string row;
        std::string message;
    } cases[] = {
        {"JOHN,6/7/93,NOWHERE,85,\r\n", "unknown course NOWHERE without a par"},
        {"JOHN,02/30/2025,COURSE 02,85,\r\n", "impossible date 02/30/2025"},
        {"JOHN,2025-13-01,COURSE 02,85,\r\n", "impossible date 2025-13-01"},
        {"JOHN,6/8/93,COURSE 02,eighty,\r\n", "strokes eighty not a number"},
        {"JOHN,6/8/93,COURSE 02,85,50\r\n", "par must be over 50"},
        {"JOHN,6/8/93,\xC5\x81\xC3\xB3"
         "dz,85,72\r\n",
         "course \\xc5\\x81\\xc3\\xb3dz: character U+0141 has no code page 437 byte"},
        {"A_NAME_TOO_LONG,6/8/93,COURSE 02,85,\r\n",
         "player A_NAME_TOO_LONG is longer than 8 characters"},
        {"JOHN,6/8/93,,85,\r\n", "no course"},
    };
    for (const Case& c : cases) {
        write_whole("g.csv", header + good + c.row);
        Ran ran = import({"g.csv"});
        EXPECT_EQ(ran.status, 1) << c.row;
        EXPECT_EQ(ran.err,
                  "g.csv:3: " + c.message + "\nvarlo-import: 1 problem, nothing written\n");
        EXPECT_EQ(ran.out, "");
        EXPECT_TRUE(data_files() == before) << c.row;
    }
}

TEST_F(ImportTest, BadCourseAndRosterRowsAreToldLikeGames) {
    ASSERT_TRUE(seed_book("."));  // 60 courses, and JOHN, MARY, PETE in slots 1 to 3
    std::map<std::string, std::string> before = data_files();
    struct Case {
        std::string text, message;
    } cases[] = {
        {"Slot,Player,Games in use\r\n2,ANN,0\r\n", "c.csv:2: slot 2 holds MARY"},
        {"Slot,Player,Games in use\r\n41,ANN,0\r\n", "c.csv:2: slot 41 is not 1 to 40"},
        {"Slot,Player\r\n5,\r\n", "c.csv:2: no player name"},
        {"Slot,Course,Men's rating\r\n61,Oak,seventy\r\n",
         "c.csv:2: mensrating seventy is not a number"},
        {"Course,Par 1\r\n\"Oak, \"\"the old\"\"\",four\r\n", "c.csv:2: par1 four is not a number"},
        {"Course,Yards 1\r\n,300\r\n", "c.csv:2: no course name"},
        {"Course,Record\r\nA Course Name Too Long,1\r\n",
         "c.csv:2: course A Course Name Too Long is longer than 14 characters"},
    };
    for (const Case& c : cases) {
        write_whole("c.csv", c.text);
        Ran ran = import({"c.csv"});
        EXPECT_EQ(ran.status, 1) << c.text;
        EXPECT_EQ(ran.err, c.message + "\nvarlo-import: 1 problem, nothing written\n");
        EXPECT_TRUE(data_files() == before) << c.text;
    }
}

TEST_F(ImportTest, HeadersOfOtherProgramsAndMaps) {
    ASSERT_TRUE(seed_book("."));
    std::map<std::string, std::string> before = data_files();
    write_whole("g.csv", "Player,Date,Course,Strokes,Score\r\nJOHN,6/6/93,COURSE 01,85,85\r\n");
    Ran ambiguous = import({"g.csv"});
    EXPECT_EQ(ambiguous.status, 1);
    EXPECT_EQ(ambiguous.err,
              "g.csv:1: columns \"Strokes\" and \"Score\" both give the strokes (settle it with "
              "--map COLUMN=strokes)\nvarlo-import: 1 problem, nothing written\n");
    EXPECT_TRUE(data_files() == before);
    EXPECT_EQ(import({"--map", "Score=none", "g.csv"}).status, 0);

    // A header the table does not know, read through --map, ";" separated behind a BOM, an
    // ISO date and an accented name.
    write_whole("s.csv",
                "\xEF\xBB\xBF"
                "Spieler;Datum;Platz;Schl\xC3\xA4ge\r\n"
                "Jos\xC3\xA9;2025-06-01;course 02;80\r\n"
                "Jos\xC3\xA9;6/2/25;COURSE 03   ;81\r\n");
    Ran unknown = import({"s.csv"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err,
              "s.csv:1: the header names no games, courses or players\nvarlo-import: 1 problem, "
              "nothing written\n");
    Ran mapped = import({"--map", "Spieler=player", "--map", "Datum=date", "--map", "Platz=course",
                         "--map", "Schläge=strokes", "s.csv"});
    ASSERT_EQ(mapped.status, 0) << mapped.err;
    std::string names = read_whole("pl_names.seq");
    EXPECT_EQ(names.substr(3 * 9, 9), padded("Jos\x82", 8));
    std::string book = read_whole("Jos\x82.seq");
    ASSERT_EQ(book.size(), sizeof(GameLine) * kGameLines);
    GameLine first = line_of(book, 0), second = line_of(book, 1);
    EXPECT_EQ(std::string(first.date, 13), padded("06/01/2025", 12));
    EXPECT_EQ(std::string(first.place, 15), padded("COURSE 02", 14));
    EXPECT_EQ(first.par, 72);
    EXPECT_EQ(first.rating, 70.5f + 0.1f);  // the men's rating of the seeded course 2
    EXPECT_EQ(first.holes_played, 18);
    EXPECT_EQ(first.strokes, 80);
    EXPECT_NE(first.running_handicap, 0);
    EXPECT_EQ(std::string(second.date, 13), padded("6/2/25", 12));
    EXPECT_EQ(std::string(second.place, 15), padded("COURSE 03", 14));
    EXPECT_EQ(line_of(book, 2).running_handicap, 0);

    // An ISO date column is read where the date is empty, and keeps the blanks before a date
    // of the sheet's form.
    write_whole("i.csv",
                "Player,Date,ISO date,Course,Strokes\r\nBOB,,2025-07-04,COURSE 01,79\r\n"
                "BOB,,  7/5/2025,COURSE 01,78\r\n");
    ASSERT_EQ(import({"i.csv"}).status, 0);
    std::string bob = read_whole("BOB.seq");
    EXPECT_EQ(std::string(line_of(bob, 0).date, 13), padded("07/04/2025", 12));
    EXPECT_EQ(std::string(line_of(bob, 1).date, 13), padded("  7/5/2025", 12));
}

TEST_F(ImportTest, StrokesComeFromTheHolesAndAnUnknownCourseTakesTheRowsPar) {
    ASSERT_TRUE(seed_book("."));
    std::string header = "Player,Date,Course,Par,Rating,Holes";
    std::string row = "PETE,7/4/2025,Links,70,,9";
    for (int h = 1; h <= 18; ++h) {
        header += ",H" + std::to_string(h);
        row += h <= 9 ? ",5" : ",";
    }
    write_whole("p.csv", header + "\n" + row + "\n");
    Ran ran = import({"p.csv"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out,
              "PETE: 1 game added, 0 skipped as already in the book\ntotal: 1 game added, 0 "
              "skipped; 0 courses added, 0 replaced, 0 left as they were\n");
    GameLine g = line_of(read_whole("PETE.seq"), 0);
    EXPECT_EQ(std::string(g.place, 15), padded("Links", 14));
    EXPECT_EQ(g.strokes, 45);
    EXPECT_EQ(g.holes_played, 9);
    EXPECT_EQ(g.par, 70);
    EXPECT_EQ(g.rating, 0);
    EXPECT_EQ(g.hole[9], 5);
    EXPECT_EQ(g.hole[10], 0);
    // (45 - 70 / 18 * 9) / 9 strokes over par per hole.
    EXPECT_FLOAT_EQ(g.over_par_per_hole, (45.0f - 35.0f) / 9);
}

TEST_F(ImportTest, TheBookFillsAt120Games) {
    ASSERT_TRUE(seed_book("."));  // JOHN has 60 games
    std::map<std::string, std::string> before = data_files();
    std::string rows[61];
    for (int i = 0; i < 61; ++i)
        rows[i] = std::to_string(i % 12 + 1) + "/" + std::to_string(i % 28 + 1) + "/2026,COURSE 0" +
                  std::to_string(i % 9 + 1) + "," + std::to_string(80 + i) + "\r\n";
    std::string text = "Date,Course,Strokes\r\n";
    for (int i = 0; i < 60; ++i) text += rows[i];
    write_whole("JOHN-games.csv", text + rows[60]);
    Ran full = import({"JOHN-games.csv"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err,
              "JOHN-games.csv:62: the book of JOHN would pass 120 games\nvarlo-import: 1 "
              "problem, nothing written\n");
    EXPECT_TRUE(data_files() == before);

    write_whole("JOHN-games.csv", text);
    Ran fits = import({"JOHN-games.csv"});
    ASSERT_EQ(fits.status, 0) << fits.err;
    std::string book = read_whole("JOHN.seq");
    EXPECT_NE(line_of(book, 119).running_handicap, 0);
    EXPECT_EQ(std::string(line_of(book, 119).date, 13), padded("12/4/2026", 12));
}

TEST_F(ImportTest, NoFreePlayerSlotIsABadRow) {
    std::string names;
    for (int i = 0; i < kPlayers; ++i) names += padded("P" + std::to_string(i), 8);
    write_whole("pl_names.seq", names);
    write_whole("g.csv", "Player,Date,Course,Strokes,Par\nNEWBIE,1/2/2025,Oak,80,72\n");
    Ran ran = import({"g.csv"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err,
              "g.csv:2: no free slot for player NEWBIE\nvarlo-import: 1 problem, nothing "
              "written\n");
    EXPECT_EQ(read_whole("pl_names.seq"), names);
}

TEST_F(ImportTest, ARunningCopyKeepsTheImportOut) {
    ASSERT_TRUE(seed_book("."));
    std::map<std::string, std::string> before = data_files();
    write_whole("g.csv", "Player,Date,Course,Strokes\nMARY,1/2/2025,COURSE 01,80\n");
    OtherCopy varlo;
    ASSERT_TRUE(varlo.hold());
    Ran held = import({"g.csv"});
    EXPECT_EQ(held.status, 1);
    EXPECT_NE(held.err.find("close VARLO first"), std::string::npos) << held.err;
    EXPECT_TRUE(data_files() == before);
    varlo.leave();
    EXPECT_EQ(import({"g.csv"}).status, 0);
}

TEST_F(ImportTest, CoursesAreAddedKeptOrReplacedAndADryRunWritesNothing) {
    ASSERT_TRUE(seed_book("."));
    std::map<std::string, std::string> before = data_files();
    write_whole("courses.csv",
                "Slot,Course,Record,Par,Pro rating,Men's rating,Women's rating,Par 1\r\n"
                "1,course 01,0,71,70,69.5,72,5\r\n"
                "7,New Links,90,70,,68,,4\r\n");
    Ran dry = import({"--dry-run", "courses.csv"});
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out,
              "courses.csv:2: COURSE 01 is already in the directory, left as it is\n"
              "total: 0 games would be added, 0 skipped; 1 course would be added, 0 replaced, 1 "
              "left as they were\ndry run: nothing written\n");
    EXPECT_TRUE(data_files() == before);

    ASSERT_EQ(import({"--replace", "courses.csv"}).status, 0);
    std::string dir = read_whole("co_names.seq"), places = read_whole("places.rnd");
    // The folder had courses, so the new one takes the first free slot and its record.
    EXPECT_EQ(dir.substr(60 * 15, 15), padded("New Links", 14));
    int32_t number;
    memcpy(&number, dir.data() + 1800 + 60 * 4, 4);
    EXPECT_EQ(number, 60);
    CourseRecord added, replaced;
    memcpy(&added, places.data() + 60 * sizeof added, sizeof added);
    memcpy(&replaced, places.data(), sizeof replaced);
    EXPECT_EQ(std::string(added.name, 15), padded("New Links", 14));
    EXPECT_EQ(int(added.total_par), 70);
    EXPECT_EQ(float(added.ratings[1]), 68);
    EXPECT_EQ(int(added.low), 250);
    EXPECT_EQ(std::string(replaced.name, 15), padded("COURSE 01", 14));
    EXPECT_EQ(int(replaced.total_par), 71);
    EXPECT_EQ(float(replaced.ratings[2]), 72);
    int16_t par1;
    memcpy(&par1, reinterpret_cast<char*>(&replaced.par[1]), 2);
    EXPECT_EQ(par1, 5);
}

TEST_F(ImportTest, CommandLine) {
    const std::string usage =
        "Usage: varlo-import [--data DIR] [--dry-run] [--replace]\n"
        "                    [--map COLUMN=FIELD]... FILE.csv...\n";
    Ran help = import({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(usage, 0), 0u);
    EXPECT_NE(help.out.find("--map COLUMN=FIELD"), std::string::npos);
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } wrong[] = {
        {{}, "varlo-import: no CSV file named\n"},
        {{"--force", "g.csv"}, "varlo-import: unknown option --force\n"},
        {{"g.csv", "--data"}, "varlo-import: missing value after --data\n"},
        {{"--map", "Score", "g.csv"}, "varlo-import: --map wants COLUMN=FIELD, not 'Score'\n"},
        {{"--map", "Score=height", "g.csv"},
         "varlo-import: --map wants COLUMN=FIELD, not 'Score=height'\n"},
    };
    for (const Case& c : wrong) {
        Ran ran = import(c.args);
        EXPECT_EQ(ran.status, 2);
        EXPECT_EQ(ran.err, c.err + "Try 'varlo-import --help'.\n");
        EXPECT_EQ(ran.out, "");
    }
    Ran missing = import({"nowhere.csv"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "varlo-import: 'nowhere.csv': No such file or directory, nothing written\n");
    EXPECT_FALSE(fs::exists(".varlo.lock"));
}

}  // namespace
