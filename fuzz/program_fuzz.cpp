// Fuzz target of the whole program: random key streams from the player menu through every
// screen, over a directory of seeded data files, started again after each Alt-X while keys
// remain. Nothing may crash, hang or reach out of bounds, and every data file left behind
// has its exact size.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>

#include "conio/conio.h"
#include "courses/picker.h"
#include "menu/menu.h"
#include "records/book_state.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "reports/skins.h"
#include "scoresheet/sheet.h"
#include "tests/support/data_files.h"
#include "tests/support/fields.h"
#include "tests/support/scripted_terminal.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace {

// The scripted terminal without its snapshot of the screen at every key.
class FuzzTerminal : public ScriptedTerminal {
  public:
    int read_key() override {
        int code = ScriptedTerminal::read_key();
        snapshots.clear();
        return code;
    }
};

// The seeded directory: images of the four kinds of file, built once.
struct Seeds {
    std::string dir;
    std::string pl_names, co_names, places, john, ann;
};
Seeds seeds;

void write_file(const char* name, const std::string& bytes) {
    FILE* f = fopen(name, "wb");
    if (f == nullptr) abort();
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

template <typename T>
std::string image(const T& table) {
    return std::string(reinterpret_cast<const char*>(&table), sizeof table);
}

// A book of games at the three courses, hole by hole on every other line.
std::string book_image(int games, float base) {
    const char* places[] = {"Oak", "Pine Hills", "Pine"};
    for (GameLine& g : open_book.lines) blank_game_line(g);
    for (int i = 0; i < games; ++i) {
        GameLine& g = open_book.lines[i];
        set_text(g.date, "12/05/92");
        set_text(g.weather, i % 2 ? "Rain" : "Sunny");
        set_text(g.place, places[i % 3]);
        g.par = 72;
        g.rating = 70.5f;
        g.holes_played = 18;
        g.strokes = base + static_cast<float>(i % 7);
        g.running_handicap = base - 70 + static_cast<float>(i % 5);
        if (i % 2 == 0) {
            for (int h = 1; h <= kHoles; ++h) g.hole[h] = static_cast<int16_t>(3 + (h + i) % 4);
        }
    }
    return image(open_book.lines);
}

void build_seeds() {
    blank_names();
    const char* players[] = {"JOHN", "ann", "Ken", "-x", "..", "john", "Zed"};
    for (int i = 0; i < 7; ++i) set_text(player_directory.names[i == 6 ? 25 : i], players[i]);
    seeds.pl_names = image(player_directory.names);

    const char* courses[] = {"Oak", "Pine Hills", "Pine"};
    static CourseRecord records[kCourses];
    for (CourseRecord& c : records) blank_course(c);
    for (int i = 0; i < 3; ++i) {
        set_text(course_directory.names[i], courses[i]);
        course_directory.numbers[i] = i;
        CourseRecord& c = records[i];
        set_text(c.name, courses[i]);
        c.total_par = 72;
        c.ratings[0] = 72.3f;
        c.ratings[1] = 70.5f;
        c.ratings[2] = 71.0f;
        for (int h = 1; h <= kHoles; ++h) {
            c.yards[h] = static_cast<int16_t>(150 + 20 * h);
            c.par[h] = 4;
            c.handicap_rank[h] = static_cast<int16_t>(h);
        }
    }
    seeds.co_names = image(course_directory.names) + image(course_directory.numbers);
    seeds.places = image(records);
    seeds.john = book_image(30, 85);
    seeds.ann = book_image(kGameLines, 95);
}

// The keys the screens act on; other bytes become printable characters, an unknown
// extended key or a pause.
const int kKeyTable[] = {kEnter, kEsc,  kTab,   kShiftTab, kBackspace, kSpace, 'Y',   'N',
                         'y',    'n',   kAltE,  kAltR,     kAltY,      kAltP,  kAltA, kAltS,
                         kAltD,  kAltH, kAltK,  kAltL,     kAltX,      kAltC,  kHome, kUp,
                         kPgUp,  kLeft, kRight, kEnd,      kDown,      kPgDn,  kIns,  kDel,
                         kAlt1,  kAlt2, '0',    '5',       '9',        '.',    '-',   'A'};
constexpr int kTableSize = sizeof kKeyTable / sizeof kKeyTable[0];

void script(ScriptedTerminal& term, const uint8_t* data, size_t size) {
    int savers = 0;  // the saver's phases redraw the whole screen: a few per run do
    for (size_t i = 0; i < size; ++i) {
        int b = data[i];
        if (b < 64) {
            term.key(kKeyTable[b % kTableSize]);
        } else if (b < 0xE0) {
            term.key(32 + (b - 64) % 95);
        } else if (b < 0xF0) {
            term.key(255 + 59 + (b - 0xE0));  // F1 .. and keys no screen knows
        } else if (b < 0xFF || ++savers > 2) {
            term.idle((b - 0xEF) * 200);
        } else {
            term.idle(305000);  // the screen saver starts after five idle minutes
        }
    }
}

// The program's start state, then its start-up after the title screen.
void start_program() {
    con_reset();
    reset_key_reader();
    for (GameLine& g : open_book.lines) memset(&g, 0, sizeof g);
    open_book.current_line = open_book.insert_line = 0;
    open_course.record = CourseRecord{};
    open_course.number = kCourses;
    carry = CarryForward{};
    picker = PickerState{};
    memset(skins_marked, 0, sizeof skins_marked);
    build_colour_map();
    set_cursor(0);
    wipe_screen();
    blank_names();
    load_player_names();
}

// The seeded files by name, as the input damaged them.
using Files = std::map<std::string, std::string>;

// Damage: patches of four bytes at chosen offsets (bad numbers, texts without their blanks
// or zero, record numbers out of range, floats that are no numbers), and a cut that leaves
// a file short. Consumes the bytes it uses from the front of the input.
void damage(Files& files, const uint8_t*& data, size_t& size) {
    if (size < 1) return;
    int patches = data[0] % 16;
    ++data, --size;
    for (; patches > 0 && size >= 7; --patches, data += 7, size -= 7) {
        auto file = std::next(files.begin(), data[0] % files.size());
        std::string& bytes = file->second;
        size_t at = (data[1] | data[2] << 8) * 4 % bytes.size();
        for (int i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = data[3 + i];
    }
    if (size >= 3 && data[0] & 0x80) {
        std::string& bytes = std::next(files.begin(), data[0] % files.size())->second;
        bytes.resize((data[1] | data[2] << 8) % bytes.size());
        data += 3, size -= 3;
    }
}

Files seeded_files(uint8_t which, const uint8_t*& data, size_t& size) {
    if (seeds.dir.empty()) {
        seeds.dir = make_scratch_dir(true);
        atexit([] { std::filesystem::remove_all(seeds.dir); });
        build_seeds();
    }
    Files files;
    if (which & 1) files["pl_names.seq"] = seeds.pl_names;
    if (which & 2) files["co_names.seq"] = seeds.co_names;
    if (which & 4) files["places.rnd"] = seeds.places;
    if (which & 8) files["JOHN.seq"] = seeds.john;
    if (which & 16) files["ann.SEQ"] = seeds.ann;
    if (which & 32 && !files.empty()) damage(files, data, size);
    return files;
}

void enter_seeded_directory(const Files& files) {
    std::filesystem::current_path(seeds.dir);
    for (const auto& entry : std::filesystem::directory_iterator(seeds.dir)) {
        std::filesystem::remove_all(entry.path());
    }
    for (const auto& [name, bytes] : files) write_file(name.c_str(), bytes);
}

// Every file the program wrote has its exact size, and no temporary file is left. A file
// seeded short that the program never saved stays as it was; a course file seeded short is
// only updated in place, so it never becomes shorter.
void check_files(const Files& seeded) {
    for (const auto& [name, bytes] : directory_files(".")) {
        if (is_save_temporary(name)) abort();
        auto seed = seeded.find(name);
        if (seed != seeded.end() && bytes == seed->second) continue;
        bool short_course_file =
            name == "places.rnd" && seed != seeded.end() && seed->second.size() < exact_size(name);
        if (short_course_file ? bytes.size() >= seed->second.size()
                              : bytes.size() == exact_size(name)) {
            continue;
        }
        fprintf(stderr, "%s is %zu bytes\n", name.c_str(), bytes.size());
        abort();
    }
}

}  // namespace

// Input: one byte choosing the seeded files (bit 0 names, 1 directory, 2 course file, 3 and 4
// two score books, 5 damage them as the next bytes say), then one byte per key.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint8_t which = data[0];
    ++data, --size;
    const Files seeded = seeded_files(which, data, size);
    enter_seeded_directory(seeded);
    FuzzTerminal term;
    term.set_time(10, 0);
    script(term, data, size);
    install_device(&term);
    run_script([&] {
        while (!term.script_empty()) {
            start_program();
            player_menu();
        }
    });
    install_device(nullptr);
    check_files(seeded);
    return 0;
}
