// A book the sheet made, of every kind of line it can make, exported and imported into an
// empty folder, comes back byte for byte.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "records/book_state.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "records/scoring.h"
#include "tests/support/data_files.h"
#include "tests/support/import_run.h"
#include "tests/support/seed_book.h"

namespace {

namespace fs = std::filesystem;

// A line as typed on the sheet: its texts, figures and the strokes of its holes.
struct Typed {
    const char* what;
    const char* date;
    const char* weather;
    const char* place;
    // The strokes are the total as typed and need not agree with the holes; some entries below
    // contradict themselves on purpose.
    float par, rating, holes_played, strokes;
    std::vector<int> holes;  // holes 1, 2, ...; 0 for a hole not entered
};

// Fills the field with blanks, lays the text over its start and closes it with a NUL in the last
// byte. The text must be shorter than size, since nothing here checks it; an empty text leaves a
// field of blanks.
void put_text(char* field, size_t size, const char* text) {
    memset(field, ' ', size - 1);
    memcpy(field, text, strlen(text));
    field[size - 1] = '\0';
}

// Types each line on the open book's next line, scores it as the sheet does, and saves.
void type_book(int player_slot, const std::vector<Typed>& lines) {
    ASSERT_TRUE(load_file(player_slot).ok());
    for (size_t i = 0; i < lines.size(); ++i) {
        const Typed& t = lines[i];
        GameLine g;
        blank_game_line(g);
        put_text(g.date, sizeof g.date, t.date);
        put_text(g.weather, sizeof g.weather, t.weather);
        put_text(g.place, sizeof g.place, t.place);
        g.par = t.par, g.rating = t.rating, g.holes_played = t.holes_played, g.strokes = t.strokes;
        // The vector counts from 0 and the line's holes from 1, so holes[0] goes to hole[1]. Holes
        // past the vector's end stay as blank_game_line left them.
        for (size_t h = 0; h < t.holes.size(); ++h) g.hole[h + 1] = int16_t(t.holes[h]);
        put_game_line(int(i), g);
        // score_line is handed no line, only the flag, so the line must be stored and made current
        // before the call.
        set_current_line(int(i));
        set_insertion_line(int(i));
        bool do_math = true;
        score_line(do_math);
        // score_line clears the flag once it has done the figures; one still set means the line
        // was left unscored. A failed ASSERT leaves only this function, so the caller has to check
        // for it.
        ASSERT_FALSE(do_math) << t.what;
    }
    ASSERT_TRUE(save_file(player_slot).ok());
}

TEST_F(ImportFolderTest, EveryKindOfLineTheSheetMakesComesBack) {
    ASSERT_TRUE(seed_book("."));  // 60 courses; JOHN, MARY and PETE
    fs::remove("JOHN.seq");       // seeded, not typed: its figures are not the sheet's
    blank_names();
    ASSERT_TRUE(load_player_names().ok());
    // The totals typed below match these: 9 x 5 = 45, 18 x 4 = 72, and nine zeros followed by nine
    // sixes, 54 on holes 10 to 18.
    std::vector<int> nine(9, 5), eighteen(18, 4), back(9, 0);
    for (int h = 0; h < 9; ++h) back.push_back(6);
    std::vector<int> split(18, 0);  // holes 41 + 40 entered, and a total of 83 typed
    // Front nine 9 + 8 x 4 = 41, back nine 8 x 4 + 8 = 40: 81 in all, two short of the 83 typed.
    for (int h = 0; h < 18; ++h)
        split[size_t(h)] = h < 9 ? (h == 0 ? 9 : 4) : (h == 9 ? 4 : 4 + (h == 17 ? 4 : 0));
    const std::vector<Typed> lines = {
        {"strokes alone", "6/1/2025", "SUNNY", "COURSE 01", 72, 70.5f, 18, 85, {}},
        {"every hole", "06/02/2025", "", "COURSE 02", 72, 70.6f, 18, 72, eighteen},
        {"holes that add up to less than the total typed", "6/3/25", "", "COURSE 03", 72, 70.7f, 18,
         83, split},
        {"the front nine", "6/4/2025", "", "COURSE 01", 72, 70.5f, 9, 45, nine},
        {"the back nine, on its own nine", "6/5/2025", "", "COURSE 01", 72, 70.5f, 9, 54, back},
        {"a place in no slot, no rating", "6/6/2025", "", "Old Links", 70, 0, 18, 90, {}},
        {"no place at all", "6/7/2025", "", "", 71, 0, 18, 88, {}},
        {"a date that is no day, before the lines above",
         "yesterday",
         "",
         "COURSE 01",
         72,
         70.5f,
         18,
         86,
         {}},
        {"no date", "", "", "COURSE 01", 72, 70.5f, 18, 87, {}},
        {"blanks before the date, out of order",
         "  5/1/2025",
         "Rain, \"heavy\"",
         "COURSE 02",
         72,
         70.6f,
         18,
         91,
         {}},
        {"a text a spreadsheet would run",
         "6/8/2025",
         "=SUM(A1)",
         "COURSE 01",
         72,
         70.5f,
         18,
         84,
         {}},
        {"a hole of 12 and a typed rating",
         "6/9/2025",
         "",
         "COURSE 01",
         73,
         71.3f,
         18,
         80,
         {12, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 20}},
        {"fewer strokes than holes", "6/10/2025", "", "COURSE 01", 72, 70.5f, 18, 10, {}},
        {"more holes entered than played",
         "6/11/2025",
         "",
         "COURSE 01",
         72,
         70.5f,
         9,
         48,
         {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        {"the same game twice", "6/12/2025", "", "COURSE 01", 72, 70.5f, 18, 85, {}},
        {"the same game twice", "6/12/2025", "", "COURSE 01", 72, 70.5f, 18, 85, {}},
    };
    ASSERT_NO_FATAL_FAILURE(type_book(2, lines));  // PETE's book
    auto before = book_files();

    std::string report;
    ASSERT_TRUE(export_into("out", &report)) << report;
    // With the book's files gone, whatever is compared at the end can only have come from the
    // import.
    for (const auto& f : before) fs::remove(f.first);
    std::vector<std::string> args;
    // The directory is listed in no fixed order, so the import must give the same book whichever
    // file is named first.
    for (const auto& e : fs::directory_iterator("out"))
        if (e.path().filename().string()[0] != '.') args.push_back(e.path().string());
    Imported ran = import_with(args);
    ASSERT_EQ(ran.status, 0) << ran.err;
    // The lines that contradict themselves come back with a warning each.
    EXPECT_EQ(ran.err,
              "out/PETE-games.csv:4: warning: the holes' strokes add up to 81, not to the strokes "
              "83; imported as the book held it\n"
              "out/PETE-games.csv:14: warning: strokes 10 over 18 holes: every hole played takes "
              "a stroke; imported as the book held it\n"
              "out/PETE-games.csv:15: warning: strokes on 12 holes, but holes played is 9; "
              "imported as the book held it\n");
    auto after = book_files();
    // Sizes are compared first because after[...] adds an empty entry for a name it lacks, and an
    // extra file would go unseen in the loop.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& f : before) EXPECT_TRUE(after[f.first] == f.second) << f.first << " differs";
}

}  // namespace
