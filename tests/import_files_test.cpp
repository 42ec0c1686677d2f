// The files spreadsheets and apps really write, byte for byte: each reads as its games, or
// says what it is.
#include <string>
#include <vector>

#include "records/game.h"
#include "records/players.h"
#include "tests/support/data_files.h"
#include "tests/support/import_run.h"
#include "tests/support/seed_book.h"

namespace {

// UTF-8 text as UTF-16 behind its BOM, as a spreadsheet's "Unicode text" save writes it.
std::string utf16(const std::string& utf8, bool little_endian) {
    std::string out = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (size_t at = 0; at < utf8.size();) {
        // The cast keeps bytes from 80 up positive where char is signed; without it the
        // comparisons on the next line would take the wrong branch.
        unsigned c = static_cast<unsigned char>(utf8[at]);
        unsigned code = c, extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        // The lead byte keeps 5, 4 or 3 bits for one, two or three further bytes, and each of
        // those adds 6. Nothing checks the sequence, so the text passed in must be whole, valid
        // UTF-8.
        if (extra) code = c & (0x3F >> extra);
        for (unsigned k = 1; k <= extra; ++k) code = code << 6 | (utf8[at + k] & 0x3F);
        at += extra + 1;
        // A code point past FFFF needs two units. For U+1F3CC, taking off 10000 leaves F3CC: its
        // upper part 3C gives D83C, its low ten bits 3CC give DFCC.
        std::vector<unsigned> units{code};
        if (code >= 0x10000)
            units = {0xD800 + ((code - 0x10000) >> 10), 0xDC00 + ((code - 0x10000) & 0x3FF)};
        for (unsigned u : units) {
            char lo = char(u & 0xFF), hi = char(u >> 8);
            out += little_endian ? std::string{lo, hi} : std::string{hi, lo};
        }
    }
    return out;
}

// Each case puts one g.csv beside a freshly seeded book, runs the import and compares all it
// printed, warnings included. Then it reads ANN's game back from the book, so what is checked is
// the stored record and not only the parsed row.
TEST_F(ImportFolderTest, EveryCommonFileReadsOrSaysWhatItIs) {
    const std::string tab = "Player\tDate\tCourse\tStrokes\tRating\r\n";
    std::string no_strokes = "Player,Date,Course,Putts\r\n";
    // The remainder by 28 keeps every day between 1 and 28, so all 50 dates exist in June. The
    // rows are many so that a complaint made for each row would show up against the single one
    // expected.
    for (int i = 1; i <= 50; ++i)
        no_strokes += "ANN,6/" + std::to_string(i % 28 + 1) + "/2024,COURSE 01,30\r\n";
    struct Case {
        const char* what;
        std::string text;
        // A plain slash date is kept as written, "6/1/2024", while one that came with a time or in
        // another form is stored padded, "06/01/2024". The offset of -0700 does not push 23:30
        // into June 2.
        std::string place, weather, date;  // ANN's first game
        // Without a rating in the file 70.5 is expected, but a 0 written there stays 0. Without a
        // holes column the game has 18.
        float strokes, holes, rating;
        std::string err;
    } cases[] = {
        {"UTF-16 little-endian, TAB-separated",
         utf16(tab + "ANN\t6/1/2024\tCOURSE 01\t80\t\r\n", true), "COURSE 01", "", "6/1/2024", 80,
         18, 70.5f, ""},
        {"UTF-16 big-endian, a name beyond the first plane refused by name",
         utf16(tab + "ANN\t6/1/2024\tCOURSE 01\t80\t\r\nBOB\xF0\x9F\x8F\x8C\t6/1/2024\tCOURSE "
                     "01\t80\t\r\n",
               false),
         "", "", "", 0, 0, 0,
         "g.csv:3: player BOB\\xf0\\x9f\\x8f\\x8c: character U+1F3CC has no code page 437 byte\n"
         "varlo-import: 1 problem, nothing written\n"},
        {"TAB-separated UTF-8 with a decimal comma", tab + "ANN\t6/1/2024\tCOURSE 01\t80\t71,5\r\n",
         "COURSE 01", "", "6/1/2024", 80, 18, 71.5f, ""},
        {"a letter and its combining accent, as macOS writes them",
         "Player,Date,Course,Strokes,Par,Rating\r\nANN,6/1/2024,Cafe\xCC\x81,80,72,0\r\n",
         "Caf\x82", "", "6/1/2024", 80, 18, 0, ""},
        {"80.00, 18.0 and a trailing no-break space",
         "Player,Date,Course,Strokes,Holes,Rating\r\nANN,6/1/2024,COURSE "
         "01,80.00,18.0,71.00\xC2\xA0\r\n",
         "COURSE 01", "", "6/1/2024", 80, 18, 71, ""},
        {"the usual names of other programs",
         "Golfer,Date played,Course name,Total Score\r\nANN,6/1/2024,COURSE 01,80\r\n", "COURSE 01",
         "", "6/1/2024", 80, 18, 70.5f, ""},
        {"Gross Strokes", "Player,Date,Course,Gross Strokes\r\nANN,6/1/2024,COURSE 01,81\r\n",
         "COURSE 01", "", "6/1/2024", 81, 18, 70.5f, ""},
        {"Strokes (gross)", "Player,Date,Course,Strokes (gross)\r\nANN,6/1/2024,COURSE 01,82\r\n",
         "COURSE 01", "", "6/1/2024", 82, 18, 70.5f, ""},
        {"no strokes column: told once", no_strokes, "", "", "", 0, 0, 0,
         "g.csv:1: the header looks like games, but no column gives the strokes or a hole's "
         "strokes (--map COLUMN=strokes names it)\nvarlo-import: 1 problem, nothing written\n"},
        {"a spaced offset",
         "Player,Date,Course,Strokes\r\nANN,2024-06-01 23:30:00 -0700,COURSE 01,80\r\n",
         "COURSE 01", "", "06/01/2024", 80, 18, 70.5f, ""},
        {"a zone's name",
         "Player,Date,Course,Strokes\r\nANN,2024-06-01 23:30:00 UTC,COURSE 01,80\r\n", "COURSE 01",
         "", "06/01/2024", 80, 18, 70.5f, ""},
        {"a twelve-hour time and its zone",
         "Player,Date,Course,Strokes\r\nANN,6/1/2024 11:30 PM PDT,COURSE 01,80\r\n", "COURSE 01",
         "", "06/01/2024", 80, 18, 70.5f, ""},
        {"a quote inside an unquoted cell is text",
         "Player,Date,Course,Strokes,Weather\r\nANN,6/1/2024,COURSE 01,80,2\" rain\r\n",
         "COURSE 01", "2\" rain", "6/1/2024", 80, 18, 70.5f, ""},
        {"quotes in the middle of a cell are text",
         "Player,Date,Course,Strokes,Weather\r\nANN,6/1/2024,COURSE 01,80,a \"b\" c\r\n",
         "COURSE 01", "a \"b\" c", "6/1/2024", 80, 18, 70.5f, ""},
        {"the header again and a Total row are skipped, each told",
         "Player,Date,Course,Strokes\r\nANN,6/1/2024,COURSE 01,80\r\nPlayer,Date,Course,"
         "Strokes\r\nTotal,,,80\r\n,Average,,80\r\n",
         "COURSE 01", "", "6/1/2024", 80, 18, 70.5f,
         "g.csv:3: warning: the header again, skipped\n"
         "g.csv:4: warning: a row of totals or averages, skipped\n"
         "g.csv:5: warning: a row of totals or averages, skipped\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(seed_book("."));
        write_whole("g.csv", c.text);
        Imported ran = import_with({"g.csv"});
        EXPECT_EQ(ran.err, c.err);
        // An empty place marks a file that must be refused: status 1, nothing written, and so no
        // game to read and no ANN.seq to remove.
        if (c.place.empty()) {
            EXPECT_EQ(ran.status, 1);
            continue;
        }
        ASSERT_EQ(ran.status, 0);
        std::vector<GameLine> games = games_of("ANN");
        ASSERT_EQ(games.size(), 1u);
        const GameLine& g = games[0];
        EXPECT_EQ(unpadded(g.place, sizeof g.place), c.place);
        EXPECT_EQ(unpadded(g.weather, sizeof g.weather), c.weather);
        EXPECT_EQ(unpadded(g.date, sizeof g.date), c.date);
        EXPECT_EQ(g.strokes, c.strokes);
        EXPECT_EQ(g.holes_played, c.holes);
        // Exact comparison of floats works here because values such as 70.5 and 71.5 have an exact
        // binary form.
        EXPECT_EQ(g.rating, c.rating);
        // The next case again wants exactly one game for ANN, so the book this one wrote must go.
        remove("ANN.seq");
    }
}

// A roster from another book: a player whose slot is taken gets the first free one, told.
TEST_F(ImportFolderTest, ARosterPlayerWhoseSlotIsTakenGetsTheFirstFreeOne) {
    ASSERT_TRUE(seed_book("."));  // JOHN, MARY and PETE in slots 1 to 3
    // ANN asks for slot 2, which is MARY's, and 4 is the first free one after the three seeded
    // players. BOB's slot 5 is free, so he keeps it and no warning names him.
    write_whole("players.csv", "Slot,Player,Games in use\r\n2,ANN,0\r\n5,BOB,0\r\n");
    Imported ran = import_with({"players.csv"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "players.csv:2: warning: slot 2 holds MARY: ANN takes slot 4\n");
    // The names in memory are blanked first, so those checked below can only come from the files
    // the import wrote.
    blank_names();
    ASSERT_TRUE(load_player_names().ok());
    // player_name counts from 0 and the slots in the CSV and the warning from 1: index 1 is slot
    // 2, still MARY's.
    EXPECT_EQ(player_name(1), std::string("MARY"));
    EXPECT_EQ(player_name(3), std::string("ANN"));
    EXPECT_EQ(player_name(4), std::string("BOB"));
}

}  // namespace
