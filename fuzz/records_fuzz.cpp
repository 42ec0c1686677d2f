// Fuzz target of the data file readers: random, short and long name files, course directory,
// score file and course file are read, then sorted, scored and saved again. Every save must
// write the table it saves at the exact size of its file, and nothing may reach out of bounds.
#include <fuzzer/FuzzedDataProvider.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "conio/conio.h"
#include "records/book_state.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "records/scoring.h"
#include "storage/files.h"
#include "tests/support/data_files.h"
#include "tests/support/scripted_terminal.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace {

constexpr size_t kPlacesSize = 58680;

struct FuzzDir {
    std::string path;
};
FuzzDir fuzz_dir;

void check(bool ok) {
    if (!ok) abort();
}

void enter_empty_directory() {
    if (fuzz_dir.path.empty()) {
        fuzz_dir.path = make_scratch_dir(true);
        atexit([] { std::filesystem::remove_all(fuzz_dir.path); });
    }
    std::filesystem::current_path(fuzz_dir.path);
    for (const auto& entry : std::filesystem::directory_iterator(fuzz_dir.path)) {
        std::filesystem::remove_all(entry.path());
    }
}

void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string as_bytes(const void* data, size_t size) {
    return std::string(static_cast<const char*>(data), size);
}

// The score file name of a name file's slot worked out here: the 8 bytes up to a zero,
// trailing blanks dropped, ".seq" added. Empty when the slot is no usable name.
std::string seeded_score_name(const std::string& names, int player_slot) {
    if (names.size() < static_cast<size_t>(player_slot) * 9 + 1) return "";
    std::string name = names.substr(player_slot * 9, 8);
    name = name.substr(0, name.find('\0'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty() || names[player_slot * 9] == ' ' || name.find('/') != std::string::npos)
        return "";
    name += ".seq";
    return exact_size(name) == 14880 ? name : "";
}

// The names in use fill the first slots in byte order, and the pairs are those read.
template <size_t N, size_t W>
void check_sorted(const char (&names)[N][W], const std::vector<std::string>& before) {
    std::vector<std::string> after;
    for (const auto& name : names) after.push_back(as_bytes(name, W));
    size_t n = std::count_if(after.begin(), after.end(), [](auto& s) { return s[0] != ' '; });
    for (size_t i = 0; i + 1 < n; ++i) check(strncmp(names[i], names[i + 1], W) <= 0);
    for (size_t i = n; i < N; ++i) check(after[i] == before[i]);
    std::vector<std::string> a = after, b = before;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    check(a == b);
}

void sort_and_check() {
    std::vector<std::string> players, courses;
    for (const auto& name : player_directory.names) players.push_back(as_bytes(name, sizeof name));
    // Each course name travels with its record number.
    for (int i = 0; i < kCourses; ++i) courses.push_back(as_bytes(course_directory.names[i], 15));
    std::vector<std::pair<std::string, int32_t>> pairs;
    for (int i = 0; i < kCourses; ++i) pairs.emplace_back(courses[i], course_directory.numbers[i]);
    sort_player_names();
    sort_course_names();
    check_sorted(player_directory.names, players);
    check_sorted(course_directory.names, courses);
    std::vector<std::pair<std::string, int32_t>> now;
    for (int i = 0; i < kCourses; ++i)
        now.emplace_back(as_bytes(course_directory.names[i], 15), course_directory.numbers[i]);
    std::sort(pairs.begin(), pairs.end());
    std::sort(now.begin(), now.end());
    check(pairs == now);
}

void check_last_line(int last) {
    int expected = kGameLines;
    for (int i = 0; i < kGameLines && expected == kGameLines; ++i) {
        if (open_book.lines[i].running_handicap == 0) expected = i;
    }
    check(last == expected);
}

// The one file of the directory that matches name ignoring case holds exactly bytes.
void check_saved_as(const std::string& name, const std::string& bytes) {
    int matches = 0;
    for (const auto& [file, contents] : directory_files(".")) {
        if (strcasecmp(file.c_str(), name.c_str()) != 0) continue;
        ++matches;
        check(contents == bytes);
    }
    check(matches == 1);
}

// The name as it is, in capitals or in small letters.
std::string spelled(std::string name, int spelling) {
    for (char& c : name) {
        if (spelling == 1) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        if (spelling == 2) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    return exact_size(name) == 14880 ? name : "";
}

void run(FuzzedDataProvider& in) {
    const int player_slot = in.ConsumeIntegralInRange(0, kPlayers - 1);
    if (in.ConsumeBool()) write_file("pl_names.seq", in.ConsumeBytesAsString(400));
    if (in.ConsumeBool()) write_file("co_names.seq", in.ConsumeBytesAsString(2400));
    const int places_mode = in.ConsumeIntegralInRange(0, 2);  // none, whole, short
    size_t places_size = 0;
    if (places_mode > 0) {
        std::string places = in.ConsumeBytesAsString(kPlacesSize);
        if (places_mode == 1) places.resize(kPlacesSize, '\x5A');
        places_size = places.size();
        write_file("places.rnd", places);
    }

    blank_names();
    load_player_names();
    if (in.ConsumeBool()) memcpy(player_directory.names[player_slot], "FUZZ    ", 9);
    sort_and_check();

    std::string score_name = seeded_score_name(
        as_bytes(player_directory.names, sizeof player_directory.names), player_slot);
    const std::string seeded_name = spelled(score_name, in.ConsumeIntegralInRange(0, 2));
    if (!seeded_name.empty() && in.ConsumeBool()) {
        write_file(seeded_name, in.ConsumeBytesAsString(15000));
    }
    load_file(player_slot);
    const int last = first_free_line();
    check_last_line(last);
    open_course.number = course_directory.numbers[in.ConsumeIntegralInRange(0, kCourses - 1)];
    load_course_record();
    open_book.insert_line = last < kGameLines ? last : kGameLines - 1;
    for (int i = 0; i < 4; ++i) {
        open_book.current_line = in.ConsumeIntegralInRange(0, kGameLines - 1);
        bool do_math = true;
        score_line(do_math);
        check(open_book.insert_line >= 0 && open_book.insert_line < kGameLines);
    }

    // The spelling the book is saved under: the one found regardless of case, or the
    // player's own when the one found is a twin name's.
    char on_disk[kMaxFileName] = "";
    check(score_file_on_disk(player_slot, on_disk, sizeof on_disk) == !score_name.empty());

    check(save_player_names().ok());
    check(save_course_names().ok());
    check(save_file(player_slot).ok() == !score_name.empty());
    save_course_record();

    check_saved_as("pl_names.seq", as_bytes(player_directory.names, sizeof player_directory.names));
    std::string directory = as_bytes(course_directory.names, sizeof course_directory.names) +
                            as_bytes(course_directory.numbers, sizeof course_directory.numbers);
    check_saved_as("co_names.seq", directory);
    if (!score_name.empty()) {
        auto files = directory_files(".");
        auto saved = files.find(on_disk);
        check(saved != files.end() &&
              saved->second == as_bytes(open_book.lines, sizeof open_book.lines));
    }
    for (const auto& [file, contents] : directory_files(".")) {
        check(!is_save_temporary(file));
        // A seeded book under a twin name's spelling belongs to that player: never written.
        if (file == seeded_name && file != on_disk) continue;
        // A course file that came short is only ever updated in place.
        if (file == "places.rnd" && places_mode == 2) {
            check(contents.size() >= places_size);
            continue;
        }
        check(contents.size() == exact_size(file));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enter_empty_directory();
    ScriptedTerminal term;
    // Keys for any save reported as failed.
    for (int i = 0; i < 8; ++i) term.key('x');
    install_device(&term);
    con_reset();
    forget_key();
    build_colour_map();
    open_course.record = CourseRecord{};
    open_course.number = kCourses;
    FuzzedDataProvider in(data, size);
    try {
        run(in);
    } catch (const ScriptEnded&) {
        abort();  // more failed saves than the run could have
    }
    install_device(nullptr);
    return 0;
}
