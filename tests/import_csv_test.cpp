// The import's pure half: CSV rows, header names matched to fields, --map and code page 437
// texts, each from a table of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/csv_read.h"
#include "import/date_forms.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Each text is read whole and compared twice: the cells of its rows, header included, and the line
// each row starts on, counted from 1. The two lists run in step, one number for each row. A last
// row needs no line break, a separator at the end of a row gives one more empty cell, and empty
// text reads successfully as no rows.
TEST(ImportCsv, RowsOfRfc4180Text) {
    struct Case {
        std::string text;
        Rows rows;
        std::vector<int> lines;
    } cases[] = {
        {"a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"a,b\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"a,b\r\n\"x, \"\"y\"\"\",\r\n", {{"a", "b"}, {"x, \"y\"", ""}}, {1, 2}},
        // A quoted line break stays in its cell; the next row starts two lines on.
        {"a\r\n\"two\r\nlines\"\r\nz\r\n", {{"a"}, {"two\r\nlines"}, {"z"}}, {1, 2, 4}},
        // The BOM goes; ";" separates when the header holds no comma, and then a comma is text.
        {"\xEF\xBB\xBF"
         "a;b\r\n1,5;2\r\n",
         {{"a", "b"}, {"1,5", "2"}},
         {1, 2}},
        {"a,b;c\r\n1;2,3\r\n", {{"a", "b;c"}, {"1;2", "3"}}, {1, 2}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        CsvRows out;
        std::string error;
        int line = 0;
        // ASSERT and not EXPECT: after a failed read there are no rows worth comparing, so the
        // test stops at the first such text.
        ASSERT_TRUE(read_csv(c.text, out, &error, &line)) << c.text;
        EXPECT_EQ(out.rows, c.rows) << c.text;
        EXPECT_EQ(out.lines, c.lines) << c.text;
    }
}

TEST(ImportCsv, TextThatIsNoCsvIsRefusedWithItsLine) {
    struct Case {
        std::string text, error;
        int line;
    } cases[] = {
        {"a,b\r\n1,\"open\r\n2,3\r\n", "a quoted field is not closed", 2},
        {"a,b\r\nok,1\r\nJos\xE9,2\r\n", "not UTF-8 text", 3},
        {"a\r\n\xC0\xAF\r\n", "not UTF-8 text", 2},  // an overlong "/"
    };
    for (const Case& c : cases) {
        CsvRows out;
        std::string error;
        int line = 0;
        EXPECT_FALSE(read_csv(c.text, out, &error, &line)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
    }
}

// Case, spaces and underscores in a header do not hinder a match. The fields of the 18 holes lie
// side by side, so hole n is kHoleStrokes + n - 1: "hole_07" is kHoleStrokes + 6, and "H19" falls
// past the last hole and matches nothing. The kind matters as well: the same word is looked up
// among the fields of that kind of file.
TEST(ImportCsv, HeadersAreMatchedToFieldsByTheirUsualNames) {
    struct Case {
        FileKind kind;
        const char* header;
        int field;
    } cases[] = {
        {FileKind::kGames, "Place", kCourse},
        {FileKind::kGames, "COURSE NAME", kCourse},
        {FileKind::kGames, "Shot", kStrokes},
        {FileKind::kGames, "score", kStrokes},
        {FileKind::kGames, "Play", kHolesPlayed},
        {FileKind::kGames, "Holes played", kHolesPlayed},
        {FileKind::kGames, "Rate", kRating},
        {FileKind::kGames, "ISO date", kIsoDate},
        {FileKind::kGames, "Hole 1", kHoleStrokes},
        {FileKind::kGames, "H18", kHoleStrokes + 17},
        {FileKind::kGames, "hole_07", kHoleStrokes + 6},
        {FileKind::kGames, "H19", kNoField},
        {FileKind::kGames, "Hole 1 - Strokes", kHoleStrokes},
        {FileKind::kGames, "Hole 18 Score", kHoleStrokes + 17},
        {FileKind::kGames, "Hole 3 - Putts", kNoField},
        {FileKind::kGames, "Start Time", kDate},
        {FileKind::kGames, "Date/Time", kDate},
        {FileKind::kGames, "Total", kStrokes},
        {FileKind::kGames, "Net Score", kNoField},
        {FileKind::kGames, "O.P.H", kNoField},
        {FileKind::kGames, "+-", kNoField},
        {FileKind::kCourses, "Men's rating", kMensRating},
        {FileKind::kCourses, "Yards 3", kHoleYards + 2},
        {FileKind::kCourses, "Par 18", kHolePar + 17},
        {FileKind::kCourses, "HC 1", kHoleRank},
        {FileKind::kCourses, "Par", kPar},
        {FileKind::kRoster, "Games in use", kGamesInUse},
    };
    for (const Case& c : cases) {
        Columns columns;
        std::string error;
        ASSERT_TRUE(match_header(c.kind, {"x", c.header}, {}, columns, &error)) << c.header;
        // The header under test stands in column 1, behind an "x" that must match nothing. Going
        // through every field shows that the right one got column 1 and also that no second field
        // took either column. For the kNoField cases to want -1 throughout, that value must lie
        // outside 0 to kFieldCount - 1.
        for (int f = 0; f < kFieldCount; ++f)
            EXPECT_EQ(columns.of[f], f == c.field ? 1 : -1) << c.header << " field " << f;
    }
}

TEST(ImportCsv, AFileIsKnownByItsHeader) {
    std::string games =
        "Line,Date,ISO date,Weather,Place,Par,Rate,Play,Shot,Over,O.P.H,H.C.%,+-,"
        "NHC,DEBP.bdto";
    std::string courses = "Slot,Course,Record,Par,Pro rating,Men's rating,Women's rating";
    for (int h = 1; h <= 18; ++h) games += ",Hole " + std::to_string(h);
    // All 18 yards come first, then all pars, then all HC columns. After the 7 named columns,
    // Yards 1 is column 7, Par 1 is 25 and HC 1 is 43, which the column numbers checked below
    // depend on.
    for (const char* what : {",Yards ", ",Par ", ",HC "})
        for (int h = 1; h <= 18; ++h) courses += what + std::to_string(h);
    // Splits one header line into its cells with the real reader, so the quoting and separator
    // rules apply here too. EXPECT is used because gtest's ASSERT returns without a value, which a
    // lambda returning cells cannot do; at(0) throws if no row came back.
    auto cells = [](const std::string& line) {
        CsvRows rows;
        std::string error;
        int at = 0;
        EXPECT_TRUE(read_csv(line, rows, &error, &at));
        return rows.rows.at(0);
    };
    EXPECT_EQ(file_kind(cells(games), {}), FileKind::kGames);
    EXPECT_EQ(file_kind(cells(courses), {}), FileKind::kCourses);
    EXPECT_EQ(file_kind(cells("Slot,Player,Games in use"), {}), FileKind::kRoster);
    EXPECT_EQ(file_kind(cells("Player,Date,Course,Strokes"), {}), FileKind::kGames);
    EXPECT_EQ(file_kind(cells("Golfer,Day,Club,Total"), {}), FileKind::kGames);
    EXPECT_EQ(file_kind(cells("Spieler,Datum,Platz"), {}), FileKind::kUnknown);
    // A date alone is not yet games: strokes are wanted too.
    ColumnMap datum, shots;
    std::string why;
    // A --map counts when the kind is decided, not only when columns are matched afterwards. With
    // both maps the German header becomes games although "Spieler" and "Platz" still match
    // nothing, so a player and a course are not needed for the decision.
    ASSERT_TRUE(parse_map("Datum=date", datum, &why));
    ASSERT_TRUE(parse_map("Schlaege=strokes", shots, &why));
    EXPECT_EQ(file_kind(cells("Spieler,Datum,Platz,Schlaege"), {datum}), FileKind::kUnknown);
    EXPECT_EQ(file_kind(cells("Spieler,Datum,Platz,Schlaege"), {datum, shots}), FileKind::kGames);
    // Per-hole pars make no course directory of a file with a date and strokes.
    EXPECT_EQ(file_kind(cells("Date,Course,Strokes,Hole 1,Par 1,Men's rating"), {}),
              FileKind::kGames);
    EXPECT_EQ(file_kind(cells("Date,Course,Hole #,Strokes"), {}), FileKind::kGames);

    // VARLO's own export needs no --map: every field it gives has one column.
    Columns c;
    std::string error;
    ASSERT_TRUE(match_header(FileKind::kGames, cells(games), {}, c, &error)) << error;
    EXPECT_EQ(c.of[kDate], 1);
    EXPECT_EQ(c.of[kIsoDate], 2);
    EXPECT_EQ(c.of[kCourse], 4);
    EXPECT_EQ(c.of[kStrokes], 8);
    // Columns count from 0: the 15 named ones take 0 to 14, Hole 1 is 15 and Hole 18 is 15 + 17 =
    // 32. A column added to the header text above moves this number.
    EXPECT_EQ(c.of[kHoleStrokes + 17], 32);
    ASSERT_TRUE(match_header(FileKind::kCourses, cells(courses), {}, c, &error)) << error;
    EXPECT_EQ(c.of[kRecord], 2);
    // HC 18 is the last of 7 + 3 * 18 = 61 columns, hence 60.
    EXPECT_EQ(c.of[kHoleRank + 17], 60);
}

// The columns a header gives, as "field@column" for every field given.
std::string given(const Columns& c) {
    // Fields come out in the order of their numbers, not of their columns, which is why a case
    // below wants "strokes@3 hole9@2". Column 0 is a real column and only a negative number means
    // not given, so the test is >= 0.
    std::string out;
    for (int f = 0; f < kFieldCount; ++f)
        if (c.of[f] >= 0)
            out += (out.empty() ? "" : " ") + field_name(Field(f)) + "@" + std::to_string(c.of[f]);
    return out;
}

TEST(ImportCsv, TwoColumnsOfOneFieldAreAnErrorThatAMapSettles) {
    // Turns the --map texts of a case into ColumnMaps, in the order given. A text that does not
    // parse is reported here, with its reason, and not mistaken later for a wrong match.
    auto maps = [](std::vector<const char*> texts) {
        std::vector<ColumnMap> out;
        for (const char* t : texts) {
            ColumnMap m;
            std::string why;
            EXPECT_TRUE(parse_map(t, m, &why)) << t << why;
            out.push_back(m);
        }
        return out;
    };
    // A position in a map counts from 1 while the expected columns count from 0, so "4=strokes"
    // gives strokes@3. "Strokes#2" means the second column of that name. Taking a column away with
    // "none" also lets a weaker one in: Score is passed over beside Gross, but after "Gross=none"
    // it gives the strokes.
    struct Case {
        std::vector<std::string> header;
        std::vector<const char*> maps;
        std::string columns, error;  // what is given, or the error
    } cases[] = {
        // A Score beside Strokes or Gross is the to-par figure: not read.
        {{"Date", "Course", "Gross", "Score"}, {}, "date@0 course@1 strokes@2", ""},
        {{"Date", "Course", "Score", "Strokes"}, {}, "date@0 course@1 strokes@3", ""},
        {{"Date", "Course", "Total"}, {}, "date@0 course@1 strokes@2", ""},
        {{"Start Time", "Date", "Course"}, {}, "date@1 course@2", ""},
        {{"Date", "Course", "Strokes", "Gross"},
         {},
         "",
         "columns \"Strokes\" and \"Gross\" both give the strokes (settle it with --map "
         "COLUMN=strokes or --map 4=none)"},
        {{"Date", "Course", "Strokes", "Strokes"},
         {},
         "",
         "columns \"Strokes\" and \"Strokes\" both give the strokes (settle it with --map "
         "COLUMN=strokes or --map 4=none)"},
        // Two columns of one name are told apart by their position or their number.
        {{"Date", "Course", "Strokes", "Strokes"}, {"4=strokes"}, "date@0 course@1 strokes@3", ""},
        {{"Date", "Course", "Strokes", "Strokes"},
         {"Strokes#2=strokes"},
         "date@0 course@1 strokes@3",
         ""},
        {{"Date", "Course", "Strokes", "Strokes"}, {"3=none"}, "date@0 course@1 strokes@3", ""},
        {{"Date", "Course", "Gross", "Score"}, {"Gross=none"}, "date@0 course@1 strokes@3", ""},
        // A map names a field for a column the table reads otherwise.
        {{"Date", "Course", "Gross", "Score"},
         {"gross=Hole 9"},
         "date@0 course@1 strokes@3 hole9@2",
         ""},
    };
    for (const Case& c : cases) {
        Columns columns;
        std::string error;
        bool ok = match_header(FileKind::kGames, c.header, maps(c.maps), columns, &error);
        // An empty error in the table is what marks a case as one that must succeed. The error
        // text is compared in both outcomes, so a match that succeeds must also leave it empty.
        EXPECT_EQ(ok, c.error.empty()) << c.header[2];
        EXPECT_EQ(error, c.error);
        if (ok) {
            EXPECT_EQ(given(columns), c.columns) << c.header[2] << c.header[3];
        }
    }

    // A map needs text on both sides of the "=", and a position starts at 1, so "0=strokes" gets
    // the same answer as a missing side. The message for an unknown field lists every name that
    // can be used, so a field added to or renamed in that list changes the text expected here.
    struct Bad {
        const char* text;
        const char* why;
    } bad[] = {
        {"Score", "--map wants COLUMN=FIELD, not 'Score'"},
        {"=strokes", "--map wants COLUMN=FIELD, not '=strokes'"},
        {"Score=", "--map wants COLUMN=FIELD, not 'Score='"},
        {"0=strokes", "--map wants COLUMN=FIELD, not '0=strokes'"},
        {"Score=height",
         "--map: 'height' is no field (player, date, isodate, course, strokes, holes, par, "
         "rating, weather, hole1..hole18, slot, record, prorating, mensrating, womensrating, "
         "yards1..yards18, par1..par18, hc1..hc18, gamesinuse, holenumber, line, none)"},
    };
    for (const Bad& b : bad) {
        ColumnMap m;
        std::string why;
        EXPECT_FALSE(parse_map(b.text, m, &why)) << b.text;
        EXPECT_EQ(why, b.why);
    }
    ColumnMap m;
    std::string why;
    // Holes end at 18 in a map as they do in a header. Only the refusal is checked, not its
    // wording.
    EXPECT_FALSE(parse_map("Score=hole19", m, &why));
}

// An arrow and a note turn into the bytes 1B and 0D, control codes elsewhere, because the screen
// draws glyphs for them. One character without a byte refuses the whole text, and the message
// names the first such character by its code point. The literal before "dz" is split because a hex
// escape would otherwise take the "d" as another digit.
TEST(ImportCsv, TextsBecomeTheCodePage437BytesTheScreenShows) {
    struct Case {
        std::string utf8, bytes, error;
    } cases[] = {
        {"Oak Hill", "Oak Hill", ""},
        {"Jos\xC3\xA9", "Jos\x82", ""},
        {"M\xC3\xBCller \xC3\x9F", "M\x81ller \xE1", ""},
        {"\xE2\x86\x90", "\x1B", ""},  // the glyph the screen shows for ESC
        {"\xE2\x99\xAA", "\x0D", ""},  // and for CR
        {"\xC5\x81\xC3\xB3"
         "dz",
         "", "character U+0141 has no code page 437 byte"},
        {"\xF0\x9F\x8F\x8C", "", "character U+1F3CC has no code page 437 byte"},
    };
    for (const Case& c : cases) {
        std::string out, error;
        EXPECT_EQ(to_cp437(c.utf8, out, &error), c.error.empty()) << c.utf8;
        // The bytes are compared only for texts that convert; for a refused one the table says
        // nothing about what is left in out.
        if (c.error.empty()) {
            EXPECT_EQ(out, c.bytes) << c.utf8;
        }
        EXPECT_EQ(error, c.error) << c.utf8;
    }
}

}  // namespace

namespace {

// The date forms other programs write, each read as its day; next year is 2027 here.
TEST(ImportDates, EveryFormReadsAsItsDay) {
    // With next_year at 2027, a two-digit year falls in the hundred years ending there: 27 is
    // 2027, 28 would be 2028 and so becomes 1928. A time or an offset is checked for form but
    // never moves the day, so 23:15 at +02:00 stays June 1. Dots always mean day first, even
    // without day_first. In these cases only a plain month/day/year date keeps its own spelling.
    struct Case {
        const char* text;
        bool day_first;
        int year, month, day;  // 0 when refused
        bool sheet_form;       // stored as written
        const char* why;
    } cases[] = {
        {"04/08/2024", false, 2024, 4, 8, true, ""},
        {"4/8/2024", false, 2024, 4, 8, true, ""},
        {"04/08/24", false, 2024, 4, 8, true, ""},
        {"6/6/93", false, 1993, 6, 6, true, ""},
        {"1/1/27", false, 2027, 1, 1, true, ""},
        {"1/1/28", false, 1928, 1, 1, true, ""},
        {"2024-06-01", false, 2024, 6, 1, false, ""},
        {"2024-06-01T08:15:00", false, 2024, 6, 1, false, ""},
        {"2024-06-01T08:15:00Z", false, 2024, 6, 1, false, ""},
        {"2024-06-01T23:15:00.250+02:00", false, 2024, 6, 1, false, ""},
        {"2024-06-03 08:10", false, 2024, 6, 3, false, ""},
        {"6/1/2024 8:15 AM", false, 2024, 6, 1, false, ""},
        {"6/1/2024 12:15pm", false, 2024, 6, 1, false, ""},
        {"31.12.2024", false, 2024, 12, 31, false, ""},
        {"1.2.2024 18:00", false, 2024, 2, 1, false, ""},
        {"31/12/2024", true, 2024, 12, 31, false, ""},
        {"2/29/2024", false, 2024, 2, 29, true, ""},
        {"31/12/2024", false, 0, 0, 0, false,
         "date 31/12/2024 is not month/day/year (--day-first reads day/month/year)"},
        {"12/31/2024", true, 0, 0, 0, false,
         "date 12/31/2024 is not day/month/year (without --day-first month/day/year is read)"},
        {"2/29/2023", false, 0, 0, 0, false, "date 2/29/2023 is no day of the calendar"},
        {"6/1/2024 13:15 PM", false, 0, 0, 0, false,
         "date 6/1/2024 13:15 PM is in no form the import reads (month/day/year, "
         "year-month-day, day.month.year)"},
        {"2024-06-01T25:00", false, 0, 0, 0, false,
         "date 2024-06-01T25:00 is in no form the import reads (month/day/year, "
         "year-month-day, day.month.year)"},
        {"1/2/193", false, 0, 0, 0, false,
         "date 1/2/193 is in no form the import reads (month/day/year, year-month-day, "
         "day.month.year)"},
        {"June 1, 2024", false, 0, 0, 0, false,
         "date June 1, 2024 is in no form the import reads (month/day/year, year-month-day, "
         "day.month.year)"},
        {"1/1/2028", false, 0, 0, 0, false, "date 1/1/2028: the year is not 1900 to 2027"},
        {"1899-12-31", false, 0, 0, 0, false, "date 1899-12-31: the year is not 1900 to 2027"},
    };
    for (const Case& c : cases) {
        DateOptions options;
        options.day_first = c.day_first;
        options.next_year = 2027;
        ReadDate out;
        std::string why;
        bool ok = read_date_form(c.text, c.text, options, &out, &why);
        EXPECT_EQ(ok, c.year != 0) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
        // A refused form has no day to compare; its zeros in the table only mark the refusal.
        if (!ok) continue;
        EXPECT_EQ(out.day.year, c.year) << c.text;
        EXPECT_EQ(out.day.month, c.month) << c.text;
        EXPECT_EQ(out.day.day, c.day) << c.text;
        EXPECT_EQ(out.sheet_form, c.sheet_form) << c.text;
    }
    // Month and day are padded to two digits, the spelling for dates that are not stored as
    // written.
    EXPECT_EQ(book_date_text(CalendarDay{2024, 6, 1}), "06/01/2024");
}

}  // namespace

namespace {

// A source that gives one byte a call, so every byte falls on a piece's edge.
struct ByteSource {
    std::string text;
    size_t at = 0;
};
// The reader's source callback: it returns the number of bytes put in the buffer, and 0 at the end
// of the text. It ignores the buffer's size, as one byte is all it writes. The position lives in
// the ByteSource, so each reader needs a fresh one that outlives it.
long one_byte(void* context, char* buffer, size_t) {
    ByteSource& s = *static_cast<ByteSource*>(context);
    if (s.at == s.text.size()) return 0;
    buffer[0] = s.text[s.at++];
    return 1;
}

// Rows read a byte at a time are the rows of the whole text; a long cell keeps its start up
// to a whole character.
TEST(ImportCsv, RowsAreTheSameWhateverThePiecesAndLongCellsAreCut) {
    // The é takes bytes 256 and 257, so a cut after 256 bytes would split it. The cell expected
    // below is 257 bytes long, with both halves of the é and none of the y's.
    const std::string long_cell = std::string(255, 'x') + "\xC3\xA9" + std::string(1000, 'y');
    // The UTF-16 text is built with its length, 40 bytes, because it holds zero bytes and a plain
    // literal would end at the first. Its units D83C and DFCC together make U+1F3CC, which comes
    // out as four bytes of UTF-8.
    struct Case {
        std::string text;
        Rows rows;
        std::vector<int> lines;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "a;b\r\n1,5;\"x\"\"y\"\r\n\"\"\r\n",
         {{"a", "b"}, {"1,5", "x\"y"}, {""}},
         {1, 2, 3}},
        {"a,b\r\nJos\xC3\xA9,\"two\r\nlines\"\r\nz",
         {{"a", "b"}, {"Jos\xC3\xA9", "two\r\nlines"}, {"z"}},
         {1, 2, 4}},
        {"a\r\n" + long_cell + "\r\n", {{"a"}, {std::string(255, 'x') + "\xC3\xA9"}}, {1, 2}},
        // UTF-16 behind its BOM, whatever the encoding asked: "\u00e9" and a character of two
        // units, each cut between pieces; TAB separates a header of known names.
        {std::string("\xFF\xFE"
                     "D\0a\0t\0e\0\t\0C\0o\0u\0r\0s\0e\0\r\0\n\0\xE9\0\t\0"
                     "\x3C\xD8\xCC\xDF\r\0\n\0",
                     40),
         {{"Date", "Course"}, {"\xC3\xA9", "\xF0\x9F\x8F\x8C"}},
         {1, 2}},
        {"z", {{"z"}}, {1}},
        // Quotes inside an unquoted cell, or after a quoted one, are text.
        {"a,b\r\n2\" rain,\"x\"y\"\r\n", {{"a", "b"}, {"2\" rain", "xy\""}}, {1, 2}},
    };
    for (const Case& c : cases) {
        ByteSource source{c.text};
        CsvReader reader(one_byte, &source, Encoding::kUtf8);
        Rows rows;
        std::vector<int> lines;
        std::vector<std::string> cells;
        int line = 0;
        while (reader.next(cells, &line)) rows.push_back(cells), lines.push_back(line);
        // The loop ends when next() returns false, so the error must be empty to show that the
        // text simply ran out. The messages show 20 bytes at most, since one text holds more than
        // 1,200.
        EXPECT_EQ(reader.error(), "") << c.text.substr(0, 20);
        EXPECT_EQ(rows, c.rows) << c.text.substr(0, 20);
        EXPECT_EQ(lines, c.lines) << c.text.substr(0, 20);
    }
    // Windows-1252 and Latin-1 bytes become their characters.
    ByteSource windows{"a\r\nJ\xD6RG \x80 \x93x\x94\r\n"};
    // Whatever the source encoding, cells come out as UTF-8. Byte 80 is the euro sign in
    // Windows-1252 and becomes three bytes, E2 82 AC; 93 and 94 are the curly quotes and do not
    // act as CSV quotes.
    CsvReader reader(one_byte, &windows, Encoding::kCp1252);
    std::vector<std::string> cells;
    int line = 0;
    ASSERT_TRUE(reader.next(cells, &line));
    ASSERT_TRUE(reader.next(cells, &line));
    EXPECT_EQ(cells,
              std::vector<std::string>{"J\xC3\x96RG \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"});
    ByteSource latin{"a\r\n\xE9\x80\r\n"};
    // The same byte 80 is only the control character U+0080 in Latin-1, written C2 80, which tells
    // the two encodings apart.
    CsvReader latin_reader(one_byte, &latin, Encoding::kLatin1);
    ASSERT_TRUE(latin_reader.next(cells, &line));
    ASSERT_TRUE(latin_reader.next(cells, &line));
    EXPECT_EQ(cells, std::vector<std::string>{"\xC3\xA9\xC2\x80"});
}

}  // namespace
