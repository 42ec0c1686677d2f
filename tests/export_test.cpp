// The CSV export: a seeded data directory exported and read back cell by cell; damaged
// files reported and skipped; existing CSV files kept unless forced.
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "export/csv_export.h"
#include "records/course.h"
#include "records/game.h"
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

std::string names_file(std::vector<const char*> names) {
    std::string bytes;
    for (int i = 0; i < 40; ++i) {
        char entry[9] = "        ";
        if (i < static_cast<int>(names.size())) memcpy(entry, names[i], strlen(names[i]));
        bytes.append(entry, 9);
    }
    return bytes;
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
        ga book[120];
        for (ga& g : book) blank_game_line(g);
        set_text(book[0].dat, "6/6/93");
        set_text(book[0].wea, "windy, \"cold\"");
        set_text(book[0].pla, "Oak");
        book[0].par = 72;
        book[0].rat = 70.5f;
        book[0].ply = 18;
        book[0].scr = 85;
        book[0].ovr = 13;
        book[0].oph = 0.7222222f;
        book[0].hpc = 19.333332f;
        book[0].p_m = -0.726666f;
        book[0].nh = 13.726665f;
        book[0].ebp = 18.6201f;
        for (int h = 1; h <= 18; ++h) book[0].hole[h] = static_cast<int16_t>(3 + h % 3);
        write_whole("JOHN.SEQ", std::string(reinterpret_cast<char*>(book), sizeof book));

        std::string dir(2280, '\0');
        for (int i = 0; i < 120; ++i) memset(&dir[i * 15], ' ', 14);
        memcpy(&dir[0], "Oak", 3);
        memcpy(&dir[15], "Pine Hills", 10);
        int32_t numbers[120] = {1, 0};
        memcpy(&dir[1800], numbers, sizeof numbers);
        write_whole("co_names.seq", dir);
        co places[120] = {};
        places[1].parc = 72;
        places[1].rate[0] = 71.5f;
        places[1].rate[1] = 70.5f;
        places[1].rate[2] = 69;
        for (int h = 1; h <= 18; ++h) {
            places[1].yards[h] = static_cast<int16_t>(300 + h);
            places[1].par[h] = 4;
            places[1].hc[h] = static_cast<int16_t>(19 - h);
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
    ASSERT_EQ(john[0].size(), 14u + 18u);
    EXPECT_EQ(john[0][0], "Line");
    EXPECT_EQ(john[0][13], "DEBP.bdto");
    EXPECT_EQ(john[0][31], "Hole 18");
    std::vector<std::string> expected = {
        "1",  "6/6/93", "windy, \"cold\"", "Oak",       "72",        "70.5",      "18",
        "85", "13",     "0.7222222",       "19.333332", "-0.726666", "13.726665", "18.6201"};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(john[1][i], expected[i]) << i;
    EXPECT_EQ(john[1][14], "4");  // hole 1: 3 + 1
    EXPECT_EQ(john[1][31], "3");  // hole 18: 3 + 0
    // A player without a score file has a header and no games.
    Rows ann = parse_csv(read_whole("out/Ann_Lee-games.csv"));
    EXPECT_EQ(ann.size(), 1u);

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
    EXPECT_NE(read_whole("out/Ann_Lee-games.csv"), "");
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
