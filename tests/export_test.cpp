// The CSV export: a seeded data directory exported and read back cell by cell; damaged
// files reported and skipped; existing CSV files kept unless forced.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "export/command.h"
#include "export/csv_export.h"
#include "export/manifest.h"
#include "storage/bounded_wait.h"
#include "storage/files.h"
#include "storage/folder_lock.h"
#include "records/course.h"
#include "records/game.h"
#include "tests/support/data_files.h"
#include "tests/support/export_run.h"
#include "tests/support/fields.h"
#include "tests/support/scripted_terminal.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A small RFC 4180 reader: quoted fields, doubled quotes, CRLF row ends.
Rows parse_csv(const std::string& text) {
    Rows rows(1);
    std::string cell;
    bool quoted = false, in_quotes = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_quotes) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                cell += '"', ++i;
            else if (c == '"')
                in_quotes = false;
            else
                cell += c;
        } else if (c == '"') {
            in_quotes = quoted = true;
        } else if (c == ',') {
            rows.back().push_back(cell), cell.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.back().push_back(cell), cell.clear();
            rows.emplace_back();
            ++i;
        } else {
            cell += c;
        }
    }
    if (rows.back().empty()) rows.pop_back();
    (void)quoted;
    return rows;
}

// What a run of the command gave: its exit status, everything it wrote on standard error,
// and on standard output.
struct Ran {
    int status;
    std::string report;
    std::string out = "";
};

Ran run_command_line(std::vector<std::string> args) {
    Exported ran = export_with(std::move(args));
    return {ran.status, ran.report, ran.out};
}

// Runs the command as the user "nobody" (uid and gid 65534) when the tests run as root, whom
// file modes do not stop; as anyone else it runs as it is. The run is a child process that
// sends back its report through a pipe and its status as its exit status; 125 says it could
// not change user.
constexpr int kNoUserChange = 125;
Ran run_command_line_unprivileged(std::vector<std::string> args) {
    if (geteuid() != 0) return run_command_line(args);
    int report[2];
    if (pipe(report) != 0) return {-1, "no pipe"};
    chmod(".", 0777);  // the data folder, which nobody must read and write the export into
    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
            setresuid(65534, 65534, 65534) != 0)
            _exit(kNoUserChange);
        Ran ran = run_command_line(args);
        file_write_all(report[1], ran.report.data(), ran.report.size());
        _exit(ran.status);
    }
    close(report[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(report[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    close(report[0]);
    int status = -1;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

bool is_link(const std::string& name) {
    struct stat st;
    return lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool is_regular(const std::string& name) {
    struct stat st;
    return lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string link_target(const std::string& name) {
    char buf[4096];
    ssize_t n = readlink(name.c_str(), buf, sizeof buf);
    return n < 0 ? "" : std::string(buf, static_cast<size_t>(n));
}

class ExportTest : public ConsoleTest {
  protected:
    std::string report_text;
    int run(bool force = false) {
        char* buf = nullptr;
        size_t len = 0;
        FILE* report = open_memstream(&buf, &len);
        ExportOptions options;
        options.out_dir = "out";
        options.force = force;
        int problems = export_book(options, report);
        fclose(report);
        report_text.assign(buf, len);
        free(buf);
        return problems;
    }
    void seed() {
        write_whole("pl_names.seq", names_file({"JOHN", "Ann_Lee"}));
        GameLine book[120];
        for (GameLine& g : book) blank_game_line(g);
        set_text(book[0].date, "6/6/93");
        set_text(book[0].weather, "windy, \"cold\"");
        set_text(book[0].place, "Oak");
        book[0].par = 72;
        book[0].rating = 70.5f;
        book[0].holes_played = 18;
        book[0].strokes = 85;
        book[0].over_par = 13;
        book[0].over_par_per_hole = 0.7222222f;
        book[0].handicap_percent = 19.333332f;
        book[0].against_handicap = -0.726666f;
        book[0].running_handicap = 13.726665f;
        book[0].score_types = 18.6201f;
        for (int h = 1; h <= 18; ++h) book[0].hole[h] = static_cast<int16_t>(3 + h % 3);
        write_whole("JOHN.SEQ", std::string(reinterpret_cast<char*>(book), sizeof book));

        std::string dir(2280, '\0');
        for (int i = 0; i < 120; ++i) memset(&dir[i * 15], ' ', 14);
        memcpy(&dir[0], "Oak", 3);
        memcpy(&dir[15], "Pine Hills", 10);
        int32_t numbers[120] = {1, 0};
        memcpy(&dir[1800], numbers, sizeof numbers);
        write_whole("co_names.seq", dir);
        CourseRecord places[120] = {};
        places[1].total_par = 72;
        places[1].ratings[0] = 71.5f;
        places[1].ratings[1] = 70.5f;
        places[1].ratings[2] = 69;
        for (int h = 1; h <= 18; ++h) {
            places[1].yards[h] = static_cast<int16_t>(300 + h);
            places[1].par[h] = 4;
            places[1].handicap_rank[h] = static_cast<int16_t>(19 - h);
        }
        write_whole("places.rnd", std::string(reinterpret_cast<char*>(places), sizeof places));
    }
};

}  // namespace

TEST_F(ExportTest, WritesEveryGameInUseAndEveryCourse) {
    seed();
    EXPECT_EQ(run(), 0) << report_text;

    Rows john = parse_csv(read_whole("out/JOHN-games.csv"));
    ASSERT_EQ(john.size(), 2u);
    ASSERT_EQ(john[0].size(), 15u + 6u + 18u);
    EXPECT_EQ(john[0][0], "Line");
    EXPECT_EQ(john[0][2], "ISO date");
    EXPECT_EQ(john[0][14], "DEBP.bdto");
    EXPECT_EQ(john[0][15], "Eagles or better");
    EXPECT_EQ(john[0][20], "Triple bogeys or worse");
    EXPECT_EQ(john[0][21], "Hole 1");
    EXPECT_EQ(john[0][38], "Hole 18");
    std::vector<std::string> expected = {
        "1",  "6/6/93", "1993-06-06", "windy, \"cold\"", "Oak",       "72",        "70.5",   "18",
        "85", "13",     "0.7222222",  "19.333332",       "-0.726666", "13.726665", "18.6201"};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(john[1][i], expected[i]) << i;
    // Holes 4 5 3 six times on Oak's par 4s: six birdies, pars and bogeys (the stored packed
    // figure is the seed's own).
    const std::vector<std::string> types = {"0", "6", "6", "6", "0", "0"};
    EXPECT_EQ(std::vector<std::string>(john[1].begin() + 15, john[1].begin() + 21), types);
    EXPECT_EQ(john[1][21], "4");  // hole 1: 3 + 1
    EXPECT_EQ(john[1][38], "3");  // hole 18: 3 + 0
    // A player without a score file has no games and no file.
    EXPECT_FALSE(std::filesystem::exists("out/Ann_Lee-games.csv"));

    Rows courses = parse_csv(read_whole("out/courses.csv"));
    ASSERT_EQ(courses.size(), 3u);
    ASSERT_EQ(courses[0].size(), 7u + 54u);
    EXPECT_EQ(courses[1][1], "Oak");
    EXPECT_EQ(courses[1][2], "1");
    EXPECT_EQ(courses[1][3], "72");
    EXPECT_EQ(courses[1][4], "71.5");
    EXPECT_EQ(courses[1][6], "69");
    EXPECT_EQ(courses[1][7], "301");   // yards of hole 1
    EXPECT_EQ(courses[1][24], "318");  // yards of hole 18
    EXPECT_EQ(courses[1][25], "4");    // par of hole 1
    EXPECT_EQ(courses[1][43], "18");   // handicap rank of hole 1
    EXPECT_EQ(courses[2][1], "Pine Hills");
    EXPECT_EQ(courses[2][3], "0");
}

// The score types in columns of their own, counted from the hole strokes and the pars of the
// game's course, with no carry; empty for a game without hole strokes and for a course the
// directory does not name. The packed figure is written with four decimals as the sheet shows
// it: 6 pars, 11 bogeys and a double pack as the float 7.1099992, "7.1100".
TEST_F(ExportTest, ScoreTypesInColumnsOfTheirOwnAndThePackedFigureAsTheSheetShowsIt) {
    seed();  // Oak: par 4 on every hole
    GameLine book[120];
    for (GameLine& g : book) blank_game_line(g);
    const char* places[] = {"Oak", "Oak", "Oak", "Elm"};
    for (int i = 0; i < 4; ++i) {
        set_text(book[i].place, places[i]);
        book[i].running_handicap = 10;
        for (int h = 1; h <= 18; ++h) book[i].hole[h] = 4;
    }
    for (int h = 7; h <= 17; ++h) book[0].hole[h] = 5;
    book[0].hole[18] = 6;
    book[0].score_types = 7.1099992f;
    for (int h = 1; h <= 18; ++h) book[1].hole[h] = 0;  // the total only
    // Three and two under, four and three over, hole 5 not entered, thirteen pars.
    book[2].hole[1] = 1, book[2].hole[2] = 2, book[2].hole[3] = 8, book[2].hole[4] = 7;
    book[2].hole[5] = 0;
    book[2].score_types = 1113.0011f;
    write_whole("JOHN.SEQ", std::string(reinterpret_cast<char*>(book), sizeof book));
    EXPECT_EQ(run(true), 0) << report_text;

    Rows john = parse_csv(read_whole("out/JOHN-games.csv"));
    ASSERT_EQ(john.size(), 5u);
    const std::vector<std::string> heading = {
        "DEBP.bdto",     "Eagles or better",      "Birdies", "Pars", "Bogeys",
        "Double bogeys", "Triple bogeys or worse"};
    const std::vector<std::vector<std::string>> rows = {
        {"7.1100", "0", "0", "6", "11", "1", "0"},
        {"0.0000", "", "", "", "", "", ""},
        {"1113.0011", "2", "0", "13", "0", "0", "2"},
        {"0.0000", "", "", "", "", "", ""},
    };
    auto types = [](const std::vector<std::string>& row) {
        return std::vector<std::string>(row.begin() + 14, row.begin() + 21);
    };
    EXPECT_EQ(types(john[0]), heading);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(types(john[i + 1]), rows[i]) << i;
}

// Stored texts come out as the characters the screen shows for their bytes (code page 437):
// the accented letters of books from the old system, and a control byte as its glyph, never
// raw. Each case is the weather of a game line and the CSV text of its cell, quotes included.
TEST_F(ExportTest, StoredBytesComeOutAsTheirCodePage437Characters) {
    struct Case {
        const char* stored;
        const char* csv;
    } cases[] = {
        {"Sunny", "Sunny"},
        {"Caf\x82 M\x81ller", "Caf\u00e9 M\u00fcller"},
        {"\x8e\x99\x9a\xe1", "\u00c4\u00d6\u00dc\u00df"},
        {"Espa\xa4ol \xa8?", "Espa\u00f1ol \u00bf?"},
        {"\x9c 5 at 20\xf8", "\u00a3 5 at 20\u00b0"},
        {"\xc9\xcd\xbb \xb0\xdb", "\u2554\u2550\u2557 \u2591\u2588"},
        {"\xffnbsp", "\u00a0nbsp"},
        {"\x1b[2J\x07", "\u2190[2J\u2022"},
        {"a\rb\nc\td", "a\u266ab\u25d9c\u25cbd"},  // no line break inside a cell
        {"del\x7f", "del\u2302"},
        {"\x82, \"wet\"", "\"\u00e9, \"\"wet\"\"\""},  // quoted as RFC 4180 asks
    };
    write_whole("pl_names.seq", names_file({"JOHN"}));
    GameLine book[120];
    for (GameLine& g : book) blank_game_line(g);
    for (size_t i = 0; i < std::size(cases); ++i) {
        set_text(book[i].weather, cases[i].stored);
        set_text(book[i].place, "Oak");
        book[i].running_handicap = 1;
    }
    // A line begun but not scored (its running handicap 0) is left out.
    set_text(book[std::size(cases)].weather, "not scored");
    write_whole("JOHN.seq", std::string(reinterpret_cast<char*>(book), sizeof book));
    EXPECT_EQ(run(), 0) << report_text;
    std::string csv = read_whole("out/JOHN-games.csv");
    std::vector<std::string> rows;
    for (size_t at = 0, end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2)
        rows.push_back(csv.substr(at, end - at));
    ASSERT_EQ(rows.size(), 1 + std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Line number, an empty date and ISO date, the weather, then the place.
        std::string start = std::to_string(i + 1) + ",,," + cases[i].csv + ",Oak,";
        EXPECT_EQ(rows[i + 1].substr(0, start.size()), start) << i;
    }
}

// The ISO date column beside the stored one: month/day/year as typed on the score sheet.
TEST(IsoDate, StoredDatesAsYearMonthDay) {
    struct Case {
        const char* stored;
        const char* iso;  // "" for a date that cannot be read
    } cases[] = {
        {"12/05/92    ", "1992-12-05"},
        {"12/05/1993  ", "1993-12-05"},
        {"6/6/93", "1993-06-06"},
        {"  1/2/2003  ", "2003-01-02"},
        // Two-digit years: the latest such year not after next year (which the clock says is
        // after 2025 and before 2067).
        {"1/1/69", "1969-01-01"},
        {"12/31/99", "1999-12-31"},
        {"1/1/00", "2000-01-01"},
        {"12/31/25", "2025-12-31"},
        {"12/31/68", "1968-12-31"},
        // The calendar: leap days and month lengths.
        {"2/29/96", "1996-02-29"},
        {"2/29/00", "2000-02-29"},
        {"2/29/1900", ""},
        {"2/29/93", ""},
        {"4/31/93", ""},
        {"13/01/93", ""},
        {"0/10/93", ""},
        {"12/0/93", ""},
        // Not a date of that form.
        {"", ""},
        {"            ", ""},
        {"12/05", ""},
        {"12/05/", ""},
        {"12/05/9", ""},
        {"12/05/993", ""},
        {"12/05/19933", ""},
        {"012/05/92", ""},
        {"12-05-92", ""},
        {"12.05.92", ""},
        {"12/05/92 pm", ""},
        {"+1/2/93", ""},
        {"L000", ""},
        {"\x82/05/92", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(iso_date(c.stored), c.iso) << c.stored;
    // Within the stored field only, up to its zero.
    EXPECT_EQ(iso_date(std::string_view("6/6/93\0/12", 10)), "1993-06-06");
}

// The options: --help and --version answer on standard output and export nothing, "--" ends
// the options, and a wrong command line says so with the usage on standard error.
TEST_F(ExportTest, CommandLineOptions) {
    namespace fs = std::filesystem;
    const char* const kTitleWanted =
        "option '--title' needs the club's name, 1 to 80 characters of UTF-8 without control "
        "characters";
    seed();
    Ran help = run_command_line({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.report, "");
    EXPECT_EQ(help.out.rfind("Usage: varlo-export [--data DIR] [--force] [--charts|--charts-only] "
                             "[--html]\n                    [--title CLUB] [--watch] [DIRECTORY]\n",
                             0),
              0u)
        << help.out;
    for (const char* option :
         {"\n  --data DIR ", "\n  --force ", "\n  --charts ", "\n  --charts-only ", "\n  --html ",
          "\n  --title CLUB ", "\n  --watch ", "\n  --help ", "\n  --version ", "\n  -- "})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    Ran version = run_command_line({"out", "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.report, "");
    EXPECT_TRUE(
        std::regex_match(version.out, std::regex("varlo-export [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
    EXPECT_FALSE(fs::exists("out"));
    EXPECT_FALSE(fs::exists("export"));

    const std::set<std::string> all = {".varlo-export", "JOHN-games.csv", "players.csv",
                                       "courses.csv"};
    for (const char* dir : {"--version", "--force", "-x"}) {
        SCOPED_TRACE(dir);
        Ran ran = run_command_line({"--", dir});
        EXPECT_EQ(ran.status, 0) << ran.report;
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(directory_names(dir), all);
    }
    // Options still count before "--"; after it a second directory is one too many.
    Ran forced = run_command_line({"--force", "--", "-x"});
    EXPECT_EQ(forced.status, 0) << forced.report;
    // A wrong command line: what is wrong, the way to the help, status 2, nothing made.
    struct Case {
        std::vector<std::string> args;
        const char* said;
    } wrong[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--versions"}, "unknown option --versions"},
        {{"-V", "a"}, "unknown option -V"},
        {{"-"}, "unknown option -"},
        {{"a", "b"}, "unexpected argument b"},
        {{"--", "a", "b"}, "unexpected argument b"},
        {{"--", "a", "--"}, "unexpected argument --"},
        {{"--charts", "a", "--charts-only"}, "'--charts' and '--charts-only' exclude each other"},
        {{"--html", "--title"}, kTitleWanted},
        {{"--title", "", "a"}, kTitleWanted},
        {{"--title", "Oak\x1b[2J", "a"}, kTitleWanted},
        {{"--title", "Caf\xe9", "a"}, kTitleWanted},  // Latin-1, not UTF-8
        {{"--title", std::string(81, 'x'), "a"}, kTitleWanted},
    };
    for (const Case& c : wrong) {
        SCOPED_TRACE(c.said);
        Ran ran = run_command_line(c.args);
        EXPECT_EQ(ran.status, 2);
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(ran.report,
                  std::string("varlo-export: ") + c.said + "\nTry 'varlo-export --help'.\n");
    }
    EXPECT_FALSE(fs::exists("a"));
}

// --data names the folder to read: the default export folder lies in it, a folder named on
// the command line is taken from where the command runs. A folder that holds neither the
// names nor the course directory is no book: said, status 1, nothing made. A folder that
// cannot be entered is said with its name quoted.
TEST_F(ExportTest, TheDataFolderIsNamedAndAFolderWithoutABookIsRefused) {
    namespace fs = std::filesystem;
    fs::create_directory("book");
    fs::current_path("book");
    seed();
    fs::current_path("..");
    const std::set<std::string> all = {".varlo-export", "JOHN-games.csv", "players.csv",
                                       "courses.csv"};
    Ran by_default = run_command_line({"--data", "book"});
    fs::current_path(dir);  // the command entered the data folder
    EXPECT_EQ(by_default.status, 0) << by_default.report;
    EXPECT_EQ(directory_names("book/export"), all);
    Ran named = run_command_line({"--data", "book", "out"});
    fs::current_path(dir);
    EXPECT_EQ(named.status, 0) << named.report;
    EXPECT_EQ(directory_names("out"), all);

    fs::create_directory("empty");
    Ran empty = run_command_line({"--data", "empty", "out2"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.report, "varlo-export: no VARLO book in '" + dir + "/empty'\n");
    fs::current_path(dir);
    EXPECT_FALSE(fs::exists("out2"));
    EXPECT_EQ(directory_names("empty"), std::set<std::string>{});

    Ran missing = run_command_line({"--data", "gone"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.report,
              "varlo-export: cannot use the data folder 'gone': No such file or directory\n");
    Ran bare = run_command_line({"--data"});
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.report,
              "varlo-export: option '--data' needs a folder\nTry 'varlo-export --help'.\n");
}

// players.csv: a row per named slot, the slot as the menu counts, the name as the CSV files
// write texts, and the games in use; the empty slots left out.
TEST_F(ExportTest, TheRosterListsEveryNamedSlotWithItsGamesInUse) {
    seed();
    write_whole("pl_names.seq", names_file({"JOHN", "", "Ann_Lee", "O,Neil"}));
    // Ann_Lee's book: games in use in lines 0, 1 and 3; line 2 between them is not in use
    // (its running handicap is 0), nor are the blank lines after them.
    GameLine ann[120];
    for (GameLine& g : ann) blank_game_line(g);
    for (int i : {0, 1, 2, 3}) {
        set_text(ann[i].date, "7/7/93");
        set_text(ann[i].place, "Oak");
        ann[i].par = 72;
        ann[i].strokes = 90;
        ann[i].running_handicap = i == 2 ? 0 : 18;
    }
    write_whole("Ann_Lee.seq", std::string(reinterpret_cast<char*>(ann), sizeof ann));
    Ran ran = run_command_line({"out"});
    Rows roster = parse_csv(read_whole("out/players.csv"));
    ASSERT_EQ(roster.size(), 4u) << ran.report;
    EXPECT_EQ(roster[0], (std::vector<std::string>{"Slot", "Player", "Games in use"}));
    // JOHN's book holds one game in use, Ann_Lee's three, and O,Neil has no book.
    EXPECT_EQ(roster[1], (std::vector<std::string>{"1", "JOHN", "1"}));
    EXPECT_EQ(roster[2], (std::vector<std::string>{"3", "Ann_Lee", "3"}));
    EXPECT_EQ(roster[3], (std::vector<std::string>{"4", "O,Neil", "0"}));
}

// Two players whose names differ only in case: the book on disk is the one spelt like the
// later slot's name, and the earlier player, who has none, does not take it.
TEST_F(ExportTest, ABookSpeltLikeALaterTwinIsTheTwinsAlone) {
    seed();
    write_whole("pl_names.seq", names_file({"ANN", "ann"}));
    GameLine book[120];
    for (GameLine& g : book) blank_game_line(g);
    set_text(book[0].date, "7/7/93");
    book[0].running_handicap = 18;
    write_whole("ann.seq", std::string(reinterpret_cast<char*>(book), sizeof book));
    Ran ran = run_command_line({"out"});
    Rows roster = parse_csv(read_whole("out/players.csv"));
    ASSERT_EQ(roster.size(), 3u) << ran.report;
    EXPECT_EQ(roster[1], (std::vector<std::string>{"1", "ANN", "0"}));
    EXPECT_EQ(roster[2], (std::vector<std::string>{"2", "ann", "1"}));
}

TEST_F(ExportTest, DataFilesAreNeverChanged) {
    seed();
    std::string before = read_whole("JOHN.SEQ") + read_whole("places.rnd") +
                         read_whole("co_names.seq") + read_whole("pl_names.seq");
    run();
    EXPECT_EQ(read_whole("JOHN.SEQ") + read_whole("places.rnd") + read_whole("co_names.seq") +
                  read_whole("pl_names.seq"),
              before);
}

TEST_F(ExportTest, DamagedFileIsReportedAndTheRestExported) {
    seed();
    write_whole("JOHN.SEQ", std::string(1000, '\0'));  // short
    EXPECT_EQ(run(), 1);
    EXPECT_NE(report_text.find("JOHN.SEQ"), std::string::npos) << report_text;
    EXPECT_EQ(read_whole("out/JOHN-games.csv"), "");
    EXPECT_NE(read_whole("out/players.csv"), "");
    EXPECT_NE(read_whole("out/courses.csv"), "");
}

TEST_F(ExportTest, ExistingFilesAreKeptUnlessForced) {
    seed();
    mkdir("out", 0777);
    write_whole("out/courses.csv", "mine");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(read_whole("out/courses.csv"), "mine");
    EXPECT_NE(report_text.find("courses.csv"), std::string::npos);
    EXPECT_EQ(run(true), 0) << report_text;
    EXPECT_NE(read_whole("out/courses.csv"), "mine");
}

// A full disk (no file may grow past 100 bytes) while an export replaces an earlier one:
// every file that could not be written is told under its name, and the earlier export's
// files stay as they were, with no temporary left beside them.
TEST_F(ExportTest, AFullDiskIsToldAndLeavesTheEarlierExport) {
    seed();
    ASSERT_EQ(run(), 0) << report_text;
    std::map<std::string, std::string> before;
    for (const std::string& name : directory_names("out")) before[name] = read_whole("out/" + name);
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    struct rlimit small = limit;
    small.rlim_cur = 100;
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int problems = run(true);
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_GT(problems, 0);
    for (const char* name : {"JOHN-games.csv", "courses.csv"})
        EXPECT_NE(report_text.find(std::string("out/") + name + ": File too large"),
                  std::string::npos)
            << name << "\n"
            << report_text;
    std::set<std::string> names;
    for (const auto& [name, text] : before) {
        names.insert(name);
        if (name != kManifestName) {
            EXPECT_EQ(read_whole("out/" + name), text) << name;
        }
    }
    EXPECT_EQ(directory_names("out"), names);
}

// A folder the export may not write into is told once, for the folder, and the export stops
// there: no line for each of its files.
TEST_F(ExportTest, AnUnwritableFolderIsToldOnce) {
    seed();
    mkdir("out", 0777);
    chmod("out", 0555);
    Ran ran = run_command_line_unprivileged({"--force", "out"});
    chmod("out", 0777);
    ASSERT_NE(ran.status, kNoUserChange) << "cannot run as uid 65534";
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.report,
              "varlo-export: out: cannot be written (Permission denied), export "
              "stopped\n");
    EXPECT_EQ(directory_names("out"), std::set<std::string>{});
}

// The temporaries an export killed in the middle of a write left in its folder are removed
// by the next export; a running export's and another machine's stay.
TEST_F(ExportTest, TheNextExportRemovesTheTemporariesOfAKilledOne) {
    seed();
    mkdir("out", 0777);
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    char temp[kMaxTempName];
    ASSERT_TRUE(temp_file_name("courses.csv", 0, temp, sizeof temp));
    const std::string running = temp;
    const std::string host = running.substr(13, 8);
    const std::string rest = "." + std::to_string(child) + ".0.tmp";
    const std::string killed = ".JOHN-games.csv." + host + rest;
    const std::string elsewhere =
        ".JOHN-games.csv." + std::string(host[0] == 'a' ? "b" : "a") + host.substr(1) + rest;
    for (const std::string& name : {killed, elsewhere, running}) write_whole("out/" + name, "x");
    EXPECT_EQ(run(), 0) << report_text;
    EXPECT_FALSE(std::filesystem::exists("out/" + killed));
    EXPECT_TRUE(std::filesystem::exists("out/" + elsewhere));
    EXPECT_TRUE(std::filesystem::exists("out/" + running));
}

namespace {

// What stands under a CSV's name in the export folder before the export.
enum class InTheWay { kLinkToOutsideFile, kDanglingLink, kFolder };

}  // namespace

// Whatever stands under a CSV's name is never written through: a link is kept (or with
// --force replaced by the file itself), a folder is kept, and nothing outside the export
// folder is changed or made.
TEST_F(ExportTest, ALinkOrFolderUnderACsvNameIsNeverWrittenThrough) {
    namespace fs = std::filesystem;
    seed();
    const std::string outside = dir + "/outside";
    for (const char* target : {"JOHN-games.csv", "courses.csv"}) {
        for (InTheWay kind :
             {InTheWay::kLinkToOutsideFile, InTheWay::kDanglingLink, InTheWay::kFolder}) {
            for (bool force : {false, true}) {
                SCOPED_TRACE(std::string(target) + " kind " +
                             std::to_string(static_cast<int>(kind)) + (force ? " forced" : ""));
                fs::remove_all("out");
                fs::remove_all(outside);
                fs::create_directory("out");
                fs::create_directory(outside);
                write_whole(outside + "/theirs.txt", "theirs\n");
                const std::string entry = std::string("out/") + target;
                std::string pointed =
                    outside + (kind == InTheWay::kDanglingLink ? "/made.csv" : "/theirs.txt");
                if (kind == InTheWay::kFolder) {
                    fs::create_directory(entry);
                    write_whole(entry + "/keep", "mine");
                } else {
                    ASSERT_EQ(symlink(pointed.c_str(), entry.c_str()), 0);
                }

                std::vector<std::string> args = {"out"};
                if (force) args.insert(args.begin(), "--force");
                Ran ran = run_command_line(args);

                // A folder is told as one whether forced or not: --force cannot help there.
                std::string expected;
                if (kind == InTheWay::kFolder)
                    expected = "varlo-export: " + entry + ": is a folder, not replaced\n";
                else if (!force)
                    expected = "varlo-export: " + entry +
                               ": already there, not overwritten (use --force)\n";
                EXPECT_EQ(ran.report, expected);
                EXPECT_EQ(ran.status, expected.empty() ? 0 : 1);
                // Nothing outside changed, and nothing new appeared there.
                EXPECT_EQ(directory_files(outside),
                          (std::map<std::string, std::string>{{"theirs.txt", "theirs\n"}}));
                // The other files were written, and no temporary file was left behind.
                EXPECT_EQ(directory_names("out"),
                          (std::set<std::string>{".varlo-export", "JOHN-games.csv", "players.csv",
                                                 "courses.csv"}));
                if (kind == InTheWay::kFolder) {
                    EXPECT_EQ(directory_files(entry),
                              (std::map<std::string, std::string>{{"keep", "mine"}}));
                } else if (!force) {
                    EXPECT_TRUE(is_link(entry));
                    EXPECT_EQ(link_target(entry), pointed);
                } else {
                    EXPECT_TRUE(is_regular(entry));
                    EXPECT_EQ(read_whole(entry).rfind(target[0] == 'J' ? "Line," : "Slot,", 0), 0u);
                }
            }
        }
    }
}

// The default folder "export" lies in the data folder and is never followed out of it; a
// folder named on the command line is used as given, link or not.
TEST_F(ExportTest, TheDefaultFolderIsNeverALinkButANamedFolderMayBe) {
    namespace fs = std::filesystem;
    seed();
    const std::string outside = dir + "/outside";
    const std::string refused =
        "varlo-export: export: is a link, not followed (name it on the command line to write "
        "there)\n";
    struct Case {
        const char* what;
        std::string link_to;  // empty: "export" is a plain file
        std::string report;
    } cases[] = {
        {"link to a folder", outside, refused},
        {"link to nothing", outside + "/gone", refused},
        {"plain file", "", "varlo-export: export: Not a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(outside);
        fs::remove("export");
        fs::create_directory(outside);
        if (c.link_to.empty())
            write_whole("export", "mine");
        else
            ASSERT_EQ(symlink(c.link_to.c_str(), "export"), 0);
        Ran ran = run_command_line({});
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.report, c.report);
        EXPECT_EQ(directory_names(outside), std::set<std::string>{});
        EXPECT_FALSE(fs::exists(outside + "/gone"));
    }
    fs::remove("export");
    ASSERT_EQ(symlink(outside.c_str(), "export"), 0);
    Ran named = run_command_line({"export"});
    EXPECT_EQ(named.status, 0) << named.report;
    EXPECT_EQ(directory_names(outside), (std::set<std::string>{".varlo-export", "JOHN-games.csv",
                                                               "players.csv", "courses.csv"}));
}

namespace {

// A data file that is there but cannot be used.
enum class Unusable { kUnreadable, kFifo, kFolder, kLinkToDevNull, kDanglingLink, kLinkOutside };

}  // namespace

// A data file that is there but cannot be used is reported with its reason and skipped (the
// exit status says so), the rest is exported, and it is never opened through a link, nor
// waited on as a FIFO.
TEST_F(ExportTest, UnusableDataFilesAreReportedAndSkipped) {
    namespace fs = std::filesystem;
    struct Kind {
        Unusable kind;
        const char* reason;
    } kinds[] = {
        {Unusable::kUnreadable, "permission denied"}, {Unusable::kFifo, "it is no regular file"},
        {Unusable::kFolder, "it is a directory"},     {Unusable::kLinkToDevNull, "it is a link"},
        {Unusable::kDanglingLink, "it is a link"},    {Unusable::kLinkOutside, "it is a link"},
    };
    struct File {
        const char* name;
        std::set<std::string> written;  // what is exported all the same
    } files[] = {
        {"JOHN.SEQ", {".varlo-export", "players.csv", "courses.csv"}},
        {"pl_names.seq", {".varlo-export", "courses.csv"}},
        {"co_names.seq", {".varlo-export", "JOHN-games.csv", "players.csv"}},
        // The courses without their figures from the records.
        {"places.rnd", {".varlo-export", "JOHN-games.csv", "players.csv", "courses.csv"}},
    };
    const std::string outside = dir + "/outside";
    for (const File& file : files) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(file.name) + ": " + k.reason + " (" +
                         std::to_string(static_cast<int>(k.kind)) + ")");
            for (const std::string& name : directory_names(".")) fs::remove_all(name);
            fs::create_directory(outside);
            seed();
            for (const std::string& name : directory_names("."))
                if (name != "outside") chmod(name.c_str(), 0644);
            const std::string name = file.name;
            const std::string kept = read_whole(name);
            switch (k.kind) {
                case Unusable::kUnreadable: chmod(name.c_str(), 0200); break;
                case Unusable::kFifo:
                    fs::remove(name);
                    ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
                    break;
                case Unusable::kFolder:
                    fs::remove(name);
                    fs::create_directory(name);
                    break;
                case Unusable::kLinkToDevNull:
                    fs::remove(name);
                    ASSERT_EQ(symlink("/dev/null", name.c_str()), 0);
                    break;
                case Unusable::kDanglingLink:
                    fs::remove(name);
                    ASSERT_EQ(symlink((outside + "/gone").c_str(), name.c_str()), 0);
                    break;
                case Unusable::kLinkOutside:
                    // The very file, moved out: only the link keeps it from being read.
                    fs::rename(name, outside + "/" + name);
                    ASSERT_EQ(symlink((outside + "/" + name).c_str(), name.c_str()), 0);
                    break;
            }

            Ran ran = k.kind == Unusable::kUnreadable ? run_command_line_unprivileged({"out"})
                                                      : run_command_line({"out"});
            ASSERT_NE(ran.status, kNoUserChange) << "cannot run as uid 65534";
            EXPECT_EQ(ran.status, 1);
            EXPECT_EQ(ran.report, "varlo-export: " + name + ": " + k.reason + ", skipped\n");
            EXPECT_EQ(directory_names("out"), file.written);
            if (k.kind == Unusable::kLinkOutside) {
                EXPECT_EQ(directory_names(outside), std::set<std::string>{name});
                EXPECT_EQ(read_whole(outside + "/" + name), kept);
            } else {
                EXPECT_EQ(directory_names(outside), std::set<std::string>{});
            }
        }
    }
}

// A name from the data files reaches the terminal only with its control and non-ASCII bytes
// written out as \xHH (a backslash as \\), and a CSV file is named with letters, digits, "-",
// "_" and "." alone: every other byte, and a "." or "-" at the start, becomes "_".
TEST_F(ExportTest, HostileNamesNeverReachTheTerminalOrTheFileNamesRaw) {
    namespace fs = std::filesystem;
    struct Case {
        std::string name;  // as pl_names.seq holds it, up to 8 bytes
        std::string shown;
        std::string csv;
    } cases[] = {
        {"\x1b]2;x\x07", R"(\x1b]2;x\x07)", "__2_x_-games.csv"},  // retitles an xterm
        {"\x9b"
         "31m",
         R"(\x9b31m)", "_31m-games.csv"},  // C1 CSI
        {"a\x07"
         "b",
         R"(a\x07b)", "a_b-games.csv"},
        {"del\x7f", R"(del\x7f)", "del_-games.csv"},
        {"cr\rx", R"(cr\x0dx)", "cr_x-games.csv"},
        {"lf\nx", R"(lf\x0ax)", "lf_x-games.csv"},
        {"bs\b\b", R"(bs\x08\x08)", "bs__-games.csv"},
        {"\xc3\xa9t\xc3\xa9", R"(\xc3\xa9t\xc3\xa9)", "__t__-games.csv"},
        {"\xff\x80", R"(\xff\x80)", "__-games.csv"},
        {"a\\b", R"(a\\b)", "a_b-games.csv"},
        {"a b*?", "a b*?", "a_b__-games.csv"},
        {".hidden", ".hidden", "_hidden-games.csv"},
        {"-rf", "-rf", "_rf-games.csv"},
        {"J.R-2_x", "J.R-2_x", "J.R-2_x-games.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        for (const std::string& name : directory_names(".")) fs::remove_all(name);
        write_whole("pl_names.seq", names_file({c.name.c_str()}));
        // A book of no games: a CSV of no games, under the safe name.
        GameLine blank[kGameLines];
        for (GameLine& g : blank) blank_game_line(g);
        write_whole(c.name + ".seq", std::string(reinterpret_cast<char*>(blank), sizeof blank));
        Ran ran = run_command_line({"out"});
        EXPECT_EQ(ran.status, 0);
        EXPECT_EQ(ran.report, "");
        EXPECT_EQ(directory_names("out"),
                  (std::set<std::string>{".varlo-export", c.csv, "players.csv", "courses.csv"}));
        // A damaged score file is reported under its name, shown safely.
        write_whole(c.name + ".seq", "short");
        ran = run_command_line({"--force", "out"});
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.report,
                  "varlo-export: " + c.shown + ".seq: damaged or short file, skipped\n");
    }
    // A name that cannot name a score file is reported as it is, shown safely.
    write_whole("pl_names.seq", names_file({"\x1b[2J/x"}));
    Ran ran = run_command_line({"--force", "out"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.report,
              "varlo-export: \\x1b[2J/x: player name cannot name a score file, skipped\n");
    // So is a hostile argument on the command line.
    ran = run_command_line({"--\x1b]0;x\x07"});
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.report,
              "varlo-export: unknown option --\\x1b]0;x\\x07\nTry 'varlo-export --help'.\n");
}

// Players whose CSV names come out the same (by the mapping, or by letter case alone, which
// a file system may ignore) each keep a file: the first in the book has the plain name, the
// next a numbered one, said on standard error; no run, forced or not, writes one over another.
TEST_F(ExportTest, PlayersOfTheSameCsvNameEachKeepTheirOwnFile) {
    write_whole("pl_names.seq", names_file({"O'Neil", "O_Neil", "JOHN", "john", "a\x1b", "a\x07"}));
    GameLine book[120];
    for (GameLine& g : book) blank_game_line(g);
    book[0].running_handicap = 1;
    set_text(book[0].date, "second");
    write_whole("O_Neil.seq", std::string(reinterpret_cast<char*>(book), sizeof book));
    set_text(book[0].date, "lower");
    write_whole("john.seq", std::string(reinterpret_cast<char*>(book), sizeof book));
    // The others have books of no games, and so CSV files of no games.
    for (GameLine& g : book) blank_game_line(g);
    for (const char* name : {"O'Neil.seq", "JOHN.seq", "a\x1b.seq", "a\x07.seq"})
        write_whole(name, std::string(reinterpret_cast<char*>(book), sizeof book));
    for (bool force : {false, true}) {
        SCOPED_TRACE(force ? "forced" : "first run");
        Ran ran = run_command_line(force ? std::vector<std::string>{"--force", "out"}
                                         : std::vector<std::string>{"out"});
        EXPECT_EQ(ran.status, 0);
        EXPECT_EQ(ran.report,
                  "varlo-export: O_Neil: same file name as O'Neil, written as "
                  "out/O_Neil-games-2.csv\n"
                  "varlo-export: john: same file name as JOHN, written as out/john-games-2.csv\n"
                  "varlo-export: a\\x07: same file name as a\\x1b, written as "
                  "out/a_-games-2.csv\n");
        EXPECT_EQ(directory_names("out"),
                  (std::set<std::string>{".varlo-export", "O_Neil-games.csv", "O_Neil-games-2.csv",
                                         "JOHN-games.csv", "john-games-2.csv", "a_-games.csv",
                                         "a_-games-2.csv", "players.csv", "courses.csv"}));
        Rows first = parse_csv(read_whole("out/O_Neil-games.csv"));
        Rows second = parse_csv(read_whole("out/O_Neil-games-2.csv"));
        EXPECT_EQ(first.size(), 1u);
        ASSERT_EQ(second.size(), 2u);
        EXPECT_EQ(second[1][1], "second");
        EXPECT_EQ(parse_csv(read_whole("out/JOHN-games.csv")).size(), 1u);
        Rows lower = parse_csv(read_whole("out/john-games-2.csv"));
        ASSERT_EQ(lower.size(), 2u);
        EXPECT_EQ(lower[1][1], "lower");
    }
}

namespace {

// A book of 120 games in use, every one dated date: a mix of two such books shows at once.
std::string uniform_book(const char* date) {
    GameLine book[120];
    for (GameLine& g : book) {
        blank_game_line(g);
        set_text(g.date, date);
        g.running_handicap = 1;
    }
    return std::string(reinterpret_cast<char*>(book), sizeof book);
}

// The dates of the games of a player's CSV; empty unless it holds all 120 of them.
std::set<std::string> game_dates(const std::string& csv) {
    Rows rows = parse_csv(read_whole(csv));
    std::set<std::string> dates;
    if (rows.size() != 121) return dates;
    for (size_t i = 1; i < rows.size(); ++i) dates.insert(rows[i][1]);
    return dates;
}

// A child process of the test, killed if the test ends before it does.
struct Child {
    pid_t pid;
    int exit_status = -1;  // once it ended: its exit status, -1 when killed by a signal
    // True while it runs; false once it has ended and exit_status holds how.
    bool running(bool wait = false) {
        if (pid <= 0) return false;
        int status = 0;
        if (waitpid(pid, &status, wait ? 0 : WNOHANG) == 0) return true;
        exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid = -1;
        return false;
    }
    int wait() {
        running(true);
        return exit_status;
    }
    ~Child() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

// The command run in a child process whose standard error is read as it comes: the child's
// report pipe and pid.
struct ExportChild {
    Child child;
    FILE* report;
    // Reads the report up to and with the line that holds text; false when it ends first.
    bool read_until(const std::string& text, std::string* seen) {
        char line[512];
        while (fgets(line, sizeof line, report)) {
            *seen += line;
            if (std::string(line).find(text) != std::string::npos) return true;
        }
        return false;
    }
    ~ExportChild() { fclose(report); }
};

ExportChild start_export(std::vector<std::string> args) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {Child{-1}, nullptr};
    pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fds[0]);
        std::vector<char*> argv;
        std::string program = "varlo-export";
        argv.push_back(program.data());
        for (std::string& a : args) argv.push_back(a.data());
        FILE* err = fdopen(pipe_fds[1], "w");
        setvbuf(err, nullptr, _IOLBF, 0);
        int status = export_command(static_cast<int>(argv.size()), argv.data(), stdout, err);
        fflush(err);
        _exit(status);
    }
    close(pipe_fds[1]);
    return {Child{pid}, fdopen(pipe_fds[0], "r")};
}

}  // namespace

// varlo-export reading while varlo saves 400 times: no torn read. Every export of the run
// holds one of the two books whole.
TEST_F(ExportTest, ReadingWhileVarloSaves400TimesSeesNoTornBook) {
    write_whole("pl_names.seq", names_file({"JOHN"}));
    const std::string books[2] = {uniform_book("AAAAAA"), uniform_book("BBBBBB")};
    write_whole("JOHN.seq", books[0]);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    Child saver{fork()};
    if (saver.pid == 0) {
        close(ready[0]);
        waiter = Waiter{};  // no screen: a save that waits for an export waits quietly
        bool ok = claim_folder() == FolderAccess::kHolder;
        static char read_book[14880];
        ok = ok && file_read("JOHN.seq", read_book, sizeof read_book).state == FileState::kRead;
        char answer = ok ? 'y' : 'n';
        file_write_all(ready[1], &answer, 1);
        for (int k = 1; ok && k <= 400; ++k)
            ok = file_save("JOHN.seq", books[k % 2].data(), books[k % 2].size()).ok();
        _exit(ok ? 0 : 1);
    }
    close(ready[1]);
    char answer = 'n';
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, 'y') << "the saver could not hold the folder";
    for (bool saving = true; saving;) {
        saving = saver.running();
        Ran ran = run_command_line({"--force", "out"});
        ASSERT_EQ(ran.status, 0) << ran.report;
        std::set<std::string> dates = game_dates("out/JOHN-games.csv");
        ASSERT_TRUE(dates == std::set<std::string>{"AAAAAA"} ||
                    dates == std::set<std::string>{"BBBBBB"})
            << dates.size() << " dates";
    }
    EXPECT_EQ(saver.wait(), 0) << "a save failed";
}

// An export that starts while a save is half written waits for it to end: the copy of VARLO
// saving goes on only once the export has said that it waits, so an export that did not
// wait would read the half-written book every time.
TEST_F(ExportTest, AnExportWaitsForASaveInProgress) {
    write_whole("pl_names.seq", names_file({"JOHN"}));
    const std::string old_book = uniform_book("AAAAAA"), new_book = uniform_book("BBBBBB");
    write_whole("JOHN.seq", old_book);
    wait_limits.show_after_ms = 0;
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    Child saver{fork()};
    if (saver.pid == 0) {
        close(ready[0]);
        close(done[1]);
        waiter = Waiter{};
        if (claim_folder() != FolderAccess::kHolder) _exit(3);
        char go = 0;
        {
            FolderWrite writing;
            if (!writing.ok()) _exit(3);
            // A save in place, stopped half way until the export waits.
            int fd = open("JOHN.seq", O_WRONLY);
            size_t half = new_book.size() / 2;
            if (fd < 0 || pwrite(fd, new_book.data(), half, 0) != static_cast<ssize_t>(half))
                _exit(3);
            file_write_all(ready[1], "y", 1);
            if (read(done[0], &go, 1) != 1) _exit(2);
            if (pwrite(fd, new_book.data() + half, new_book.size() - half, half) !=
                static_cast<ssize_t>(new_book.size() - half))
                _exit(3);
            close(fd);
        }
        _exit(0);
    }
    close(ready[1]);
    close(done[0]);
    char answer = 'n';
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ExportChild exporter = start_export({"out"});
    std::string report;
    EXPECT_TRUE(
        exporter.read_until("varlo-export: waiting for a save in '" + dir + "' to end", &report))
        << report;
    file_write_all(done[1], "d", 1);
    close(done[1]);
    EXPECT_EQ(saver.wait(), 0);
    exporter.read_until("no such line: the rest, to its end", &report);
    EXPECT_EQ(exporter.child.wait(), 0) << report;
    EXPECT_EQ(game_dates("out/JOHN-games.csv"), std::set<std::string>{"BBBBBB"});
}

// A save that never ends (a copy stopped in the middle of it) keeps the export waiting only
// up to the limit: then it says so and exits 1, having written nothing.
TEST_F(ExportTest, AnExportBehindAStuckSaveGivesUpAndExits1) {
    write_whole("pl_names.seq", names_file({"JOHN"}));
    write_whole("JOHN.seq", uniform_book("AAAAAA"));
    wait_limits.lock_ms = 200;
    wait_limits.show_after_ms = 0;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    Child saver{fork()};
    if (saver.pid == 0) {
        close(ready[0]);
        waiter = Waiter{};
        char ok = claim_folder() == FolderAccess::kHolder ? 'y' : 'n';
        FolderWrite stuck;
        if (!stuck.ok()) ok = 'n';
        file_write_all(ready[1], &ok, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char answer = 'n';
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, 'y');
    Ran ran = run_command_line({"out"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.report, "varlo-export: waiting for a save in '" + dir +
                              "' to end\nvarlo-export: " + dir +
                              ": a save did not end within 0.2 s, nothing exported\n");
    EXPECT_FALSE(std::filesystem::exists("out/JOHN-games.csv"));
    EXPECT_FALSE(std::filesystem::exists("out/courses.csv"));
}

namespace {

// A book that lost one of its files since the earlier export: what goes, and what is said.
struct LostFile {
    const char* removed;
    const char* said;
};

// Each file of the export folder with its contents.
std::map<std::string, std::string> folder_files(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const std::string& name : directory_names(dir)) files[name] = read_whole(dir + "/" + name);
    return files;
}

// The watch's question "end now?": yes once the export has asked it more than stop_after times.
struct StopAfter {
    int asked = 0;
    int stop_after = 0;
};
StopAfter stop_after;
bool stop_when_asked_enough() {
    return ++stop_after.asked > stop_after.stop_after;
}

// What an export with these options says.
std::string report_of(const ExportOptions& options) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* report = open_memstream(&buf, &len);
    export_book(options, report);
    fclose(report);
    std::string text(buf, len);
    free(buf);
    return text;
}

}  // namespace

// A book being removed or copied file by file is never exported as a smaller one: the export
// folder stays as it is, byte for byte, and the report says which file is missing.
TEST_F(ExportTest, ABookThatIsNotWholeKeepsTheExportAsItIs) {
    const LostFile cases[] = {
        {"pl_names.seq", "score files but no pl_names.seq"},
        {"JOHN.SEQ", "pl_names.seq names JOHN but JOHN"},
        {"co_names.seq", "places.rnd but no co_names.seq"},
        {"places.rnd", "co_names.seq names courses but places.rnd is missing"},
    };
    for (const LostFile& c : cases) {
        SCOPED_TRACE(c.removed);
        seed();
        ASSERT_EQ(run(true), 0) << report_text;
        const auto before = folder_files("out");
        ASSERT_EQ(unlink(c.removed), 0);
        EXPECT_EQ(run(true), 1);
        EXPECT_NE(report_text.find(c.said), std::string::npos) << report_text;
        EXPECT_NE(report_text.find(": the book is not whole, the export is kept as it is\n"),
                  std::string::npos)
            << report_text;
        EXPECT_EQ(folder_files("out"), before);
    }
}

// An export ended between two files (by the watch's SIGTERM) leaves a list of the export's
// files that owns every file in the folder, whichever run placed it: the next run replaces
// them all as its own, without --force.
TEST_F(ExportTest, AnExportEndedBetweenTwoFilesLeavesAListOwningEveryFile) {
    seed();
    ExportOptions options;
    options.out_dir = "out";
    options.replace_own = true;
    ASSERT_EQ(export_book(options, stderr), 0);
    for (int placed : {0, 1, 2}) {  // of the run's three files
        SCOPED_TRACE(placed);
        // Asked once a file as it is written (three), once before the list, once a file
        // placed.
        stop_after = StopAfter{0, 3 + 1 + placed};
        std::map<std::string, ino_t> before;
        for (const std::string& name : directory_names("out")) {
            struct stat st;
            ASSERT_EQ(stat(("out/" + name).c_str(), &st), 0);
            before[name] = st.st_ino;
        }
        ExportRun ran;
        ExportOptions ended = options;
        ended.stop_asked = stop_when_asked_enough;
        ended.run = &ran;
        export_book(ended, stderr);
        EXPECT_TRUE(ran.stopped);
        std::set<std::string> listed;
        std::istringstream list(read_whole("out/.varlo-export"));
        std::string line;
        std::getline(list, line);
        for (unsigned long long inode; list >> inode >> line;)
            listed.insert(line + " " + std::to_string(inode));
        int replaced = 0;
        for (const std::string& name : directory_names("out")) {
            struct stat st;
            ASSERT_EQ(stat(("out/" + name).c_str(), &st), 0);
            if (name == ".varlo-export") continue;
            EXPECT_EQ(listed.count(name + " " + std::to_string(st.st_ino)), 1u) << name;
            replaced += st.st_ino != before[name];
        }
        EXPECT_EQ(replaced, placed);
        EXPECT_EQ(report_of(options), "");
    }
}
