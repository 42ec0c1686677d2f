// Texts from the data files drawn as they are stored: a player name, a course name and a game
// line's date, weather and place holding control bytes show each byte as its glyph in a cell
// of its own on every screen that draws them, never ring, never move what follows, and reach
// the terminal as glyphs rather than as controls.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "conio/conio.h"
#include "courses/picker.h"
#include "menu/menu.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "scoresheet/sheet.h"
#include "terminal/ansi_writer.h"
#include "tests/support/model_terminal.h"
#include "tests/support/program_state.h"
#include "tests/support/scripted_terminal.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace {

struct Hostile {
    const char* what;
    std::string bytes;  // at most 8, so that it fits every text field
};

const Hostile kTexts[] = {
    {"an escape sequence that retitles the window", "\x1b]2;x\a"},
    {"a C1 control sequence introducer", std::string("\x9b") + "2J"},
    {"bells", "\a\a\a"},
    {"a delete", "DEL\x7f"},
    {"a carriage return", "AB\rCD"},
    {"a line feed", "AB\nCD"},
    {"backspaces", "ABC\b\bD"},
    {"a zero inside the field", std::string("AB\0CD", 5)},
};

// The field of size bytes as the files hold it: the bytes, blanks up to size - 1, the zero.
std::string stored(const std::string& bytes, size_t size) {
    std::string f = bytes + std::string(size - 1 - bytes.size(), ' ');
    return f + '\0';
}

void store(char* field, size_t size, const std::string& bytes) {
    memcpy(field, stored(bytes, size).data(), size);
}

// What a field of width cells shows: the bytes up to a zero, then blanks.
std::string shown(const std::string& bytes, size_t width) {
    std::string text = bytes.substr(0, bytes.find('\0'));
    return text + std::string(width - text.size(), ' ');
}

// The same after a Z typed over its first character in the field editor.
std::string typed_over(const std::string& bytes, size_t width) {
    return "Z" + shown(bytes, width).substr(1);
}

std::string row(std::initializer_list<std::pair<int, std::string>> parts) {
    std::string r(80, ' ');
    for (const auto& [x, text] : parts) r.replace(x - 1, text.size(), text);
    return r;
}

template <typename T>
std::string image(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// The program's data files with the text in player slot 0 (slot 20 is NEXT), in course slot
// 0 and its record 0, and in the date, weather and place of the player's one game.
void seed(const std::string& text) {
    std::string names;
    for (int i = 0; i < kPlayers; ++i) names += stored(i == 0 ? text : i == 20 ? "NEXT" : "", 9);
    write_whole("pl_names.seq", names);

    std::string directory;
    for (int i = 0; i < kCourses; ++i) directory += stored(i == 0 ? text : "", 15);
    directory += std::string(kCourses * 4, '\0');  // every record number 0
    write_whole("co_names.seq", directory);

    CourseRecord c;
    blank_course(c);
    std::string places;
    for (int i = 1; i < kCourses; ++i) places += image(c);
    store(c.name, sizeof c.name, text);
    for (int h = 1; h <= kHoles; ++h) c.par[h] = 4;
    c.total_par = 72;
    c.ratings[1] = 70.5f;
    c.ratings[2] = 68.0f;
    write_whole("places.rnd", image(c) + places);

    GameLine g;
    blank_game_line(g);
    std::string book;
    for (int i = 1; i < kGameLines; ++i) book += image(g);
    store(g.date, sizeof g.date, text);
    store(g.weather, sizeof g.weather, text);
    store(g.place, sizeof g.place, text);
    g.par = 72;
    g.rating = 70.5f;
    g.holes_played = 18;
    g.strokes = 80;
    g.running_handicap = 12;
    for (int h = 1; h <= kHoles; ++h) g.hole[h] = 4;
    // The score file is named after the name as far as its zero.
    write_whole(text.substr(0, text.find('\0')) + ".seq", image(g) + book);
}

// Bytes of a frame that the writer did not mean as its own cursor moves and sequences: any
// other C0 control, DEL, an escape that starts no CSI, a C1 control as a raw byte or as a
// UTF-8 character.
std::string stray_controls(const std::string& b) {
    std::string stray;
    for (size_t i = 0; i < b.size(); ++i) {
        unsigned char c = b[i];
        if (c == 0x1b && i + 1 < b.size() && b[i + 1] == 'M') {
            ++i;
        } else if (c == 0x1b && i + 1 < b.size() && b[i + 1] == '[') {
            for (i += 2; i < b.size() && (b[i] < 0x40 || b[i] > 0x7e);) ++i;
        } else if (c == '\r' || c == '\n' || c == '\b') {
        } else if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xC0)) {
            stray += static_cast<char>(c);
        } else if (c >= 0xC0) {
            size_t len = c >= 0xE0 ? 3 : 2;
            if (c == 0xC2 && i + 1 < b.size() && static_cast<unsigned char>(b[i + 1]) < 0xA0)
                stray += b.substr(i, 2);
            i += len - 1;
        }
    }
    return stray;
}

// The screen sent whole to a UTF-8 terminal and to a plain ASCII one: every cell arrives as
// its glyph and no control byte of a stored text goes out raw.
void expect_terminal_shows(const Screen& s) {
    for (const TermCaps& caps : {TermCaps{}, TermCaps{.utf8 = false}}) {
        SCOPED_TRACE(caps.utf8 ? "UTF-8 terminal" : "ASCII terminal");
        static char out[kFrameBytesMax];
        TermView view;
        std::string bytes(out, ansi_frame(view, s, caps, out, sizeof out));
        EXPECT_EQ(stray_controls(bytes), "");
        ModelTerminal model;
        model.play(bytes);
        expect_shows(model, s, caps);
    }
}

class StoredTextTest : public ConsoleTest {
  protected:
    // A new terminal and console, an empty directory seeded with the text, the tables
    // loaded from it as at start-up.
    void start_with(const std::string& text) {
        for (const auto& entry : std::filesystem::directory_iterator("."))
            std::filesystem::remove_all(entry.path());
        term = ScriptedTerminal{};
        install_device(&term);
        reset_program_state();
        term.set_time(10, 0);
        seed(text);
        load_player_names();
    }
};

}  // namespace

// One walk from the player menu through the skins sheet, the score sheet's two screens, the
// course card and its history, the course picker and its name editor, and the date editor.
TEST_F(StoredTextTest, ScreensShowEveryStoredByteInItsOwnCellAndNeverRing) {
    // One snapshot at each key: 0 menu, 1 skins, 2 menu, 3 sheet, 4 the game's line, 5 screen
    // 2, 6 screen 1, 7 card, 8 history, 9-11 sheet, 12 picker, 13-14 its name editor, 15
    // picker, 16-18 sheet; the last Z opens the date editor, where the script runs out.
    const int walk[] = {kAltK, kEsc, kEnter,     kUp,        kAlt2, kAlt1, kAltS,
                        kAltH, kEsc, kEnter,     kEnter,     kAltS, kAltE, 'Z',
                        kEsc,  kEsc, kBackspace, kBackspace, 'Z'};
    for (const Hostile& t : kTexts) {
        SCOPED_TRACE(t.what);
        start_with(t.bytes);
        for (int k : walk) term.key(k);
        EXPECT_FALSE(run_script([] { player_menu(); }));  // ends in the date editor
        ASSERT_EQ(term.snapshots.size(), std::size(walk));
        const std::string& s = t.bytes;

        // The menu and the skins sheet: slot 0 in 8 cells, slot 20 in its place, the next
        // row blank.
        const std::string names = row({{10, shown(s, 8)}, {50, "NEXT    "}});
        for (int at : {0, 1}) {
            const Screen& list = term.snapshots[at];
            EXPECT_EQ(snapshot_row(list, 3), names) << (at ? "skins" : "menu");
            EXPECT_EQ(snapshot_row(list, 4), std::string(80, ' '));
            EXPECT_EQ(list.cells[2][16].attr, 113);  // the bar covers all 8 cells
        }

        // Screen 1: the name on row 1, the game on row 4 field by field.
        const Screen& sheet = term.snapshots[3];
        EXPECT_EQ(snapshot_row(sheet, 1).substr(0, 20), shown(s, 8) + "  Esc Home E");
        EXPECT_EQ(sheet.cells[0][7].attr, 176);  // the name's colour over all 8 cells
        const std::string game = row({{1, "\xBA "},
                                      {3, shown(s, 12) + " \xB3 "},
                                      {18, shown(s, 15) + " \xB3 "},
                                      {36, shown(s, 14) + " 72 \xB3 "},
                                      {56, "70.5 \xB3 18 \xB3  80 \xB3 12 \xB3   "}});
        EXPECT_EQ(snapshot_row(sheet, 4), game);
        const Screen& current = term.snapshots[4];  // the game's line, its date in the cursor
        EXPECT_EQ(snapshot_row(current, 4), game);
        EXPECT_EQ(current.cells[3][2].attr, 113);
        EXPECT_EQ(snapshot_row(term.snapshots[5], 4).substr(0, 22),
                  "\xB3 " + shown(s, 14) + " 72 \xB3 ");

        // The card and the history over it: the course name as stored, up to a zero inside it
        // (else in its 14 cells), then its par.
        const std::string field = stored(s, 15);
        const std::string course =
            row({{3, field.substr(0, field.find('\0')) + " 72     Rates   0.0  70.5  68.0"}});
        EXPECT_EQ(snapshot_row(term.snapshots[7], 2), course) << "card";
        EXPECT_EQ(snapshot_row(term.snapshots[8], 2), course) << "history";

        // The picker, then its name editor with a Z typed over the first character.
        const Screen& list = term.snapshots[12];
        EXPECT_EQ(snapshot_row(list, 3), row({{33, shown(s, 14)}}));
        EXPECT_EQ(snapshot_row(list, 4), std::string(80, ' '));
        EXPECT_EQ(list.cells[2][45].attr, 113);
        EXPECT_EQ(snapshot_row(term.snapshots[14], 3).substr(32, 14), typed_over(s, 14));
        // The date editor where the walk ends.
        EXPECT_EQ(screen_text(3, 4, 12), typed_over(s, 12));
        EXPECT_EQ(screen_text(15, 4, 3), " \xB3 ");

        EXPECT_TRUE(term.tones.empty()) << term.tones.size() << " tones";
        for (const Screen& shot : term.snapshots) expect_terminal_shows(shot);
        expect_terminal_shows(con_screen());
    }
}
