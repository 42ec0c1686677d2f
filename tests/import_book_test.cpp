// The import into a data folder: the round trip through the exporter, bad rows refused with
// nothing written, the header's forms, the book that fills at 120 and a folder held by
// another copy.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "import/command.h"
#include "records/book_state.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "records/scoring.h"
#include "storage/folder_lock.h"
#include "tests/support/data_files.h"
#include "tests/support/import_run.h"
#include "tests/support/other_copy.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/seed_book.h"

namespace {

namespace fs = std::filesystem;

// The book exported into out/, as a user would before importing it again.
void export_into_out() {
    // ASSERT_TRUE returns only from this helper, not from the test that called it, so the tests
    // wrap the call in ASSERT_NO_FATAL_FAILURE to stop there as well.
    std::string report;
    ASSERT_TRUE(export_into("out", &report)) << report;
}

// Builds a fixed-width text field as the data files hold it: the text, blanks up to width, then a
// NUL, so the result is width + 1 bytes. padded("JOHN", 8) is JOHN, four blanks and the NUL, 9
// bytes. The text must not be longer than width, because the unsigned subtraction would wrap
// around to a huge count.
std::string padded(const std::string& text, size_t width) {
    return text + std::string(width - text.size(), ' ') + std::string(1, '\0');
}

// The seeded book with JOHN's 60 games typed in order: each line scored by the program's
// own scoring as the sheet scores it, then saved; "Ann Lee" and "Jos\x82" (whose CSV files
// are named Ann_Lee-games.csv and Jos_-games.csv) have the same games.
void seed_typed_book() {
    ASSERT_TRUE(seed_book("."));
    // Byte 0x82 is the e with an acute accent in code page 437, the form names have inside the
    // data files. The same name leaves the exporter as the two UTF-8 bytes C3 A9.
    std::string names = padded("JOHN", 8) + padded("Ann Lee", 8) + padded("Jos\x82", 8);
    // Slots without a player are still written, as blanks, so the names file has its full length
    // of kPlayers entries of 9 bytes.
    for (int i = 3; i < kPlayers; ++i) names += padded("", 8);
    write_whole("pl_names.seq", names);
    // The names held in memory are cleared and read back from the file just written, because
    // load_file(0) and save_file(0) go by slot and slot 0 has to mean JOHN.
    blank_names();
    ASSERT_TRUE(load_player_names().ok());
    ASSERT_TRUE(load_file(0).ok());
    for (int i = 0; i < kSeedGames; ++i) {
        // Each line is at once the current and the insertion line, as it is while a user types
        // games one below the other. Going from the first to the last matters, since a running
        // figure builds on the lines before it.
        open_book.current_line = open_book.insert_line = i;
        bool do_math = true;
        score_line(do_math);
        // score_line takes the flag by reference and clears it once the line is scored; a flag
        // still true would mean this line was left without its figures.
        ASSERT_FALSE(do_math);
    }
    ASSERT_TRUE(save_file(0).ok());
    // The other two books are byte copies made after the save, so the three differ in their file
    // name and nothing else.
    write_whole("Ann Lee.seq", read_whole("JOHN.seq"));
    write_whole("Jos\x82.seq", read_whole("JOHN.seq"));
}

// Copies line i out of a book read as bytes; a copy needs no alignment of the string's buffer.
// There is no range check, so the book must hold at least (i + 1) * sizeof(GameLine) bytes.
GameLine line_of(const std::string& book, int i) {
    GameLine g;
    memcpy(&g, book.data() + size_t(i) * sizeof g, sizeof g);
    return g;
}

// Messages show texts as in the C locale unless a test asks for another.
using ImportTest = ImportFolderTest;

// Takes a snapshot of the data files, exports them, deletes them and imports the export into the
// emptied folder. The comparison is of whole files, so padding, slot order and every computed
// figure have to be rebuilt exactly, not just the visible values.
TEST_F(ImportTest, AnExportedFolderComesBackByteForByte) {
    seed_typed_book();
    std::map<std::string, std::string> before = book_files();
    ASSERT_EQ(before.size(), 6u);  // the names, three books, the directory and the records
    ASSERT_NO_FATAL_FAILURE(export_into_out());
    // The roster the export wrote brings every player back to his slot.
    EXPECT_EQ(read_whole("out/players.csv"),
              "Slot,Player,Games in use\r\n1,JOHN,60\r\n2,Ann Lee,60\r\n3,Jos\xC3\xA9,60\r\n");
    // The keys of the snapshot are paths relative to the test's folder. With the originals gone,
    // whatever is there after the import can only have come from the CSV files.
    for (const auto& f : before) fs::remove(f.first);
    ASSERT_TRUE(book_files().empty());

    // The order in which directory_iterator yields entries is unspecified, so courses, roster and
    // games may be named in any order and the result must still be the same.
    std::vector<std::string> args{"--data", "."};
    // The export's files, as out/* names them: its hidden list of them is none.
    for (const auto& e : fs::directory_iterator("out"))
        if (e.path().filename().string()[0] != '.') args.push_back(e.path().string());
    Imported ran = import_with(args);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_NE(ran.out.find("JOHN: 60 games added, 0 skipped as already in the book\n"),
              std::string::npos)
        << ran.out;
    // Three books of 60 games make the total of 180. The 60 courses count as added because the
    // directory was deleted together with the books.
    EXPECT_NE(ran.out.find("Ann Lee: 60 games added"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("total: 180 games added, 0 skipped; 60 courses added, 0 replaced, 0 "
                           "left as they were\n"),
              std::string::npos)
        << ran.out;
    std::map<std::string, std::string> after = book_files();
    // The sizes are compared first because after[...] below creates an empty entry for a name that
    // is absent, and an extra file would not be noticed by the loop at all.
    ASSERT_EQ(after.size(), before.size());
    // EXPECT_TRUE on == instead of EXPECT_EQ keeps the binary contents out of a failure message;
    // the file's name is enough.
    for (const auto& f : before) EXPECT_TRUE(after[f.first] == f.second) << f.first << " differs";

    // The same files again add nothing and change nothing.
    Imported again = import_with(args);
    // All 60 games of a book are recognised here by comparing them with the lines already stored,
    // so a repeated import is harmless to the figures as well as to the count.
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("JOHN: 0 games added, 60 skipped as already in the book\n"),
              std::string::npos)
        << again.out;
    EXPECT_NE(again.out.find("COURSE 01 is already in the directory, left as it is"),
              std::string::npos);
    EXPECT_TRUE(book_files() == before);
}

// Next year by the clock, as the test computes it.
int next_year() {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    // tm_year counts from 1900, so 125 stands for 2025 and gives 2026 here.
    return local.tm_year + 1900 + 1;
}

// Every value the sheet would refuse, and what contradicts itself, is a bad row told with
// what the field takes.
TEST_F(ImportTest, BadRowsAreToldByLineAndNothingIsWritten) {
    ASSERT_TRUE(seed_book("."));
    std::map<std::string, std::string> before = book_files();
    // Nine columns, so each case below needs eight commas. Only two of the hole columns are
    // present, which is enough to set holes against strokes and against the holes played.
    const std::string header = "Player,Date,Course,Strokes,Par,Rating,Holes,Hole 1,Hole 2\r\n";
    // This row is valid and comes first in every file. It proves that one bad row holds back the
    // good ones too, and it also has the course in lower case, which must match COURSE 01.
    const std::string good = "JOHN,6/6/93,course 01,85,,,,,\r\n";
    // The upper limit on years moves with the clock, so the expected messages are put together at
    // run time.
    const std::string next = std::to_string(next_year());
    // Each row is meant to break one rule, with the other cells valid. For the hole cases, 4 + 5
    // is 9 against strokes of 8, and then two holes with strokes against a count of 1. The arrow
    // U+2190 has a code page 437 byte, 0x1B, but that is a control character. The literal before
    // "dz" is split because a hex escape would otherwise swallow the d as another digit.
    struct Case {
        std::string row;
        std::string message;
    } cases[] = {
        {"JOHN,6/7/93,NOWHERE,85,,,,,", "unknown course NOWHERE without a par"},
        {"JOHN,6/7/93,NOWHERE,85,72,,,,",
         "unknown course NOWHERE without a rating (a Rating column gives it, 0 for none)"},
        {",6/8/93,COURSE 02,85,,,,,", "the Player cell is empty"},
        {"JOHN,,COURSE 02,85,,,,,", "the Date cell is empty"},
        {"JOHN,6/8/93,,85,,,,,", "the Course cell is empty"},
        {"JOHN,02/30/2025,COURSE 02,85,,,,,", "date 02/30/2025 is no day of the calendar"},
        {"JOHN,2025-13-01,COURSE 02,85,,,,,", "date 2025-13-01 is no day of the calendar"},
        {"JOHN,31/12/2024,COURSE 02,85,,,,,",
         "date 31/12/2024 is not month/day/year (--day-first reads day/month/year)"},
        {"JOHN,12-31-2024,COURSE 02,85,,,,,",
         "date 12-31-2024 is in no form the import reads (month/day/year, year-month-day, "
         "day.month.year)"},
        {"JOHN,6/8/1899,COURSE 02,85,,,,,", "date 6/8/1899: the year is not 1900 to " + next},
        {"JOHN,2100-01-01,COURSE 02,85,,,,,", "date 2100-01-01: the year is not 1900 to " + next},
        {"JOHN,1/1/0000,COURSE 02,85,,,,,", "date 1/1/0000: the year is not 1900 to " + next},
        {"JOHN,6/8/93,COURSE 02,eighty,,,,,",
         "strokes eighty: the sheet takes whole numbers 1 to 999"},
        {"JOHN,6/8/93,COURSE 02,9999,,,,,", "strokes 9999: the sheet takes whole numbers 1 to 999"},
        {"JOHN,6/8/93,COURSE 02,10000,,,,,",
         "strokes 10000: the sheet takes whole numbers 1 to 999"},
        {"JOHN,6/8/93,COURSE 02,88.5,,,,,", "strokes 88.5: the sheet takes whole numbers 1 to 999"},
        {"JOHN,6/8/93,COURSE 02,1e2,,,,,", "strokes 1e2: the sheet takes whole numbers 1 to 999"},
        {"JOHN,6/8/93,COURSE 02,3,,,,,", "strokes 3: a game of 3 strokes or fewer is never scored"},
        {"JOHN,6/8/93,COURSE 02,85,50,,,,", "par 50: the sheet takes whole numbers 51 to 99"},
        {"JOHN,6/8/93,COURSE 02,85,1000,,,,", "par 1000: the sheet takes whole numbers 51 to 99"},
        {"JOHN,6/8/93,COURSE 02,85,72.5,,,,", "par 72.5: the sheet takes whole numbers 51 to 99"},
        {"JOHN,6/8/93,COURSE 02,85,,-5,,,", "rating -5: the sheet takes 50.1 to 9999"},
        {"JOHN,6/8/93,COURSE 02,85,,50,,,", "rating 50: the sheet takes 50.1 to 9999"},
        {"JOHN,6/8/93,COURSE 02,85,,70.55,,,", "rating 70.55: the sheet takes 50.1 to 9999"},
        {"JOHN,6/8/93,COURSE 02,85,,,9.5,,",
         "holes played 9.5: the sheet takes whole numbers 1 to 18"},
        {"JOHN,6/8/93,COURSE 02,85,,,19,,",
         "holes played 19: the sheet takes whole numbers 1 to 18"},
        {"JOHN,6/8/93,COURSE 02,85,,,,99,",
         "strokes on hole 1 99: the hole entry takes whole numbers 0 to 35"},
        {"JOHN,6/8/93,COURSE 02,8,,,,4,5", "the holes' strokes add up to 9, not to the strokes 8"},
        {"JOHN,6/8/93,COURSE 02,9,,,1,4,5", "strokes on 2 holes, but holes played is 1"},
        {"JOHN,6/8/93,\xC5\x81\xC3\xB3"
         "dz,85,72,,,,",
         "course \\xc5\\x81\\xc3\\xb3dz: character U+0141 has no code page 437 byte"},
        {"JOHN,6/8/93,\xE2\x86\x90x,85,72,70,,,",
         "course \\xe2\\x86\\x90x holds a control character, which no field takes"},
        {"A_NAME_TOO_LONG,6/8/93,COURSE 02,85,,,,,",
         "player A_NAME_TOO_LONG is longer than 8 characters"},
        {".seq,6/8/93,COURSE 02,85,,,,,",
         "player .seq would make its score file a hidden file (a name beginning with .)"},
        {"-rf,6/8/93,COURSE 02,85,,,,,",
         "player -rf would make its score file's name read as an option (a name beginning with -)"},
        {"Co_Names,6/8/93,COURSE 02,85,,,,,",
         "player Co_Names would name the file of the names or of the course directory"},
    };
    for (const Case& c : cases) {
        write_whole("g.csv", header + good + c.row + "\r\n");
        Imported ran = import_with({"g.csv"});
        EXPECT_EQ(ran.status, 1) << c.row;
        // The whole of the error output is compared, so a second problem reported for the same row
        // would fail the case too.
        EXPECT_EQ(ran.err,
                  "g.csv:3: " + c.message + "\nvarlo-import: 1 problem, nothing written\n");
        // Nothing goes to standard output on a refusal, not even the list of columns read.
        EXPECT_EQ(ran.out, "");
        // The snapshot taken before the loop serves all cases, because no case may change a file.
        // One that did would make the later ones fail as well.
        EXPECT_TRUE(book_files() == before) << c.row;
    }
}

// A value the sheet takes but no golfer plays is imported, with a warning line.
TEST_F(ImportTest, UnlikelyValuesAreImportedWithAWarning) {
    ASSERT_TRUE(seed_book("."));
    // The first row has 999 strokes over 18 holes, 55.5 a hole against the limit of 10. The second
    // has a rating 128 above the par of 72, against the limit of 15. Its par is not in the file
    // and comes from the course.
    write_whole("g.csv",
                "Player,Date,Course,Strokes,Holes,Rating\r\n"
                "JOHN,6/8/93,COURSE 02,999,18,\r\n"
                "JOHN,6/9/93,COURSE 02,85,18,200\r\n");
    Imported ran = import_with({"g.csv"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    // Warnings share the error stream with refusals but leave the status at 0 and have no closing
    // line about nothing being written.
    EXPECT_EQ(ran.err,
              "g.csv:2: warning: strokes 999 over 18 holes are more than 10 a hole; imported as "
              "they are\n"
              "g.csv:3: warning: rating 200 is more than 15 from the par 72; imported as it is\n");
    EXPECT_NE(ran.out.find("JOHN: 2 games added"), std::string::npos) << ran.out;
}

TEST_F(ImportTest, BadCourseAndRosterRowsAreToldLikeGames) {
    ASSERT_TRUE(seed_book("."));  // 60 courses, and JOHN, MARY, PETE in slots 1 to 3
    std::map<std::string, std::string> before = book_files();
    // The header decides what kind of file it is: Slot with Player is a roster, a Course column
    // without games is a course file. Messages give the field's own name, mensrating or par1, not
    // the heading in the file. The quoted name, once its doubled quotes are undone, is Oak, "the
    // old" with exactly 14 characters, so its length is no problem and only the par is.
    struct Case {
        std::string text, message;
    } cases[] = {
        {"Slot,Player,Games in use\r\n41,ANN,0\r\n", "c.csv:2: slot 41 is not 1 to 40"},
        {"Slot,Player\r\n5,\r\n", "c.csv:2: the Player cell is empty"},
        {"Slot,Player\r\n5,.hidden\r\n",
         "c.csv:2: player .hidden would make its score file a hidden file (a name beginning "
         "with .)"},
        {"Slot,Course,Men's rating\r\n61,Oak,seventy\r\n",
         "c.csv:2: mensrating seventy: the card takes 0 to 9999"},
        {"Course,Par 1\r\n\"Oak, \"\"the old\"\"\",four\r\n",
         "c.csv:2: par1 four: the card takes whole numbers 0 to 99"},
        {"Course,Yards 1\r\nOak,1000\r\n",
         "c.csv:2: yards1 1000: the card takes whole numbers 0 to 999"},
        {"Course,Yards 1\r\n,300\r\n", "c.csv:2: the Course cell is empty"},
        {"Course,Record\r\nA Course Name Too Long,1\r\n",
         "c.csv:2: course A Course Name Too Long is longer than 14 characters"},
    };
    for (const Case& c : cases) {
        write_whole("c.csv", c.text);
        Imported ran = import_with({"c.csv"});
        EXPECT_EQ(ran.status, 1) << c.text;
        EXPECT_EQ(ran.err, c.message + "\nvarlo-import: 1 problem, nothing written\n");
        EXPECT_TRUE(book_files() == before) << c.text;
    }
}

TEST_F(ImportTest, HeadersOfOtherProgramsAndMaps) {
    ASSERT_TRUE(seed_book("."));
    std::map<std::string, std::string> before = book_files();
    write_whole("g.csv", "Player,Date,Course,Strokes,Gross\r\nJOHN,6/6/93,COURSE 01,85,85\r\n");
    Imported ambiguous = import_with({"g.csv"});
    EXPECT_EQ(ambiguous.status, 1);
    EXPECT_EQ(ambiguous.err,
              "g.csv:1: columns \"Strokes\" and \"Gross\" both give the strokes (settle it with "
              "--map COLUMN=strokes or --map 5=none)\nvarlo-import: 1 problem, nothing written\n");
    EXPECT_TRUE(book_files() == before);
    // This import succeeds and writes, so the snapshot taken above no longer describes the folder
    // from here on.
    EXPECT_EQ(import_with({"--map", "Gross=none", "g.csv"}).status, 0);

    // A header the table does not know, read through --map, ";" separated behind a BOM, an
    // ISO date and an accented name.
    write_whole("s.csv",
                "\xEF\xBB\xBF"
                "Spieler;Datum;Platz;Schl\xC3\xA4ge\r\n"
                "Jos\xC3\xA9;2025-06-01;course 02;80\r\n"
                "Jos\xC3\xA9;6/2/25;COURSE 03   ;81\r\n");
    Imported unknown = import_with({"s.csv"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err,
              "s.csv:1: the header names no games, courses or players (--map COLUMN=FIELD names a "
              "column)\nvarlo-import: 1 problem, nothing written\n");
    // Four mappings give the minimum for a game: player, date, course and strokes. Par, rating and
    // holes played then have to come from the directory and from defaults.
    Imported mapped = import_with({"--map", "Spieler=player", "--map", "Datum=date", "--map",
                                   "Platz=course", "--map", "Schläge=strokes", "s.csv"});
    ASSERT_EQ(mapped.status, 0) << mapped.err;
    std::string names = read_whole("pl_names.seq");
    // The seeded roster fills slots 0 to 2, so the new player gets slot 3, which begins at byte 27
    // of the names file. The UTF-8 accent has become the single byte 0x82.
    EXPECT_EQ(names.substr(3 * 9, 9), padded("Jos\x82", 8));
    std::string book = read_whole("Jos\x82.seq");
    // A new player's book is created at its full length, all kGameLines lines, although only two
    // games are in it.
    ASSERT_EQ(book.size(), sizeof(GameLine) * kGameLines);
    GameLine first = line_of(book, 0), second = line_of(book, 1);
    // The ISO date is rewritten in the sheet's month/day/year form with leading zeros. Reading 13
    // bytes takes in the field's 12 and its NUL.
    EXPECT_EQ(std::string(first.date, 13), padded("06/01/2025", 12));
    // The row says "course 02"; what gets stored is the directory's spelling.
    EXPECT_EQ(std::string(first.place, 15), padded("COURSE 02", 14));
    EXPECT_EQ(first.par, 72);
    EXPECT_EQ(first.rating, 70.5f + 0.1f);  // the men's rating of the seeded course 2
    // Without a column for holes played or any hole scores, a full round of 18 is assumed.
    EXPECT_EQ(first.holes_played, 18);
    EXPECT_EQ(first.strokes, 80);
    // A running handicap other than 0 shows that the import scored the line and did not merely
    // copy the cells.
    EXPECT_NE(first.running_handicap, 0);
    // A date already in the sheet's form is kept as written: no zeros are added and the year stays
    // at two digits.
    EXPECT_EQ(std::string(second.date, 13), padded("6/2/25", 12));
    EXPECT_EQ(std::string(second.place, 15), padded("COURSE 03", 14));
    // The line after the two games is still unused, and a running handicap of 0 marks it so.
    EXPECT_EQ(line_of(book, 2).running_handicap, 0);

    // An ISO date column is read where the date is empty, and keeps the blanks before a date
    // of the sheet's form.
    write_whole("i.csv",
                "Player,Date,ISO date,Course,Strokes\r\nBOB,,2025-07-04,COURSE 01,79\r\n"
                "BOB,,  7/5/2025,COURSE 01,78\r\n");
    ASSERT_EQ(import_with({"i.csv"}).status, 0);
    std::string bob = read_whole("BOB.seq");
    EXPECT_EQ(std::string(line_of(bob, 0).date, 13), padded("07/04/2025", 12));
    EXPECT_EQ(std::string(line_of(bob, 1).date, 13), padded("  7/5/2025", 12));
}

// The file has no Strokes column, so the nine fives have to be added up to 45. Links is not in the
// seeded directory; the row's own par and rating stand in for it, and the course is not added.
TEST_F(ImportTest, StrokesComeFromTheHolesAndAnUnknownCourseTakesTheRowsPar) {
    ASSERT_TRUE(seed_book("."));
    std::string header = "Player,Date,Course,Par,Rating,Holes";
    // The rating of 0 says there is none, which differs from an empty cell: for an unknown course
    // an empty one is refused.
    std::string row = "PETE,7/4/2025,Links,70,0,9";
    for (int h = 1; h <= 18; ++h) {
        header += ",H" + std::to_string(h);
        // Holes 10 to 18 get empty cells, keeping the row as wide as the header while giving no
        // strokes for them.
        row += h <= 9 ? ",5" : ",";
    }
    // Lines end in a bare newline here, which the import has to take as readily as a carriage
    // return and newline.
    write_whole("p.csv", header + "\n" + row + "\n");
    Imported ran = import_with({"p.csv"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    std::string holes;
    for (int h = 1; h <= 18; ++h)
        holes += ", \"H" + std::to_string(h) + "\" as hole" + std::to_string(h);
    // The exact comparison also fixes the singular "1 game" against the plural used for 0.
    EXPECT_EQ(ran.out,
              "p.csv: columns read: \"Player\" as player, \"Date\" as date, \"Course\" as course, "
              "\"Par\" as par, \"Rating\" as rating, \"Holes\" as holes" +
                  holes +
                  "\nPETE: 1 game added, 0 skipped as already in the book\ntotal: 1 game added, 0 "
                  "skipped; 0 courses added, 0 replaced, 0 left as they were\n");
    GameLine g = line_of(read_whole("PETE.seq"), 0);
    EXPECT_EQ(std::string(g.place, 15), padded("Links", 14));
    EXPECT_EQ(g.strokes, 45);
    EXPECT_EQ(g.holes_played, 9);
    EXPECT_EQ(g.par, 70);
    // The given 0 is stored as it is and not replaced by some course's rating.
    EXPECT_EQ(g.rating, 0);
    // hole[] is indexed by hole number from 1, so hole[9] is the last one played and hole[10] the
    // first without a score.
    EXPECT_EQ(g.hole[9], 5);
    EXPECT_EQ(g.hole[10], 0);
    // (45 - 70 / 18 * 9) / 9 strokes over par per hole.
    EXPECT_FLOAT_EQ(g.over_par_per_hole, (45.0f - 35.0f) / 9);
}

TEST_F(ImportTest, TheBookFillsAt120Games) {
    ASSERT_TRUE(seed_book("."));  // JOHN has 60 games
    std::map<std::string, std::string> before = book_files();
    // One row more than fits. Months repeat every 12 rows and days every 28, so the pair repeats
    // only after 84, and no two of these 61 rows fall on the same day. Strokes from 80 to 140 stay
    // below 10 a hole.
    std::string rows[61];
    for (int i = 0; i < 61; ++i)
        rows[i] = std::to_string(i % 12 + 1) + "/" + std::to_string(i % 28 + 1) + "/2026,COURSE 0" +
                  std::to_string(i % 9 + 1) + "," + std::to_string(80 + i) + "\r\n";
    // There is no Player column; the player is taken from the file name, JOHN-games.csv.
    std::string text = "Date,Course,Strokes\r\n";
    for (int i = 0; i < 60; ++i) text += rows[i];
    write_whole("JOHN-games.csv", text + rows[60]);
    Imported full = import_with({"JOHN-games.csv"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err,
              "JOHN-games.csv:62: the book of JOHN would pass 120 games\nvarlo-import: 1 "
              "problem, nothing written\n");
    EXPECT_TRUE(book_files() == before);

    // The same file without its last row: 60 + 60 is exactly 120, which must still be accepted.
    write_whole("JOHN-games.csv", text);
    Imported fits = import_with({"JOHN-games.csv"});
    ASSERT_EQ(fits.status, 0) << fits.err;
    std::string book = read_whole("JOHN.seq");
    EXPECT_NE(line_of(book, 119).running_handicap, 0);
    // The file's games go in by day: its latest is the book's last.
    EXPECT_EQ(std::string(line_of(book, 119).date, 13), padded("12/24/2026", 12));
}

TEST_F(ImportTest, NoFreePlayerSlotIsABadRow) {
    std::string names;
    // Every slot gets a name, P0 upwards, so none is blank for a newcomer. No other data file is
    // needed, as the row brings its own par and rating for the unknown course.
    for (int i = 0; i < kPlayers; ++i) names += padded("P" + std::to_string(i), 8);
    write_whole("pl_names.seq", names);
    write_whole("g.csv", "Player,Date,Course,Strokes,Par,Rating\nNEWBIE,1/2/2025,Oak,80,72,0\n");
    Imported ran = import_with({"g.csv"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err,
              "g.csv:2: no free slot for player NEWBIE\nvarlo-import: 1 problem, nothing "
              "written\n");
    // The names file must be byte for byte what was written; no existing player may be pushed out
    // to make room.
    EXPECT_EQ(read_whole("pl_names.seq"), names);
}

TEST_F(ImportTest, ARunningCopyKeepsTheImportOut) {
    ASSERT_TRUE(seed_book("."));
    std::map<std::string, std::string> before = book_files();
    // The row itself is valid, so the folder being held is the only thing that can refuse it.
    write_whole("g.csv", "Player,Date,Course,Strokes\nMARY,1/2/2025,COURSE 01,80\n");
    OtherCopy varlo;
    ASSERT_TRUE(varlo.hold());
    Imported held = import_with({"g.csv"});
    EXPECT_EQ(held.status, 1);
    EXPECT_NE(held.err.find("close VARLO first"), std::string::npos) << held.err;
    EXPECT_TRUE(book_files() == before);
    varlo.leave();
    // The same command goes through once the other copy has let go, which shows that the earlier
    // refusal left nothing behind to block a later run.
    EXPECT_EQ(import_with({"g.csv"}).status, 0);
}

TEST_F(ImportTest, CoursesAreAddedKeptOrReplacedAndADryRunWritesNothing) {
    ASSERT_TRUE(seed_book("."));
    std::map<std::string, std::string> before = book_files();
    // The first row repeats a course of the directory in lower case with other figures, the second
    // brings a new one. Together they cover keeping, replacing and adding in one file.
    write_whole("courses.csv",
                "Slot,Course,Record,Par,Pro rating,Men's rating,Women's rating,Par 1\r\n"
                "1,course 01,0,71,70,69.5,72,5\r\n"
                "7,New Links,90,70,,68,,4\r\n");
    Imported dry = import_with({"--dry-run", "courses.csv"});
    ASSERT_EQ(dry.status, 0) << dry.err;
    // A dry run gives the full report in the conditional, "would be added", and still ends with
    // status 0. The line on COURSE 01 shows that an existing course is kept unless --replace is
    // given.
    EXPECT_EQ(dry.out,
              "courses.csv: columns read: \"Slot\" as slot, \"Course\" as course, \"Record\" as "
              "record, \"Par\" as par, \"Pro rating\" as prorating, \"Men's rating\" as "
              "mensrating, \"Women's rating\" as womensrating, \"Par 1\" as par1\n"
              "courses.csv:2: COURSE 01 is already in the directory, left as it is\n"
              "total: 0 games would be added, 0 skipped; 1 course would be added, 0 replaced, 1 "
              "left as they were\ndry run: nothing written\n");
    EXPECT_TRUE(book_files() == before);

    // With --replace the same file now overwrites COURSE 01 and adds New Links.
    ASSERT_EQ(import_with({"--replace", "courses.csv"}).status, 0);
    // The directory starts with the names, 15 bytes each, and has the record numbers after them
    // from byte 1800, 4 bytes each. The 61st entry, index 60, is the first one free after the 60
    // seeded courses, whatever the Slot cell of 7 says.
    std::string dir = read_whole("co_names.seq"), places = read_whole("places.rnd");
    // The folder had courses, so the new one takes the first free slot and its record.
    EXPECT_EQ(dir.substr(60 * 15, 15), padded("New Links", 14));
    int32_t number;
    // The number is copied out by memcpy because a string's bytes carry no promise of alignment
    // for an int32_t.
    memcpy(&number, dir.data() + 1800 + 60 * 4, 4);
    EXPECT_EQ(number, 60);
    CourseRecord added, replaced;
    // Records in places.rnd are found by number times record size: 60 for the added course, 0 for
    // the replaced one.
    memcpy(&added, places.data() + 60 * sizeof added, sizeof added);
    memcpy(&replaced, places.data(), sizeof replaced);
    EXPECT_EQ(std::string(added.name, 15), padded("New Links", 14));
    EXPECT_EQ(int(added.total_par), 70);
    // ratings holds professional, men's and women's in that order, so index 1 is the 68 of the new
    // course and index 2 below the 72 given for COURSE 01.
    EXPECT_EQ(float(added.ratings[1]), 68);
    // The row's Record cell says 90, but low is expected to be 250 in the new course's record.
    EXPECT_EQ(int(added.low), 250);
    EXPECT_EQ(std::string(replaced.name, 15), padded("COURSE 01", 14));
    EXPECT_EQ(int(replaced.total_par), 71);
    EXPECT_EQ(float(replaced.ratings[2]), 72);
    int16_t par1;
    // Like the holes of a game, par is indexed by hole number from 1. Its two bytes are read as a
    // plain int16_t.
    memcpy(&par1, reinterpret_cast<char*>(&replaced.par[1]), 2);
    EXPECT_EQ(par1, 5);
}

TEST_F(ImportTest, CommandLine) {
    const std::string usage =
        "Usage: varlo-import [--data DIR] [--dry-run] [--replace] [--append]\n"
        "                    [--day-first] [--encoding NAME] [--map COLUMN=FIELD]...\n"
        "                    FILE.csv...\n";
    Imported help = import_with({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the very start, so this checks that the help begins
    // with the usage text.
    EXPECT_EQ(help.out.rfind(usage, 0), 0u);
    EXPECT_NE(help.out.find("--map COLUMN=FIELD"), std::string::npos);
    // g.csv is never created in this test. Getting the option's message instead of one about the
    // file shows that the command line is checked in full before any file is opened.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } wrong[] = {
        {{}, "varlo-import: no CSV file named\n"},
        {{"--force", "g.csv"}, "varlo-import: unknown option --force\n"},
        {{"g.csv", "--data"}, "varlo-import: missing value after --data\n"},
        {{"--map", "Score", "g.csv"}, "varlo-import: --map wants COLUMN=FIELD, not 'Score'\n"},
        {{"--map", "foo=bar", "g.csv"},
         "varlo-import: --map: 'bar' is no field (player, date, isodate, course, strokes, "
         "holes, par, rating, weather, hole1..hole18, slot, record, prorating, mensrating, "
         "womensrating, yards1..yards18, par1..par18, hc1..hc18, gamesinuse, holenumber, line, "
         "none)\n"},
        {{"--encoding", "ebcdic", "g.csv"},
         "varlo-import: --encoding takes utf-8, cp1252 or latin1, not 'ebcdic'\n"},
    };
    for (const Case& c : wrong) {
        Imported ran = import_with(c.args);
        // Status 2 is for a wrong command line; a bad file or a bad row gives 1. Only the former
        // is followed by the pointer to --help.
        EXPECT_EQ(ran.status, 2);
        EXPECT_EQ(ran.err, c.err + "Try 'varlo-import --help'.\n");
        EXPECT_EQ(ran.out, "");
    }
    Imported missing = import_with({"nowhere.csv"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "varlo-import: 'nowhere.csv': No such file or directory, nothing written\n");
    // No lock file has appeared, so an import that fails on its input files has not yet claimed
    // the folder.
    EXPECT_FALSE(fs::exists(".varlo.lock"));
}

}  // namespace

namespace {

// The dates of the book's lines in use, trimmed.
std::vector<std::string> book_dates(const std::string& book) {
    std::vector<std::string> dates;
    for (int i = 0; i < kGameLines; ++i) {
        GameLine g = line_of(book, i);
        // Stops at the first line with a running handicap of 0, taken as the end of the book. It
        // therefore suits only books in which no scored game came out at exactly 0.
        if (g.running_handicap == 0) break;
        std::string d(g.date, 12);
        // Cuts the trailing blanks and keeps leading ones. For an all-blank date find_last_not_of
        // gives npos, and npos + 1 wraps to 0, so the result is an empty string.
        dates.push_back(d.substr(0, d.find_last_not_of(' ') + 1));
    }
    return dates;
}

// The added and skipped counts of one player's report line.
std::string counts_of(const Imported& ran, const std::string& player) {
    // The first match in the report is taken, so the name must not also be the end of another name
    // reported earlier. An empty result means the player has no line there.
    size_t at = ran.out.find(player + ": ");
    if (at == std::string::npos) return "";
    // The newline is left out, so a caller compares the whole line and an unexpected ending would
    // fail.
    return ran.out.substr(at, ran.out.find('\n', at) - at);
}

TEST_F(ImportTest, TheSameGameIsTheSameDayCountedNotASet) {
    ASSERT_TRUE(seed_book("."));
    // Two real 9-hole rounds of one day at one course, 45 strokes each, different holes;
    // and two identical rounds: all four arrive, and the file again adds nothing.
    std::string header = "Player,Date,Course,Strokes,Holes";
    for (int h = 1; h <= 9; ++h) header += ",Hole " + std::to_string(h);
    // Nine fives are 45, and so are 4 + 6 + seven fives in the second round. Day, course and total
    // agree and only the holes tell the two apart. The trailing blank after the second course name
    // must not make it another course.
    std::string first = "ANN,7/1/2025,COURSE 01,45,9,5,5,5,5,5,5,5,5,5";
    std::string second = "ANN,7/1/2025,course 01 ,45,9,4,6,5,5,5,5,5,5,5";
    // This round has its nine hole cells empty, and the file holds it twice, so no cell at all
    // distinguishes one copy from the other.
    std::string same = "ANN,7/2/2025,COURSE 01,45,9,,,,,,,,,";
    write_whole("g.csv",
                header + "\r\n" + first + "\r\n" + second + "\r\n" + same + "\r\n" + same + "\r\n");
    Imported ran = import_with({"g.csv"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(counts_of(ran, "ANN"), "ANN: 4 games added, 0 skipped as already in the book");
    Imported again = import_with({"g.csv"});
    // The four are matched one for one with the four in the book. Matching by a set of days would
    // have dropped the second copy in the first import already.
    EXPECT_EQ(counts_of(again, "ANN"), "ANN: 0 games added, 4 skipped as already in the book");
    // A third copy of the same round in the file is one more than the book holds.
    write_whole("g.csv", header + "\r\n" + same + "\r\n" + same + "\r\n" + same + "\r\n");
    Imported third = import_with({"g.csv"});
    // Three copies in the file less the two in the book leave one to add, which brings the book to
    // five games.
    EXPECT_EQ(counts_of(third, "ANN"), "ANN: 1 game added, 2 skipped as already in the book");
    EXPECT_EQ(book_dates(read_whole("ANN.seq")).size(), 5u);
    // One file named twice, or by a second name, is read once: nothing is counted twice.
    write_whole("h.csv", header + "\r\n" + "ANN,7/3/2025,COURSE 01,45,9,,,,,,,,,\r\n");
    // The first mention is read and the two later ones are only announced. Were they read as well,
    // the count rule above would take three copies of the round for three games.
    Imported twice = import_with({"h.csv", "./h.csv", "h.csv"});
    ASSERT_EQ(twice.status, 0) << twice.err;
    EXPECT_EQ(twice.err,
              "varlo-import: './h.csv' is 'h.csv' again: read once\n"
              "varlo-import: 'h.csv' is 'h.csv' again: read once\n");
    EXPECT_EQ(counts_of(twice, "ANN"), "ANN: 1 game added, 0 skipped as already in the book");
    EXPECT_EQ(book_dates(read_whole("ANN.seq")).size(), 6u);
}

TEST_F(ImportTest, AReSavedExportAddsNothing) {
    seed_typed_book();
    ASSERT_NO_FATAL_FAILURE(export_into_out());
    // The CSV files written below are not part of this snapshot, so it stays valid for every
    // resave.
    std::map<std::string, std::string> before = book_files();
    // A US spreadsheet writes the dates without their leading zeros, or with a two-digit
    // year; ISO dates and day-first European dates name the same days.
    std::string csv = read_whole("out/JOHN-games.csv");
    // The seeded dates are MM/DD/2025: each resave writes the same days in another form.
    struct Resave {
        const char* form;  // printf of month and day (day and month when day_first)
        bool day_first;
        std::vector<std::string> options;
    } resaves[] = {
        {"%d/%d/2025", false, {}},
        {"%02d/%02d/25", false, {}},
        {"2025-%02d-%02dT08:15:00", false, {}},
        {"2025-%02d-%02d 08:15", false, {}},
        {"%d/%d/2025 8:15 AM", false, {}},
        {"%d.%d.2025", true, {}},
        {"%02d/%02d/2025", true, {"--day-first"}},
    };
    // The dates are taken from the stored book, not from the CSV text, which makes them
    // independent of the form the exporter writes.
    const std::string stored = read_whole("JOHN.seq");
    for (const Resave& r : resaves) {
        std::string text = csv;
        for (int i = 0; i < kSeedGames; ++i) {
            GameLine g = line_of(stored, i);
            // In MM/DD/2025 the month is at characters 0 and 1 and the day at 3 and 4; each is cut
            // out as two characters so that stoi sees no slash.
            int month = std::stoi(std::string(g.date, 2)),
                day = std::stoi(std::string(g.date + 3, 2));
            char form[40];
            // The numbers are swapped for day-first forms. With dots, 7.4.2025 can be read as day
            // first without an option; with slashes the import needs --day-first to do so.
            snprintf(form, sizeof form, r.form, r.day_first ? day : month,
                     r.day_first ? month : day);
            // An exported row starts with its line number and then has the date. Searching with
            // the line break before and the comma after keeps row 1 from matching row 10 or a
            // number inside a row.
            size_t at = text.find("\r\n" + std::to_string(i + 1) + ",");
            ASSERT_NE(at, std::string::npos);
            // Positions are looked up afresh for each row, because a replacement shorter or longer
            // than the old date shifts everything behind it.
            size_t date_at = text.find(',', at) + 1;
            size_t date_end = text.find(',', date_at);
            text.replace(date_at, date_end - date_at, form);
        }
        write_whole("JOHN-games.csv", text);
        std::vector<std::string> args = r.options;
        args.push_back("JOHN-games.csv");
        Imported ran = import_with(args);
        ASSERT_EQ(ran.status, 0) << r.form << ran.err;
        // All 60 games must be recognised by the day they name. Comparing dates as text would add
        // every one of them again in most of these forms.
        EXPECT_EQ(counts_of(ran, "JOHN"), "JOHN: 0 games added, 60 skipped as already in the book")
            << r.form;
        EXPECT_TRUE(book_files() == before) << r.form;
    }
}

TEST_F(ImportTest, GamesGoIntoTheBookByDateAndTheLinesAfterAreScoredAgain) {
    ASSERT_TRUE(seed_book("."));
    // These three make a book with gaps on both sides and in between, for the second file to fill.
    write_whole("b.csv",
                "Player,Date,Course,Strokes\r\nBOB,3/1/2026,COURSE 01,80\r\n"
                "BOB,5/1/2026,COURSE 02,90\r\nBOB,6/1/2026,COURSE 01,84\r\n");
    ASSERT_EQ(import_with({"b.csv"}).status, 0);
    // Last season's rounds, and one on a day the book has: after the book's game.
    write_whole("f.csv",
                "Player,Date,Course,Strokes\r\nBOB,2025-09-01,COURSE 03,88\r\n"
                "BOB,2025-10-01,COURSE 03,86\r\nBOB,05/01/2026,COURSE 04,99\r\n"
                "BOB,7/1/2026,COURSE 04,79\r\n");
    ASSERT_EQ(import_with({"f.csv"}).status, 0);
    std::string book = read_whole("BOB.seq");
    // On the shared day the game already in the book stays first. The spellings show which is
    // which: 5/1/2026 was there, 05/01/2026 came with the second file.
    EXPECT_EQ(book_dates(book),
              (std::vector<std::string>{"09/01/2025", "10/01/2025", "3/1/2026", "5/1/2026",
                                        "05/01/2026", "6/1/2026", "7/1/2026"}));
    // Every line is scored as the sheet scores the lines typed in this order.
    memcpy(open_book.lines, book.data(), sizeof open_book.lines);
    for (int i = 0; i < 7; ++i) {
        // The imported figures are kept aside before the line is scored over. Each line is then
        // worked out from the lines above it, just recalculated, so an error early in the book
        // would show in the later ones too.
        GameLine g = open_book.lines[i];
        open_book.lines[i].running_handicap = 1;  // stale figures the scoring must replace
        open_book.current_line = open_book.insert_line = i;
        // The open course is reset before each line to a number past the last course and a blank
        // record, so no par or rating can be carried over from the line before.
        open_course.number = kCourses;
        blank_course(open_course.record);
        bool do_math = true;
        score_line(do_math);
        EXPECT_EQ(open_book.lines[i].running_handicap, g.running_handicap) << i;
        EXPECT_EQ(open_book.lines[i].against_handicap, g.against_handicap) << i;
    }

    // --append keeps the lines after the book's.
    write_whole("a.csv", "Player,Date,Course,Strokes\r\nBOB,1/1/2020,COURSE 05,91\r\n");
    ASSERT_EQ(import_with({"--append", "a.csv"}).status, 0);
    // 1/1/2020 is the earliest date of all and still ends up last, so --append puts arrival before
    // date order.
    EXPECT_EQ(book_dates(read_whole("BOB.seq")).back(), "1/1/2020");
}

}  // namespace

namespace {

// Files written the way other programs write them, each with the game it must give.
TEST_F(ImportTest, FilesOfSpreadsheetsWatchesAndAppsGiveTheirGames) {
    // The watch names its date Start Time and has no player column, so the player has to come from
    // the file name. Par and rating are left empty for the course to supply.
    std::string watch_header = "Start Time,Course,Strokes,Par,Rating";
    std::string watch_row = "2024-06-01T08:15:00,COURSE 01,40,,";
    std::string app_header = "Golfer;Date/Time;Club;Score;Gross;Holes played";
    // Score holds +4, strokes relative to par, while Gross holds the 40 that count. Only the
    // second may be read as strokes.
    std::string app_row = "KAI;6/3/2024 8:10 AM;COURSE 02;+4;40;9";
    for (int h = 1; h <= 9; ++h) {
        watch_header +=
            ",Hole " + std::to_string(h) + " - Strokes,Hole " + std::to_string(h) + " - Putts";
        // Hole 1 gets 8 and the other eight get 4, which makes 40. The odd value out is on the
        // first hole so that an index shifted by one, or putts read as strokes, would show.
        watch_row += h == 1 ? ",8,2" : ",4,2";
        app_header += ";Hole " + std::to_string(h) + " Score";
        app_row += h == 1 ? ";8" : ";4";
    }
    // In the German file 71,5 is read as 71.5 and takes precedence over the course's 70.5, which
    // the other cases fall back on. The accented letter is two bytes in UTF-8 and D6 in
    // Windows-1252, and both end up as byte 0x99 of code page 437 in the name of the book's file.
    // Dates with a time or in another order are rewritten with leading zeros; 6/2/2024 is kept.
    struct Case {
        const char* what;
        std::string file, text;
        std::vector<std::string> options;
        std::string player, date;  // the first game's player (a book file) and stored date
        float strokes, rating, holes;
        int hole1;
        std::string out;  // a line the report holds
    } cases[] = {
        {"a German spreadsheet, ';', day.month.year and a decimal comma",
         "de.csv",
         "Spieler;Datum;Platz;Schl\xC3\xA4ge;Rating\r\nJ\xC3\x96RG;31.12.2024;Oak;85;71,5\r\n",
         {"--map", "Spieler=player", "--map", "Datum=date", "--map", "Platz=course", "--map",
          "Schläge=strokes"},
         "J\x99RG",
         "12/31/2024",
         85,
         71.5f,
         18,
         0,
         "J\\xc3\\x96RG: 1 game added"},
        {"a Windows-1252 file",
         "w.csv",
         "Player,Date,Course,Strokes\r\nJ\xD6RG,6/2/2024,Oak,84\r\n",
         {"--encoding", "cp1252"},
         "J\x99RG",
         "6/2/2024",
         84,
         70.5f,
         18,
         0,
         "1 game added"},
        {"a watch's export",
         "KAI-games.csv",
         watch_header + "\r\n" + watch_row + "\r\n",
         {},
         "KAI",
         "06/01/2024",
         40,
         70.5f,
         9,  // the holes with strokes: a watch writes no count of holes played
         8,
         "KAI-games.csv: columns not read: \"Hole 1 - Putts\""},
        {"an app's export",
         "app.csv",
         app_header + "\r\n" + app_row + "\r\n",
         {},
         "KAI",
         "06/03/2024",
         40,
         70.5f,
         9,
         8,
         "app.csv: columns not read: \"Score\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        write_whole("courses.csv",
                    "Course,Par,Men's rating\r\nOak,72,70.5\r\nCOURSE 01,72,70.5\r\n"
                    "COURSE 02,72,70.5\r\n");
        write_whole(c.file, c.text);
        std::vector<std::string> args = c.options;
        // The courses are imported in the same run as the games, so a game row can already use a
        // par and a rating that are not yet in the folder before the run.
        args.push_back("courses.csv");
        args.push_back(c.file);
        Imported ran = import_with(args);
        ASSERT_EQ(ran.status, 0) << ran.err;
        EXPECT_NE(ran.out.find(c.out), std::string::npos) << ran.out;
        GameLine g = line_of(read_whole(c.player + ".seq"), 0);
        EXPECT_EQ(std::string(g.date, 13), padded(c.date, 12));
        EXPECT_EQ(g.strokes, c.strokes);
        EXPECT_EQ(g.rating, c.rating);
        EXPECT_EQ(g.holes_played, c.holes);
        // Files without hole columns expect 0 here, those with them the 8 of the first hole.
        EXPECT_EQ(g.hole[1], c.hole1);
        EXPECT_NE(g.running_handicap, 0);
    }
}

// A file that is not UTF-8 is refused with the way on; names show as UTF-8 in a UTF-8 locale.
TEST_F(ImportTest, TheEncodingIsToldAndNamesShowAsTheLocaleWrites) {
    // D6 opens a two-byte sequence in UTF-8, and the R behind it is no continuation byte, so the
    // text cannot be UTF-8.
    write_whole("w.csv",
                "Player,Date,Course,Strokes,Par,Rating\r\nJ\xD6RG,6/2/2024,Oak,84,72,\r\n");
    Imported refused = import_with({"w.csv"});
    EXPECT_EQ(refused.err,
              "w.csv:2: not UTF-8 text (--encoding cp1252 reads a Windows file, --encoding latin1 "
              "an ISO 8859-1 one)\nvarlo-import: 1 problem, nothing written\n");
    write_whole("u.csv",
                "Player,Date,Course,Strokes,Par,Rating\r\nJ\xC3\x96RG,6/2/2024,Oak,84,72,\r\n");
    Imported plain = import_with({"u.csv"});
    // The same name in UTF-8 passes, as the report has moved on to the course: an empty Rating
    // cell for an unknown course is refused.
    EXPECT_EQ(plain.err,
              "u.csv:2: unknown course Oak without a rating (a Rating column gives it, 0 for "
              "none)\nvarlo-import: 1 problem, nothing written\n");
    write_whole("u.csv",
                "Player,Date,Course,Strokes,Par,Rating\r\nJ\xC3\x96RGEN_LONG,6/2/2024,"
                "Oak,84,72,0\r\n");
    Imported c_locale = import_with({"u.csv"});
    // The locale is still the plain C one, so bytes outside ASCII are shown as \x escapes. The
    // name has 11 characters against the 8 allowed.
    EXPECT_EQ(c_locale.err,
              "u.csv:2: player J\\xc3\\x96RGEN_LONG is longer than 8 characters\nvarlo-import: 1 "
              "problem, nothing written\n");
    // The setting holds for the later imports of this test, and the same file is read again so
    // that only the way the name is shown can differ.
    setenv("LC_ALL", "C.UTF-8", 1);
    Imported utf8 = import_with({"u.csv"});
    EXPECT_EQ(utf8.err,
              "u.csv:2: player J\xC3\x96RGEN_LONG is longer than 8 characters\nvarlo-import: 1 "
              "problem, nothing written\n");
    // A mark that turns the text's direction is shown as its bytes even then.
    write_whole("u.csv",
                "Player,Date,Course,Strokes,Par,Rating\r\nAB\xE2\x80\xAE"
                "CDEFGH,6/2/2024,"
                "Oak,84,72,0\r\n");
    // The name has nine characters with the mark, but the report is about the mark: characters are
    // checked against code page 437 before the length. The escapes keep it from reordering the
    // message on a terminal.
    EXPECT_EQ(import_with({"u.csv"}).err,
              "u.csv:2: player AB\\xe2\\x80\\xaeCDEFGH: character U+202E has no code page 437 "
              "byte\nvarlo-import: 1 problem, nothing written\n");
}

}  // namespace

namespace {

// What is no file to import, or too large, is refused before the folder is touched.
TEST_F(ImportTest, FilesThatCannotBeReadAreToldAsSuch) {
    // Opening a pipe to read would wait for a writer, and here there is none, so the import has to
    // look at the kind of file first.
    ASSERT_EQ(mkfifo("pipe.csv", 0600), 0);
    ASSERT_EQ(mkdir("folder.csv", 0700), 0);
    {
        FILE* big = fopen("big.csv", "w");
        ASSERT_NE(big, nullptr);
        // ftruncate sets the length without writing data, so 1 GiB takes hardly any disk space. It
        // is sixteen times the limit of 64 MiB.
        ASSERT_EQ(ftruncate(fileno(big), 1LL << 30), 0);  // 1 GB, sparse
        fclose(big);
    }
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"pipe.csv", "varlo-import: 'pipe.csv': not a regular file, nothing written\n"},
        {"folder.csv", "varlo-import: 'folder.csv': a folder, not a file, nothing written\n"},
        {"big.csv", "varlo-import: 'big.csv': larger than 64 MiB, nothing written\n"},
    };
    for (const Case& c : cases) {
        Imported ran = import_with({c.file});
        EXPECT_EQ(ran.status, 1) << c.file;
        EXPECT_EQ(ran.err, c.message);
        EXPECT_FALSE(fs::exists(".varlo.lock")) << c.file;
    }
}

// However many bad rows and however long a cell, the report stays short.
TEST_F(ImportTest, ABadFileGivesBoundedOutput) {
    std::string text = "Player,Date,Course,Strokes\r\n";
    text += "JOHN,6/6/93,\"" + std::string(1 << 20, 'x') + "\",85\r\n";
    // Each of these rows has two faults, an unknown course and strokes that are no number, but
    // counts as one problem, so the total is 20000 + 1.
    for (int i = 0; i < 20000; ++i) text += "JOHN,6/6/93,Oak,eighty\r\n";
    write_whole("bad.csv", text);
    Imported ran = import_with({"bad.csv"});
    EXPECT_EQ(ran.status, 1);
    std::vector<std::string> lines;
    for (size_t at = 0; at < ran.err.size();) {
        size_t end = ran.err.find('\n', at);
        lines.push_back(ran.err.substr(at, end - at));
        at = end + 1;
    }
    // 50 problems are written out, then one line for the rest and one summary, which makes 52. The
    // rest is 20001 - 50 = 19951.
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[0],
              "bad.csv:2: the Course cell is longer than 256 bytes, more than any field holds");
    EXPECT_EQ(lines[1], "bad.csv:3: unknown course Oak without a par");
    EXPECT_EQ(lines[50], "... and 19951 more problems");
    EXPECT_EQ(lines[51], "varlo-import: 20001 problems, nothing written");
}

// A holder that is another varlo-import is told as one.
TEST_F(ImportTest, AnotherImportHoldingTheFolderIsToldAsOne) {
    // The pipe lets the child say when it holds the folder. Without that wait the import could run
    // first and find the folder free.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child is a fork of the test program, so it takes the process name the import is to
        // recognise in the holder.
        prctl(PR_SET_NAME, "varlo-import");
        char ok = claim_folder() == FolderAccess::kReadOnly ? 'n' : 'y';
        if (write(ready[1], &ok, 1) != 1) _exit(1);
        // The claim lasts as long as the process lives, so the child sleeps here until it is
        // killed.
        pause();
        // _exit leaves out the exit handlers and the flushing of buffers inherited from the test
        // program, which belong to the parent.
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    write_whole("g.csv", "Player,Date,Course,Strokes\nMARY,1/2/2025,COURSE 01,80\n");
    Imported held = import_with({"g.csv"});
    // The child is ended and reaped as soon as the import has returned, before its results are
    // checked.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(held.status, 1);
    // Nothing was seeded, so COURSE 01 is unknown here and the row would be refused on its own.
    // That only the holder is reported shows the folder is claimed before the rows are judged.
    EXPECT_EQ(held.err, "varlo-import: another varlo-import holds this folder, nothing written\n");
}

}  // namespace

namespace {

// Texts a spreadsheet would run as formulas are written as text, with a leading "'", and
// come back exactly; so does a name that really begins with "'".
TEST_F(ImportTest, FormulaLikeTextsAreWrittenAsTextAndComeBackExactly) {
    ASSERT_TRUE(seed_book("."));
    std::string names = padded("=1+1", 8) + padded("+ANNA", 8) + padded("@x", 8) + padded("'Q", 8);
    for (int i = 4; i < kPlayers; ++i) names += padded("", 8);
    write_whole("pl_names.seq", names);
    // A course's name is stored twice, in its directory entry and at the start of its record in
    // places.rnd. Both are changed, as the two must agree.
    std::string directory = read_whole("co_names.seq"), places = read_whole("places.rnd");
    ASSERT_EQ(directory.substr(0, 15), padded("COURSE 01", 14));
    directory.replace(0, 15, padded("-Links", 14));
    places.replace(0, 15, padded("-Links", 14));
    write_whole("co_names.seq", directory);
    write_whole("places.rnd", places);
    blank_names();
    ASSERT_TRUE(load_player_names().ok());
    ASSERT_TRUE(load_file(0).ok());  // JOHN's book, under the name of slot 0's file
    memcpy(open_book.lines, read_whole("JOHN.seq").data(), sizeof open_book.lines);
    for (int i = 0; i < kSeedGames; ++i) {
        // Games at the first course get its new name as well; left as COURSE 01 they would refer
        // to a course the directory no longer has.
        if (std::string(open_book.lines[i].place, 14) == padded("COURSE 01", 14).substr(0, 14))
            memcpy(open_book.lines[i].place, padded("-Links", 14).data(), 15);
        // Every line is scored again under the new names, so the stored figures are the ones the
        // import will arrive at when it rebuilds the book.
        open_book.current_line = open_book.insert_line = i;
        open_course.number = kCourses;
        bool do_math = true;
        score_line(do_math);
        ASSERT_FALSE(do_math);
    }
    // The weather field is 15 characters and a NUL, and it is set after the scoring on one line
    // only, to have a formula in free text too.
    memcpy(open_book.lines[0].weather, padded("=SUM(A1)", 15).data(), 16);
    // JOHN is no longer in the names, so his file goes and the four players of the new roster each
    // get a copy of the book.
    fs::remove("JOHN.seq");
    for (const char* name : {"=1+1.seq", "+ANNA.seq", "@x.seq", "'Q.seq"})
        write_whole(name, std::string(reinterpret_cast<const char*>(open_book.lines),
                                      sizeof open_book.lines));
    std::map<std::string, std::string> before = book_files();

    ASSERT_NO_FATAL_FAILURE(export_into_out());
    // The quote is put before =, + and @, and before a quote that is really there: 'Q becomes ''Q.
    // Otherwise the import could not tell the added one from the name's own.
    EXPECT_EQ(read_whole("out/players.csv"),
              "Slot,Player,Games in use\r\n1,'=1+1,60\r\n2,'+ANNA,60\r\n3,'@x,60\r\n4,''Q,60\r\n");
    std::string games;
    // Which book comes first is unspecified, but all four hold the same games, so any of them will
    // do.
    for (const auto& e : fs::directory_iterator("out"))
        if (e.path().string().ends_with("-games.csv") && games.empty())
            games = read_whole(e.path().string());
    // Weather and course stand next to each other in a row, so one search covers both, the minus
    // sign at the start of the course included.
    EXPECT_NE(games.find(",'=SUM(A1),'-Links,"), std::string::npos) << games.substr(0, 400);
    EXPECT_NE(read_whole("out/courses.csv").find("\r\n1,'-Links,0,"), std::string::npos);

    for (const auto& f : before) fs::remove(f.first);
    std::vector<std::string> args{"--data", "."};
    // The export's files, as out/* names them: its hidden list of them is none.
    for (const auto& e : fs::directory_iterator("out"))
        if (e.path().filename().string()[0] != '.') args.push_back(e.path().string());
    Imported ran = import_with(args);
    ASSERT_EQ(ran.status, 0) << ran.err;
    std::map<std::string, std::string> after = book_files();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& f : before) EXPECT_TRUE(after[f.first] == f.second) << f.first << " differs";
}

}  // namespace

namespace {

// No line of the book is written over: a line scored to a handicap of exactly 0 stays
// among the book's lines, and a line typed but not scored stays after the games added.
TEST_F(ImportTest, NoLineOfTheBookIsWrittenOver) {
    ASSERT_TRUE(seed_book("."));
    std::string book = read_whole("JOHN.seq");
    GameLine lines[kGameLines];
    memcpy(lines, book.data(), sizeof lines);
    for (int i = 5; i < kGameLines; ++i) blank_game_line(lines[i]);
    lines[2].running_handicap = 0;  // a game whose running handicap came out at exactly 0
    memcpy(lines[5].date, "12/30/2025  ", 12);  // typed on the insertion line, not scored
    memcpy(lines[5].weather, "RAIN           ", 15);
    write_whole("JOHN.seq", std::string(reinterpret_cast<const char*>(lines), sizeof lines));
    // One date lies before all the games and one after them, so the book has to open a gap at its
    // start and another between its last game and the unscored line.
    write_whole("g.csv",
                "Player,Date,Course,Strokes\r\nJOHN,1/1/2020,COURSE 01,80\r\n"
                "JOHN,12/1/2025,COURSE 02,81\r\n");
    Imported ran = import_with({"g.csv"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    std::string after = read_whole("JOHN.seq");
    std::vector<std::string> dates;
    // The dates are read directly and not through book_dates, which would stop at the line with a
    // handicap of 0.
    for (int i = 0; i < 9; ++i) dates.push_back(std::string(line_of(after, i).date, 12));
    // Five games, two added and the unscored line make eight, followed by a blank one. Everything
    // in the old book has moved down by one line for the game of 2020, and the unscored line by
    // two.
    EXPECT_EQ(dates, (std::vector<std::string>{"1/1/2020    ", "01/01/2025  ", "02/02/2025  ",
                                               "03/03/2025  ", "04/04/2025  ", "05/05/2025  ",
                                               "12/1/2025   ", "12/30/2025  ", "            "}));
    EXPECT_EQ(line_of(after, 3).running_handicap, 0);  // the book's line 2, as it was
    // The unscored line has moved from 5 to 7 with its weather, and the check below shows that it
    // was not scored on the way.
    EXPECT_EQ(std::string(line_of(after, 7).weather, 4), "RAIN");
    EXPECT_EQ(line_of(after, 7).running_handicap, 0);
}

}  // namespace
