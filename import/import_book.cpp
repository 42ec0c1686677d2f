// The import: every row checked against the book in memory first, then the data files
// written through the file layer only when no row was wrong.
#include "import/import_book.h"

#include <strings.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/shown_text.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "records/scoring.h"

namespace {

// The book as the import changes it, before anything is written.
struct ImportState {
    CourseRecord records[kCourses];        // "places.rnd" as read, with the imported courses
    GameLine books[kPlayers][kGameLines];  // each player's book, once loaded
    bool loaded[kPlayers];                 // books[mark] holds the player's book
    bool changed[kPlayers];                // games were added to books[mark]
    int added[kPlayers];                   // games added per player
    int skipped[kPlayers];                 // games already in the book, per player
    int in_game_lines;                     // the player whose book game_lines holds, or -1
    bool records_changed, directory_changed, names_changed;
    int courses_added, courses_replaced, courses_kept;
    int problems;  // rows (or files) found wrong
};
ImportState state;

void reset_state() {
    memset(&state, 0, sizeof state);
    for (CourseRecord& c : state.records) blank_course(c);
    state.in_game_lines = -1;
}

// One file being read, for its messages.
struct Source {
    const ImportFile& file;
    FILE* err;
    FILE* out;
    const ImportOptions& options;
};

void problem(const Source& s, int line, const std::string& why) {
    fprintf(s.err, "%s:%d: %s\n", shown_bytes(s.file.path).c_str(), line, why.c_str());
    ++state.problems;
}

// Blank-padded to width bytes, then a zero byte, as the sheet and the cards store texts.
void padded(char* out, size_t width, const std::string& text) {
    memset(out, ' ', width);
    memcpy(out, text.data(), text.size() < width ? text.size() : width);
    out[width] = '\0';
}

std::string trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(' ') + 1 - first));
}

// Two stored names the same regardless of letter case and padding blanks.
bool same_name(const char* stored, size_t size, const std::string& name) {
    std::string a = trimmed(std::string_view(stored, strnlen(stored, size)));
    if (a.size() != name.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = name[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The last directory slot of the course (as scoring looks courses up); -1 when none.
int find_course(const std::string& name) {
    int found = -1;
    for (int i = 0; i < kCourses; ++i)
        if (course_names[i][0] != ' ' && same_name(course_names[i], 15, name)) found = i;
    return found;
}

int find_player(const std::string& name) {
    for (int i = 0; i < kPlayers; ++i)
        if (player_names[i][0] != ' ' && trimmed(std::string_view(player_names[i], 8)) == name)
            return i;
    return -1;
}

// A cell of the row; "" when the file has no such column or the row is short.
std::string cell(const std::vector<std::string>& row, const Columns& c, int field) {
    int i = c.of[field];
    return i >= 0 && size_t(i) < row.size() ? trimmed(row[size_t(i)]) : std::string();
}

// A text cell as written, only its trailing blanks dropped (as the export drops the padding),
// so a text typed with leading blanks comes back as it was.
std::string text_cell(const std::vector<std::string>& row, const Columns& c, int field) {
    int i = c.of[field];
    if (i < 0 || size_t(i) >= row.size()) return "";
    std::string text = row[size_t(i)];
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A number of the row: finite and of a size a field of the sheet can hold.
bool read_float(const std::string& text, float* out) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), *out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(*out) &&
           *out > -10000 && *out < 10000;
}

bool read_int(const std::string& text, int* out) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), *out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// A text of the row as stored bytes of at most width; false with the reason.
bool stored_field(const std::string& utf8, size_t width, const char* what, std::string& out,
                  std::string* why) {
    std::string reason;
    if (!to_cp437(utf8, out, &reason)) {
        *why = std::string(what) + " " + shown_bytes(utf8) + ": " + reason;
        return false;
    }
    if (out.size() > width) {
        *why = std::string(what) + " " + shown_bytes(utf8) + " is longer than " +
               std::to_string(width) + " characters";
        return false;
    }
    return true;
}

int days_in_month(int month, int year) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Reads min to max digits at text[*at]; -1 when there are none of that length.
int digits(const std::string& text, size_t* at, size_t min, size_t max) {
    size_t start = *at;
    int value = 0;
    while (*at < text.size() && *at - start < max && text[*at] >= '0' && text[*at] <= '9')
        value = value * 10 + (text[(*at)++] - '0');
    return *at - start < min ? -1 : value;
}

// The date as the book stores it: the sheet's month/day/year as written ("6/6/93",
// "12/05/1992"), or an ISO YYYY-MM-DD as MM/DD/YYYY. False for anything else or a day the
// calendar does not have.
bool book_date(const std::string& text, std::string& out) {
    size_t at = 0;
    bool iso = text.size() == 10 && text[4] == '-' && text[7] == '-';
    int month, day, year;
    if (iso) {
        year = digits(text, &at, 4, 4);
        ++at;
        month = digits(text, &at, 2, 2);
        ++at;
        day = digits(text, &at, 2, 2);
        if (year < 0 || month < 0 || day < 0 || at != text.size()) return false;
    } else {
        month = digits(text, &at, 1, 2);
        if (month < 0 || at == text.size() || text[at++] != '/') return false;
        day = digits(text, &at, 1, 2);
        if (day < 0 || at == text.size() || text[at++] != '/') return false;
        size_t start = at;
        year = digits(text, &at, 2, 4);
        if (year < 0 || at != text.size() || at - start == 3) return false;
        if (at - start == 2) year += year >= 69 ? 1900 : 2000;
    }
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(month, year)) return false;
    if (!iso) {
        out = text;
        return true;
    }
    char us[16];
    snprintf(us, sizeof us, "%02d/%02d/%04d", month % 100, day % 100, year % 10000);
    out = us;
    return true;
}

// Puts the player's book into game_lines, keeping the one there before; false when the
// player's score file is there but cannot be read.
bool use_book(int mark, std::string* why) {
    if (state.in_game_lines == mark) return true;
    if (state.in_game_lines >= 0)
        memcpy(state.books[state.in_game_lines], game_lines, sizeof game_lines);
    state.in_game_lines = -1;
    if (!state.loaded[mark]) {
        FileResult r = load_file(mark);
        if (!r.ok()) {
            *why = "score file " + shown_bytes(r.file) + ": " + file_problem(r.error);
            return false;
        }
        memcpy(state.books[mark], game_lines, sizeof game_lines);
        state.loaded[mark] = true;
    }
    memcpy(game_lines, state.books[mark], sizeof game_lines);
    state.in_game_lines = mark;
    return true;
}

void flush_book() {
    if (state.in_game_lines >= 0)
        memcpy(state.books[state.in_game_lines], game_lines, sizeof game_lines);
    state.in_game_lines = -1;
}

// The player of a file named "NAME-games.csv" (or "NAME-games-2.csv"), as UTF-8: the player
// of that name; else the one the exporter gave the file (the number-th player, in slot
// order, whose name makes that stem regardless of case: "Ann Lee" writes Ann_Lee-games.csv);
// else NAME itself. "" when the file is not named so.
std::string player_of_file(const std::string& path) {
    std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    size_t at = base.rfind("-games");
    if (at == std::string::npos || at == 0) return "";
    std::string rest = base.substr(at + 6), stem = base.substr(0, at);
    int number = 1;
    if (rest.size() > 5 && rest.size() < 12 && rest[0] == '-' &&
        rest.find_first_not_of("0123456789", 1) == rest.size() - 4 &&
        rest.compare(rest.size() - 4, 4, ".csv") == 0) {
        number = atoi(rest.c_str() + 1);
    } else if (rest != ".csv") {
        return "";
    }
    if (number == 1 && find_player(stem) >= 0) return stem;
    int k = 0;
    for (int mark = 0; mark < kPlayers; ++mark) {
        char file[kMaxFileName];
        if (!score_file_name(mark, file, sizeof file)) continue;
        std::string name = trimmed(std::string_view(player_names[mark], 8));
        if (strcasecmp(csv_stem(name).c_str(), stem.c_str()) != 0 || ++k != number) continue;
        std::string utf8;
        for (char b : name) {
            char u[3];
            utf8.append(u, cp437_utf8(static_cast<unsigned char>(b), u));
        }
        return utf8;
    }
    return stem;
}

// A named player's slot: the one holding the name, else a new one (the first free slot).
int player_slot(const std::string& name, std::string* why) {
    int mark = find_player(name);
    if (mark >= 0) return mark;
    for (int i = 0; i < kPlayers; ++i) {
        if (player_names[i][0] != ' ') continue;
        padded(player_names[i], 8, name);
        char file[kMaxFileName];
        if (!score_file_name(i, file, sizeof file)) {
            padded(player_names[i], 8, "");
            *why = "player " + shown_bytes(stored_text(name.data(), name.size())) +
                   " cannot name a score file";
            return -1;
        }
        state.names_changed = true;
        return i;
    }
    *why = "no free slot for player " + shown_bytes(stored_text(name.data(), name.size()));
    return -1;
}

bool blank_row(const std::vector<std::string>& row) {
    for (const std::string& c : row)
        if (!trimmed(c).empty()) return false;
    return true;
}

// One game row into the player's book; false with the reason when it is wrong.
bool import_game(const Source& s, const std::vector<std::string>& row, const Columns& c,
                 const std::string& file_player, std::string* why) {
    std::string player = cell(row, c, kPlayer), name;
    if (player.empty()) player = file_player;
    if (player.empty()) {
        *why = "no player (no player column, and the file is not named NAME-games.csv)";
        return false;
    }
    if (!stored_field(player, 8, "player", name, why)) return false;
    int date_field = cell(row, c, kDate).empty() ? kIsoDate : kDate;
    std::string date_text = cell(row, c, date_field), date;
    if (date_text.empty()) return *why = "no date", false;
    if (!book_date(date_text, date) || date.size() > 12)
        return *why = "impossible date " + shown_bytes(date_text), false;
    // A date of the sheet's form keeps the blanks it was typed with before it.
    std::string written = text_cell(row, c, date_field);
    if (date == date_text && written.size() <= 12) date = written;
    std::string course_text = cell(row, c, kCourse), course;
    if (course_text.empty()) return *why = "no course", false;
    if (!stored_field(course_text, 14, "course", course, why)) return false;
    std::string weather;
    if (!stored_field(text_cell(row, c, kWeather), 15, "weather", weather, why)) return false;

    GameLine g;
    blank_game_line(g);
    padded(g.date, 12, date);
    padded(g.weather, 15, weather);
    CourseRecord record;
    blank_course(record);
    int slot = find_course(course);
    if (slot >= 0) {
        memcpy(g.place, course_names[slot], sizeof g.place);
        if (course_numbers[slot] >= 0 && course_numbers[slot] < kCourses)
            record = state.records[course_numbers[slot]];
        g.par = record.total_par;
        g.rating = record.ratings[1];
    } else {
        padded(g.place, 14, course);
    }
    struct Number {
        int field;
        float* to;
        const char* what;
    };
    for (Number n : {Number{kPar, &g.par, "par"}, Number{kRating, &g.rating, "rating"}}) {
        std::string text = cell(row, c, n.field);
        if (!text.empty() && !read_float(text, n.to))
            return *why = std::string(n.what) + " " + shown_bytes(text) + " is not a number", false;
    }
    if (slot < 0 && cell(row, c, kPar).empty())
        return *why = "unknown course " + shown_bytes(course_text) + " without a par", false;
    g.holes_played = 18;
    std::string holes = cell(row, c, kHolesPlayed);
    if (!holes.empty() &&
        (!read_float(holes, &g.holes_played) || !(g.holes_played >= 1) || g.holes_played > 18))
        return *why = "holes played " + shown_bytes(holes) + " is not 1 to 18", false;
    int hole_sum = 0;
    for (int h = 1; h <= kHoles; ++h) {
        std::string text = cell(row, c, kHoleStrokes + h - 1);
        int v = 0;
        if (!text.empty() && (!read_int(text, &v) || v < 0 || v > 99))
            return *why = "strokes on hole " + std::to_string(h) + " " + shown_bytes(text) +
                          " are not a number of strokes",
                   false;
        g.hole[h] = int16_t(v);
        hole_sum += v;
    }
    std::string strokes = cell(row, c, kStrokes);
    if (!strokes.empty()) {
        if (!read_float(strokes, &g.strokes))
            return *why = "strokes " + shown_bytes(strokes) + " not a number", false;
    } else if (hole_sum > 0) {
        g.strokes = float(hole_sum);
    } else {
        return *why = "no strokes", false;
    }
    if (!(g.par > 50)) return *why = "par must be over 50", false;
    if (!(g.strokes > 3)) return *why = "strokes must be over 3", false;

    int mark = player_slot(name, why);
    if (mark < 0 || !use_book(mark, why)) return false;
    int free_line = kGameLines;
    for (int i = 0; i < kGameLines; ++i) {
        const GameLine& l = game_lines[i];
        if (l.running_handicap == 0) {
            if (free_line == kGameLines) free_line = i;
            continue;
        }
        if (trimmed(std::string_view(l.date, strnlen(l.date, sizeof l.date))) ==
                trimmed(std::string_view(g.date, strnlen(g.date, sizeof g.date))) &&
            same_name(l.place, sizeof l.place,
                      trimmed(std::string_view(g.place, strnlen(g.place, sizeof g.place)))) &&
            l.strokes == g.strokes) {
            ++state.skipped[mark];
            return true;
        }
    }
    if (free_line == kGameLines)
        return *why = "the book of " + shown_bytes(stored_text(name.data(), name.size())) +
                      " would pass 120 games",
               false;
    // Scored as the sheet scores a line typed there: its course's record loaded (its name set
    // to the place, so the scoring takes it as the line's course without reading the file).
    game_lines[free_line] = g;
    current_line = insert_line = free_line;
    loaded_course = record;
    memcpy(loaded_course.name, g.place, sizeof loaded_course.name);
    loaded_record = slot >= 0 ? course_numbers[slot] : kCourses;
    bool do_math = true;
    score_line(do_math);
    if (do_math || game_lines[free_line].running_handicap == 0) {
        blank_game_line(game_lines[free_line]);
        return *why = "the game cannot be scored", false;
    }
    ++state.added[mark];
    state.changed[mark] = true;
    (void)s;
    return true;
}

void import_games(const Source& s, const CsvRows& rows, const Columns& c) {
    std::string file_player = player_of_file(s.file.path);
    if (c.of[kPlayer] < 0 && file_player.empty()) {
        problem(s, 1, "no player column, and the file is not named NAME-games.csv");
        return;
    }
    if (c.of[kDate] < 0 && c.of[kIsoDate] < 0) return problem(s, 1, "no date column");
    if (c.of[kCourse] < 0) return problem(s, 1, "no course column");
    for (size_t r = 1; r < rows.rows.size(); ++r) {
        if (blank_row(rows.rows[r])) continue;
        std::string why;
        if (!import_game(s, rows.rows[r], c, file_player, &why)) problem(s, rows.lines[r], why);
    }
}

// A row of a course directory as the card would make its record.
bool course_record(const std::vector<std::string>& row, const Columns& c, CourseRecord& rec,
                   std::string* why) {
    // The packed record's fields are not aligned: each is read into a float, then copied.
    for (int r = 0; r < 3; ++r) {
        int field = kProRating + r;
        std::string text = cell(row, c, field);
        float rating = 0;
        if (!text.empty() && !read_float(text, &rating))
            return *why = field_name(Field(field)) + " " + shown_bytes(text) + " is not a number",
                   false;
        memcpy(reinterpret_cast<char*>(rec.ratings) + r * sizeof rating, &rating, sizeof rating);
    }
    int total = 0;
    for (int h = 1; h <= kHoles; ++h) {
        for (int base : {int(kHoleYards), int(kHolePar), int(kHoleRank)}) {
            std::string text = cell(row, c, base + h - 1);
            int v = 0;
            if (!text.empty() && (!read_int(text, &v) || v < 0 || v > 32767))
                return *why = field_name(Field(base + h - 1)) + " " + shown_bytes(text) +
                              " is not a number",
                       false;
            int16_t value = int16_t(v);
            // The packed record's arrays are not aligned: written byte by byte.
            char* array = base == kHoleYards ? reinterpret_cast<char*>(rec.yards)
                          : base == kHolePar ? reinterpret_cast<char*>(rec.par)
                                             : reinterpret_cast<char*>(rec.handicap_rank);
            memcpy(array + h * sizeof value, &value, sizeof value);
            if (base == kHolePar) total += v;
        }
    }
    rec.total_par = int16_t(total);
    std::string par = cell(row, c, kPar);
    int given = 0;
    if (!par.empty()) {
        if (!read_int(par, &given) || given < 0 || given > 32767)
            return *why = "par " + shown_bytes(par) + " is not a number", false;
        rec.total_par = int16_t(given);
    }
    return true;
}

bool record_used(int record) {
    for (int i = 0; i < kCourses; ++i)
        if (course_names[i][0] != ' ' && course_numbers[i] == record) return true;
    return false;
}

void import_course(const Source& s, int line, const std::vector<std::string>& row, const Columns& c,
                   bool keep_numbers, std::vector<std::string>& kept) {
    std::string text = cell(row, c, kCourse), name, why;
    if (text.empty()) return problem(s, line, "no course name");
    if (!stored_field(text, 14, "course", name, &why)) return problem(s, line, why);
    CourseRecord rec;
    blank_course(rec);
    if (!course_record(row, c, rec, &why)) return problem(s, line, why);
    int slot = find_course(name);
    if (slot >= 0) {
        if (!s.options.replace) {
            ++state.courses_kept;
            kept.push_back(shown_bytes(s.file.path) + ":" + std::to_string(line) + ": " +
                           shown_bytes(stored_text(course_names[slot], 15)) +
                           " is already in the directory, left as it is");
            return;
        }
        memcpy(rec.name, course_names[slot], sizeof rec.name);
        if (course_numbers[slot] < 0 || course_numbers[slot] >= kCourses)
            return problem(s, line, "the directory's record number of the course is damaged");
        state.records[course_numbers[slot]] = rec;
        state.records_changed = true;
        ++state.courses_replaced;
        return;
    }
    int record = -1;
    std::string slot_text = cell(row, c, kSlot), record_text = cell(row, c, kRecord);
    if (keep_numbers && !slot_text.empty() && !record_text.empty()) {
        if (!read_int(slot_text, &slot) || slot < 1 || slot > kCourses)
            return problem(s, line, "slot " + shown_bytes(slot_text) + " is not 1 to 120");
        if (!read_int(record_text, &record) || record < 0 || record >= kCourses)
            return problem(s, line, "record " + shown_bytes(record_text) + " is not 0 to 119");
        --slot;
        if (course_names[slot][0] != ' ')
            return problem(s, line, "slot " + slot_text + " is given twice");
        if (record_used(record))
            return problem(s, line, "record " + record_text + " is given twice");
    } else {
        slot = -1;
        for (int i = 0; i < kCourses && slot < 0; ++i)
            if (course_names[i][0] == ' ') slot = i;
        if (slot < 0) return problem(s, line, "no free slot in the course directory");
        // A new course's record is its slot's number, as the picker gives it, unless that
        // record is another course's.
        for (int k = slot; record < 0 && k < slot + kCourses; ++k)
            if (!record_used(k % kCourses)) record = k % kCourses;
    }
    padded(course_names[slot], 14, name);
    course_numbers[slot] = record;
    padded(rec.name, 14, name);
    state.records[record] = rec;
    state.records_changed = state.directory_changed = true;
    ++state.courses_added;
}

void import_roster(const Source& s, const CsvRows& rows, const Columns& c) {
    if (c.of[kPlayer] < 0) return problem(s, 1, "no player column");
    for (size_t r = 1; r < rows.rows.size(); ++r) {
        const std::vector<std::string>& row = rows.rows[r];
        int line = rows.lines[r];
        if (blank_row(row)) continue;
        std::string name, why, text = cell(row, c, kPlayer), slot_text = cell(row, c, kSlot);
        if (text.empty()) {
            problem(s, line, "no player name");
            continue;
        }
        if (!stored_field(text, 8, "player", name, &why)) {
            problem(s, line, why);
            continue;
        }
        if (find_player(name) >= 0) continue;
        int slot = 0;
        if (slot_text.empty()) {
            if (player_slot(name, &why) < 0) problem(s, line, why);
            continue;
        }
        if (!read_int(slot_text, &slot) || slot < 1 || slot > kPlayers) {
            problem(s, line, "slot " + shown_bytes(slot_text) + " is not 1 to 40");
            continue;
        }
        if (player_names[slot - 1][0] != ' ') {
            problem(s, line,
                    "slot " + slot_text + " holds " +
                        shown_bytes(stored_text(player_names[slot - 1], 8)));
            continue;
        }
        padded(player_names[slot - 1], 8, name);
        char file[kMaxFileName];
        if (!score_file_name(slot - 1, file, sizeof file)) {
            padded(player_names[slot - 1], 8, "");
            problem(s, line, "player " + shown_bytes(text) + " cannot name a score file");
            continue;
        }
        state.names_changed = true;
    }
}

// A file's rows and columns once its header is matched.
struct Parsed {
    const ImportFile* file;
    FileKind kind;
    CsvRows rows;
    Columns columns;
};

bool parse(const ImportFile& f, const ImportOptions& options, FILE* err, Parsed& p) {
    Source s{f, err, nullptr, options};
    std::string why;
    int line = 1;
    p.file = &f;
    if (!read_csv(f.text, p.rows, &why, &line)) return problem(s, line, why), false;
    if (p.rows.rows.empty()) return problem(s, 1, "no header row"), false;
    p.kind = file_kind(p.rows.rows[0], options.maps);
    if (p.kind == FileKind::kUnknown)
        return problem(s, 1, "the header names no games, courses or players"), false;
    if (!match_header(p.kind, p.rows.rows[0], options.maps, p.columns, &why))
        return problem(s, 1, why), false;
    return true;
}

bool no_courses() {
    for (const auto& name : course_names)
        if (name[0] != ' ') return false;
    return true;
}

// Writes what changed, books before the names; false after the first save that failed.
bool write_book(FILE* err) {
    FolderWrite writing;
    if (!writing.ok()) {
        fprintf(err, "varlo-import: %s, nothing written\n", file_problem(writing.error()));
        return false;
    }
    auto failed = [&](const FileResult& r) {
        fprintf(err, "varlo-import: %s: %s\n", shown_bytes(r.file).c_str(), file_problem(r.error));
        return false;
    };
    if (state.records_changed) {
        FileResult r = file_save(kCourseRecordsFile, state.records, sizeof state.records);
        if (!r.ok()) return failed(r);
    }
    for (int mark = 0; mark < kPlayers; ++mark) {
        if (!state.changed[mark]) continue;
        memcpy(game_lines, state.books[mark], sizeof game_lines);
        FileResult r = save_file(mark);
        if (!r.ok()) return failed(r);
    }
    if (state.directory_changed) {
        FileResult r = save_course_names();
        if (!r.ok()) return failed(r);
    }
    if (state.names_changed) {
        FileResult r = save_player_names();
        if (!r.ok()) return failed(r);
    }
    return true;
}

// A count and its noun: "1 game", "2 games".
std::string counted(int n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

void report(const ImportOptions& options, const std::vector<std::string>& kept, FILE* out) {
    for (const std::string& k : kept) fprintf(out, "%s\n", k.c_str());
    const char* added = options.dry_run ? "would be added" : "added";
    int games = 0, skipped = 0;
    for (int mark = 0; mark < kPlayers; ++mark) {
        if (state.added[mark] == 0 && state.skipped[mark] == 0) continue;
        fprintf(out, "%s: %s %s, %d skipped as already in the book\n",
                shown_bytes(stored_text(player_names[mark], 8)).c_str(),
                counted(state.added[mark], "game").c_str(), added, state.skipped[mark]);
        games += state.added[mark], skipped += state.skipped[mark];
    }
    fprintf(out, "total: %s %s, %d skipped; %s %s, %d replaced, %d left as they were\n",
            counted(games, "game").c_str(), added, skipped,
            counted(state.courses_added, "course").c_str(), added, state.courses_replaced,
            state.courses_kept);
    if (options.dry_run) fputs("dry run: nothing written\n", out);
}

}  // namespace

int import_book(const ImportOptions& options, const std::vector<ImportFile>& files, FILE* out,
                FILE* err) {
    reset_state();
    forget_read_files();
    forget_unread_files();
    if (claim_folder() == FolderAccess::kReadOnly) {
        // Another copy holds the folder ("alice on pc7 holds this folder ..."), or the folder
        // may not be held at all (a read-only one): only the first is ended by closing VARLO.
        const char* why = folder_refusal();
        fprintf(err, "varlo-import: %s: %s\n", shown_bytes(why).c_str(),
                strstr(why, " holds ") ? "close VARLO first" : "nothing written");
        release_folder();
        return 1;
    }
    blank_names();
    FileResult names = load_player_names();
    FileRead places = file_read(kCourseRecordsFile, state.records, sizeof state.records);
    if (!names.ok() || places.state == FileState::kUnusable) {
        FileResult r = names.ok() ? file_result(kCourseRecordsFile, places.error) : names;
        fprintf(err, "varlo-import: %s: %s, nothing written\n", shown_bytes(r.file).c_str(),
                file_problem(r.error));
        release_folder();
        return 1;
    }
    std::vector<Parsed> parsed(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        if (!parse(files[i], options, err, parsed[i])) parsed[i].file = nullptr;
    // Courses first, then rosters, then games, so the games find both.
    std::vector<std::string> kept;
    bool keep_numbers = no_courses();
    for (FileKind kind : {FileKind::kCourses, FileKind::kRoster, FileKind::kGames}) {
        for (const Parsed& p : parsed) {
            if (p.file == nullptr || p.kind != kind) continue;
            Source s{*p.file, err, out, options};
            if (kind == FileKind::kCourses) {
                for (size_t r = 1; r < p.rows.rows.size(); ++r)
                    if (!blank_row(p.rows.rows[r]))
                        import_course(s, p.rows.lines[r], p.rows.rows[r], p.columns, keep_numbers,
                                      kept);
            } else if (kind == FileKind::kRoster) {
                import_roster(s, p.rows, p.columns);
            } else {
                import_games(s, p.rows, p.columns);
            }
        }
    }
    flush_book();
    int status = 0;
    if (state.problems > 0) {
        fprintf(err, "varlo-import: %d problem%s, nothing written\n", state.problems,
                state.problems == 1 ? "" : "s");
        status = 1;
    } else if (!options.dry_run && !write_book(err)) {
        status = 1;
    } else {
        report(options, kept, out);
    }
    release_folder();
    return status;
}
