// The import: every row checked against the book in memory first, as the score sheet checks
// what is typed, then the data files written through the file layer only when no row was
// wrong.
#include "import/import_book.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "import/date_forms.h"
#include "records/course.h"
#include "records/field_messages.h"
#include "records/game.h"
#include "records/players.h"
#include "records/scoring.h"
#include "records/stored_date.h"
#include "storage/files.h"
#include "storage/folder_lock.h"
#include "text/shown_text.h"

namespace {

// Problem lines told before the rest are only counted.
constexpr int kToldProblems = 50;
// Characters of a value a message shows before "…".
constexpr size_t kShownChars = 60;

// The book as the import changes it, before anything is written.
struct ImportState {
    CourseRecord records[kCourses];        // "places.rnd" as read, with the imported courses
    GameLine books[kPlayers][kGameLines];  // each player's book, once loaded
    bool loaded[kPlayers];                 // books[player_slot] holds the player's book
    bool changed[kPlayers];                // games were added to books[player_slot]
    int added[kPlayers];                   // games added per player
    int skipped[kPlayers];                 // games already in the book, per player
    bool records_changed, directory_changed, names_changed;
    int courses_added, courses_replaced, courses_kept;
    int problems;      // rows (or files) found wrong
    int warnings;      // values imported with a warning
    int next_year;     // two-digit years are the latest not after it
    bool utf8_output;  // messages show texts as UTF-8 (the locale's), else as \xHH
    FILE* err;         // where problems go
};
ImportState state;

// The slots found for the names looked up since the directory last changed: every game of a
// course looks up the same name. slot_of by the name as typed (any case); record_of by the
// place's bytes, as the score sheet looks a course up.
struct CourseLookups {
    std::unordered_map<std::string, int> slot_of;
    std::unordered_map<std::string, int32_t> record_of;
    void clear() {
        slot_of.clear();
        record_of.clear();
    }
};
CourseLookups course_lookups;

void reset_state() {
    memset(&state, 0, sizeof state);
    for (CourseRecord& c : state.records) blank_course(c);
    course_lookups.clear();
}

// One file being read, for its messages.
struct Source {
    const ImportFile& file;
    FILE* err;
    FILE* out;
    const ImportOptions& options;
    bool decimal_comma = false;  // the file is separated by ";" or TAB: a comma is a decimal point
};

// A text from a file or the book (UTF-8) as a message shows it: at most kShownChars
// characters, then "…"; in a UTF-8 locale as it is, else every byte outside printable ASCII
// as \xHH; control characters always as \xHH, so nothing drives the terminal.
std::string shown(std::string_view utf8) {
    std::string out;
    size_t chars = 0, at = 0;
    while (at < utf8.size()) {
        if (chars == kShownChars) return out + (state.utf8_output ? "\xE2\x80\xA6" : "...");
        unsigned char c = static_cast<unsigned char>(utf8[at]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (at + n > utf8.size()) n = 1;
        // Bytes that are no UTF-8 character are shown one by one as \xHH.
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(utf8[at + k]) >> 6) != 2) n = 1;
        std::string_view one = utf8.substr(at, n);
        bool control = c < 0x20 || c == 0x7F ||
                       (n == 2 && c == 0xC2 && static_cast<unsigned char>(utf8[at + 1]) < 0xA0);
        if (n == 3) {
            // The marks that turn the direction of text or break lines: never shown as they are.
            long code = (c & 0x0F) << 12 | (utf8[at + 1] & 0x3F) << 6 | (utf8[at + 2] & 0x3F);
            control |= (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
                       (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
        }
        if (state.utf8_output && n > 1 && !control)
            out += one;
        else
            out += shown_bytes(one);
        at += n;
        ++chars;
    }
    return out;
}

// The name of the player in slot as a message shows it.
std::string shown_player(int player_slot) {
    std::string_view name = player_name(player_slot);
    return shown(stored_text(name.data(), name.size()));
}

void problem_at(const ImportFile& file, int line, const std::string& why) {
    if (state.problems++ < kToldProblems)
        fprintf(state.err, "%s:%d: %s\n", shown(file.path).c_str(), line, why.c_str());
}

void problem(const Source& s, int line, const std::string& why) {
    problem_at(s.file, line, why);
}

void warning(const Source& s, int line, const std::string& why) {
    if (state.warnings++ < kToldProblems)
        fprintf(state.err, "%s:%d: warning: %s\n", shown(s.file.path).c_str(), line, why.c_str());
}

// A figure as a message writes it: "85", "70.5".
std::string number_text(float v) {
    char text[32];
    auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

// Blank-padded to the field's width, then a zero byte, as the sheet and the cards store
// texts.
template <size_t N>
void padded(char (&out)[N], const std::string& text) {
    constexpr size_t kWidth = N - 1;
    memset(out, ' ', kWidth);
    memcpy(out, text.data(), text.size() < kWidth ? text.size() : kWidth);
    out[kWidth] = '\0';
}

// Characters a game line's date and weather hold: the field less its zero byte.
constexpr size_t kDateWidth = sizeof GameLine::date - 1;
constexpr size_t kWeatherWidth = sizeof GameLine::weather - 1;

// The blanks a cell's value is trimmed of: spaces, TABs and the no-break spaces a
// spreadsheet leaves (U+00A0, U+202F).
constexpr std::string_view kBlanks[] = {" ", "\t", "\xC2\xA0", "\xE2\x80\xAF"};

std::string_view without_trailing_blanks(std::string_view text) {
    for (bool more = true; more;) {
        more = false;
        for (std::string_view b : kBlanks)
            if (text.ends_with(b)) text.remove_suffix(b.size()), more = true;
    }
    return text;
}

std::string trimmed(std::string_view text) {
    text = without_trailing_blanks(text);
    for (bool more = true; more;) {
        more = false;
        for (std::string_view b : kBlanks)
            if (text.starts_with(b)) text.remove_prefix(b.size()), more = true;
    }
    return std::string(text);
}

// Two stored names the same regardless of letter case and padding blanks.
bool same_name(const char* stored, size_t size, const std::string& name) {
    std::string_view a(stored, strnlen(stored, size));
    size_t first = a.find_first_not_of(' ');
    a = first == std::string_view::npos ? std::string_view()
                                        : a.substr(first, a.find_last_not_of(' ') + 1 - first);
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
    auto known = course_lookups.slot_of.find(name);
    if (known != course_lookups.slot_of.end()) return known->second;
    int found = -1;
    for (int i = 0; i < kCourses; ++i)
        if (courses().names[i][0] != ' ' &&
            same_name(courses().names[i], sizeof courses().names[i], name))
            found = i;
    course_lookups.slot_of.emplace(name, found);
    return found;
}

int find_player(const std::string& name) {
    for (int i = 0; i < kPlayers; ++i)
        if (players().names[i][0] != ' ' && player_name(i) == name) return i;
    return -1;
}

// A cell of the row; "" when the file has no such column or the row is short.
std::string cell(const std::vector<std::string>& row, const Columns& c, int field) {
    int i = c.of[field];
    return i >= 0 && size_t(i) < row.size() ? trimmed(row[size_t(i)]) : std::string();
}

// A text written as a spreadsheet's text: one leading "'" (which the exporter puts before a
// text a spreadsheet would run as a formula, and before one that begins with "'") dropped.
std::string as_text(std::string text) {
    if (!text.empty() && text[0] == '\'') text.erase(0, 1);
    return text;
}

// A text cell as written, only its trailing blanks dropped (as the export drops the padding),
// so a text typed with leading blanks comes back as it was.
std::string text_cell(const std::vector<std::string>& row, const Columns& c, int field) {
    int i = c.of[field];
    if (i < 0 || size_t(i) >= row.size()) return "";
    return std::string(without_trailing_blanks(as_text(row[size_t(i)])));
}

bool read_int(const std::string& text, int* out) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), *out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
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
    for (int player_slot = 0; player_slot < kPlayers; ++player_slot) {
        char file[kMaxFileName];
        if (!score_file_name(player_slot, file, sizeof file)) continue;
        std::string name(player_name(player_slot));
        if (strcasecmp(csv_stem(name).c_str(), stem.c_str()) != 0 || ++k != number) continue;
        return stored_text(name.data(), name.size());
    }
    return stem;
}

// A named player's slot: the one holding the name, else a new one (the first free slot).
int slot_for_player(const std::string& name, std::string* why) {
    int player_slot = find_player(name);
    if (player_slot >= 0) return player_slot;
    for (int i = 0; i < kPlayers; ++i) {
        if (players().names[i][0] != ' ') continue;
        char stored[kPlayerNameLength + 1];
        padded_player_name(name, stored);
        set_player_name(i, stored);
        state.names_changed = true;
        return i;
    }
    *why = "no free slot for player " + shown(stored_text(name.data(), name.size()));
    return -1;
}

// A hole's strokes as written: "-" is a hole not played, as an empty cell and 0 are.
std::string hole_strokes_text(const std::string& text) {
    return text == "-" ? std::string() : text;
}

// A number cell read as if typed into the field; in a file separated by ";" or TAB a comma is
// the decimal point. False with the reason.
bool number_cell(const Source& s, const std::string& text, const NumberField& f, float* out,
                 std::string* why) {
    std::string typed = text;
    if (s.decimal_comma)
        for (char& c : typed)
            if (c == ',') c = '.';
    // "80.00" and "18.0" are the numbers a spreadsheet shows as 80 and 18: the zeros after
    // the point say nothing, and the field is asked the number as it would be typed.
    size_t point = typed.find('.');
    if (point != std::string::npos &&
        typed.find_first_not_of("0123456789", point + 1) == std::string::npos) {
        while (typed.size() > point + 1 && typed.back() == '0') typed.pop_back();
        if (typed.size() == point + 1 && point > 0) typed.pop_back();
    }
    // The text is put as shown only for a refusal's words.
    return field_reads(f, typed, out) || field_value(f, typed, shown(text), out, why);
}

// A text of the row as stored bytes for a field of width bytes; false with the reason.
bool text_field(const std::string& utf8, size_t width, const char* what, std::string& out,
                std::string* why) {
    std::string reason;
    if (!to_cp437(utf8, out, &reason))
        return refuse(why, std::string(what) + " " + shown(utf8) + ": " + reason);
    reason = text_refusal_words(out, width);
    if (!reason.empty()) return refuse(why, std::string(what) + " " + shown(utf8) + " " + reason);
    return true;
}

// Two game lines are the same game: the same day (or, for a date that reads as no day, the
// same text), the same course regardless of case and padding, the same strokes and holes
// played, and, where both have strokes on the holes, the same ones.
struct GameKey {
    long day;          // day_number, or -1 when the date reads as none
    std::string date;  // the date's text, trimmed, when it reads as none
    std::string course;
    float strokes, holes_played;
    bool has_holes;
    int16_t hole[kHoles + 1];
};

// A stored text (code page 437 bytes) without the blanks around it.
std::string stored_trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(' ') + 1 - first));
}

std::string upper_trimmed(const char* text, size_t size) {
    std::string t = stored_trimmed(std::string_view(text, strnlen(text, size)));
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return t;
}

GameKey game_key(const GameLine& g, int next_year) {
    GameKey k;
    CalendarDay d;
    bool dated = read_stored_date(std::string_view(g.date, sizeof g.date), &d, next_year);
    k.day = dated ? day_number(d) : -1;
    if (!dated) k.date = stored_trimmed(std::string_view(g.date, strnlen(g.date, sizeof g.date)));
    k.course = upper_trimmed(g.place, sizeof g.place);
    k.strokes = g.strokes, k.holes_played = g.holes_played;
    k.has_holes = false;
    for (int h = 1; h <= kHoles; ++h) {
        k.hole[h] = g.hole[h];
        k.has_holes |= g.hole[h] != 0;
    }
    return k;
}

bool same_game(const GameKey& a, const GameKey& b) {
    if (a.day != b.day || a.date != b.date || a.course != b.course || a.strokes != b.strokes ||
        a.holes_played != b.holes_played)
        return false;
    if (a.has_holes && b.has_holes)
        for (int h = 1; h <= kHoles; ++h)
            if (a.hole[h] != b.hole[h]) return false;
    return true;
}

// The day of a line for the merge by date; -1 for a date that reads as none.
long day_of(const GameLine& g, int next_year) {
    CalendarDay d;
    return read_stored_date(std::string_view(g.date, sizeof g.date), &d, next_year) ? day_number(d)
                                                                                    : -1;
}

// A game of the file being read, waiting for the file's end.
struct Pending {
    GameLine game;
    GameKey key;
    int line;    // the file's line, for messages
    long order;  // its place in the file's order: the day, or the export's line number
};

// Where a game added came from, for messages.
struct Origin {
    const ImportFile* file;
    int line;
};

// The book of a player as the import found it, and the games the files add to it, one file
// after another.
struct PlayerGames {
    int in_use = 0;                  // lines of the book up to its last line in use
    std::vector<GameLine> trailing;  // the lines after it that are not blank
    std::vector<GameKey> book;       // the book's games in use, and those the files added
    std::vector<GameLine> lines;     // the book's lines in use and the games added, merged
    std::vector<int> origin;         // per line of lines: -1 the book's, else into added
    std::vector<Origin> added;       // the games added, in the order they were added
    std::vector<Pending> pending;    // the games of the file being read, in its order
    int out_of_order = -1;           // the book's first line dated before the one above it
    bool full = false;               // a game did not fit; later ones are not kept
};
std::vector<PlayerGames> player_games(kPlayers);
// The report's notes on the books: a line out of date order, once a book.
std::vector<std::string> book_notes;

// The player's book as loaded, its games in use keyed for the dedupe.
bool book_of(int player_slot, std::string* why) {
    if (state.loaded[player_slot]) return true;
    FileResult r = load_file(player_slot);
    if (!r.ok())
        return refuse(why, "score file " + shown(stored_text(r.file, sizeof r.file)) + ": " +
                               file_problem(r.error));
    memcpy(state.books[player_slot], book().lines, sizeof book().lines);
    state.loaded[player_slot] = true;
    PlayerGames& p = player_games[player_slot];
    p = PlayerGames{};
    // The book's lines run to its last line in use (a line scored to a handicap of exactly 0
    // before it stays where it is); lines after it that hold anything (a line typed but not
    // scored) are kept after the games added, so no line is ever written over.
    GameLine blank;
    blank_game_line(blank);
    for (int i = 0; i < kGameLines; ++i)
        if (state.books[player_slot][i].running_handicap != 0) p.in_use = i + 1;
    for (int i = p.in_use; i < kGameLines; ++i)
        if (memcmp(&state.books[player_slot][i], &blank, sizeof blank) != 0)
            p.trailing.push_back(state.books[player_slot][i]);
    long last_day = -1;
    for (int i = 0; i < p.in_use; ++i) {
        const GameLine& l = state.books[player_slot][i];
        p.lines.push_back(l);
        p.origin.push_back(-1);
        if (l.running_handicap == 0) continue;
        p.book.push_back(game_key(l, state.next_year));
        long day = day_of(l, state.next_year);
        if (day >= 0 && day < last_day && p.out_of_order < 0) p.out_of_order = i;
        if (day >= 0) last_day = day;
    }
    return true;
}

// Free lines of the player's book for the games of the file being read.
size_t room_for(const PlayerGames& p) {
    return size_t(kGameLines) - p.lines.size() - p.trailing.size();
}

std::string passes_120(int player_slot) {
    return "the book of " + shown_player(player_slot) + " would pass 120 games";
}

// Keeps a game of the file being read until its end. However long the file, no more are
// kept than could be the book's games again and still fit.
bool pend_game(int player_slot, const GameLine& g, int line, long order, std::string* why) {
    PlayerGames& p = player_games[player_slot];
    if (p.full) return true;  // told once
    if (p.pending.size() >= p.book.size() + room_for(p)) {
        p.full = true;
        return refuse(why, passes_120(player_slot));
    }
    p.pending.push_back(Pending{g, game_key(g, state.next_year), line, order});
    return true;
}

// The warnings of a game the sheet would take but no golfer plays.
void warn_if_unlikely(const Source& s, int line, const GameLine& g) {
    if (g.strokes > 10 * g.holes_played)
        warning(s, line,
                "strokes " + number_text(g.strokes) + " over " + number_text(g.holes_played) +
                    " holes are more than 10 a hole; imported as they are");
    if (g.strokes >= g.holes_played && g.strokes < 2.5f * g.holes_played)
        warning(s, line,
                "strokes " + number_text(g.strokes) + " over " + number_text(g.holes_played) +
                    " holes are fewer than 2.5 a hole; imported as they are");
    if (g.rating > 50 && (g.rating > g.par + 15 || g.rating < g.par - 15))
        warning(s, line,
                "rating " + number_text(g.rating) + " is more than 15 from the par " +
                    number_text(g.par) + "; imported as it is");
}

// A contradiction within a row: refused, or, in a file of the export's own shape (a book
// the sheet stored so), imported as the book held it with a warning.
bool contradiction(const Source& s, int line, const Columns& c, const std::string& what,
                   std::string* why) {
    if (c.of[kLine] < 0) return refuse(why, what);
    warning(s, line, what + "; imported as the book held it");
    return true;
}

// The player of a row as stored bytes: its cell, else the file's; false with the reason.
bool game_player(const std::vector<std::string>& row, const Columns& c,
                 const std::string& file_player, std::string& name, std::string* why) {
    std::string player = as_text(cell(row, c, kPlayer));
    if (player.empty() && c.of[kPlayer] >= 0 && file_player.empty())
        return refuse(why, "the Player cell is empty");
    if (player.empty()) player = file_player;
    if (player.empty())
        return refuse(why,
                      "no player (no player column, and the file is not named NAME-games.csv)");
    if (!to_cp437(player, name, why)) return refuse(why, "player " + shown(player) + ": " + *why);
    std::string refusal = player_name_refusal_words(name);
    if (!refusal.empty()) return refuse(why, "player " + shown(player) + " " + refusal);
    return true;
}

// The date of a row as stored, and its day in *day (-1 for a date that reads as none).
bool game_date(const Source& s, const std::vector<std::string>& row, const Columns& c,
               std::string& date, long* day, std::string* why) {
    // The export's own row whose ISO date is empty holds a date the book had as no day:
    // it goes back as written.
    if (c.of[kLine] >= 0 && c.of[kIsoDate] >= 0 && cell(row, c, kIsoDate).empty()) {
        *day = -1;
        return text_field(text_cell(row, c, kDate), kDateWidth, "date", date, why);
    }
    int date_field = cell(row, c, kDate).empty() ? kIsoDate : kDate;
    std::string date_text = cell(row, c, date_field);
    if (date_text.empty()) return refuse(why, "the Date cell is empty");
    ReadDate read;
    if (!read_date_form(date_text, shown(date_text), s.options.dates, &read, why)) return false;
    // A date of the sheet's own form is stored as written, with the blanks typed before it.
    std::string written = text_cell(row, c, date_field);
    date = read.sheet_form && written.size() <= kDateWidth ? written : book_date_text(read.day);
    *day = day_number(read.day);
    return true;
}

// The course of a row, with the par and rating of its card unless the row gives them.
bool game_place(const Source& s, const std::vector<std::string>& row, const Columns& c, GameLine& g,
                std::string* why) {
    std::string course_text = as_text(cell(row, c, kCourse)), course;
    // The sheet may store a game with no place: the export's own rows bring one back.
    if (course_text.empty() && c.of[kLine] < 0) return refuse(why, "the Course cell is empty");
    if (!to_cp437(course_text, course, why))
        return refuse(why, "course " + shown(course_text) + ": " + *why);
    std::string refusal = course_text.empty() ? "" : course_name_refusal_words(course);
    if (!refusal.empty()) return refuse(why, "course " + shown(course_text) + " " + refusal);
    CourseRecord record;
    blank_course(record);
    int slot = course_text.empty() ? -1 : find_course(course);
    if (slot >= 0) {
        memcpy(g.place, courses().names[slot], sizeof g.place);
        if (courses().numbers[slot] >= 0 && courses().numbers[slot] < kCourses)
            record = state.records[courses().numbers[slot]];
        g.par = record.total_par;
        g.rating = record.ratings[1];
    } else {
        padded(g.place, course);
    }
    std::string par = cell(row, c, kPar), rating = cell(row, c, kRating);
    // A par the picker set from the course's card is taken as the sheet holds it.
    if (!par.empty() && !(slot >= 0 && par == number_text(float(record.total_par))) &&
        !number_cell(s, par, kSheetPar, &g.par, why))
        return false;
    // 0 is how the book stores no rating (the sheet's Rate left empty).
    if (!rating.empty() && rating == "0")
        g.rating = 0;
    else if (!rating.empty() && !number_cell(s, rating, kSheetRating, &g.rating, why))
        return false;
    if (slot < 0 && par.empty())
        return refuse(why, "unknown course " + shown(course_text) + " without a par");
    if (slot < 0 && rating.empty())
        return refuse(why, "unknown course " + shown(course_text) +
                               " without a rating (a Rating column gives it, 0 for none)");
    return true;
}

// The strokes of each hole; the holes with strokes in *filled and their sum in *sum.
bool game_holes(const Source& s, const std::vector<std::string>& row, const Columns& c, GameLine& g,
                int* filled, int* sum, std::string* why) {
    static constexpr const char* kHoleFields[kHoles + 1] = {
        "",
        "strokes on hole 1",  "strokes on hole 2",  "strokes on hole 3",  "strokes on hole 4",
        "strokes on hole 5",  "strokes on hole 6",  "strokes on hole 7",  "strokes on hole 8",
        "strokes on hole 9",  "strokes on hole 10", "strokes on hole 11", "strokes on hole 12",
        "strokes on hole 13", "strokes on hole 14", "strokes on hole 15", "strokes on hole 16",
        "strokes on hole 17", "strokes on hole 18"};
    *filled = *sum = 0;
    for (int h = 1; h <= kHoles; ++h) {
        std::string text = hole_strokes_text(cell(row, c, kHoleStrokes + h - 1));
        float v = 0;
        NumberField f = kEntryHoleStrokes;
        f.name = kHoleFields[h];
        if (!text.empty() && !number_cell(s, text, f, &v, why)) return false;
        g.hole[h] = int16_t(v);
        *sum += int(v);
        *filled += v != 0;
    }
    return true;
}

// The holes, the holes played and the strokes, checked against each other and against
// golf's limits.
bool game_strokes(const Source& s, int line, const std::vector<std::string>& row, const Columns& c,
                  GameLine& g, std::string* why) {
    int hole_sum = 0, filled = 0;
    if (!game_holes(s, row, c, g, &filled, &hole_sum, why)) return false;
    // Without a count of holes played, the holes with strokes are the holes played: the
    // front nine alone, or the back nine alone, is a round of 9.
    g.holes_played = filled > 0 ? float(filled) : 18;
    std::string holes = cell(row, c, kHolesPlayed), strokes = cell(row, c, kStrokes);
    if (!holes.empty() && !number_cell(s, holes, kSheetHolesPlayed, &g.holes_played, why))
        return false;
    if (!strokes.empty()) {
        if (!number_cell(s, strokes, kSheetStrokes, &g.strokes, why)) return false;
        if (filled > 0 && float(hole_sum) != g.strokes &&
            !contradiction(s, line, c,
                           "the holes' strokes add up to " + std::to_string(hole_sum) +
                               ", not to the strokes " + strokes,
                           why))
            return false;
    } else if (hole_sum > 0) {
        strokes = std::to_string(hole_sum);
        if (!field_value(kSheetStrokes, strokes, strokes, &g.strokes, why))
            return refuse(why, "the holes' " + *why);
    } else {
        return refuse(why, "no strokes");
    }
    if (float(filled) > g.holes_played &&
        !contradiction(s, line, c,
                       "strokes on " + std::to_string(filled) + " holes, but holes played is " +
                           number_text(g.holes_played),
                       why))
        return false;
    if (!(g.strokes > 3))
        return refuse(why, "strokes " + strokes + ": a game of 3 strokes or fewer is never scored");
    if (g.strokes < g.holes_played &&
        !contradiction(s, line, c,
                       "strokes " + strokes + " over " + number_text(g.holes_played) +
                           " holes: every hole played takes a stroke",
                       why))
        return false;
    return true;
}

// One game row, checked as the sheet checks what is typed and against itself; the game is
// kept for its player's book until the file's end.
bool import_game(const Source& s, int line, const std::vector<std::string>& row, const Columns& c,
                 const std::string& file_player, std::string* why) {
    std::string name, date, weather;
    long day = -1;
    if (!game_player(row, c, file_player, name, why) || !game_date(s, row, c, date, &day, why))
        return false;
    if (!text_field(text_cell(row, c, kWeather), kWeatherWidth, "weather", weather, why))
        return false;
    GameLine g;
    blank_game_line(g);
    padded(g.date, date);
    padded(g.weather, weather);
    if (!game_place(s, row, c, g, why) || !game_strokes(s, line, row, c, g, why)) return false;

    int player_slot = slot_for_player(name, why);
    if (player_slot < 0 || !book_of(player_slot, why)) return false;
    warn_if_unlikely(s, line, g);
    // A file of the export's shape keeps the book's order, by its line numbers.
    long order = day;
    if (c.of[kLine] >= 0) {
        std::string number = cell(row, c, kLine);
        int n = 0;
        if (!read_int(number, &n) || n < 1 || n > kGameLines)
            return refuse(why, "line " + shown(number) + " is no line of a book (1 to 120)");
        order = n;
    }
    return pend_game(player_slot, g, line, order, why);
}

// The course record a line is scored with: the directory's entry of its place (the last
// one, as the sheet's look-up takes), else a blank record of that name.
void load_course_of(const GameLine& g) {
    static_assert(sizeof courses().names[0] == sizeof g.place);
    std::string place(g.place, strnlen(g.place, sizeof g.place));
    auto known = course_lookups.record_of.find(place);
    int32_t number = kNoCourse;
    if (known != course_lookups.record_of.end()) {
        number = known->second;
    } else {
        for (int i = 0; i < kCourses; ++i)
            if (strncmp(courses().names[i], g.place, sizeof courses().names[i]) == 0 &&
                courses().numbers[i] >= 0 && courses().numbers[i] < kCourses)
                number = courses().numbers[i];
        course_lookups.record_of.emplace(std::move(place), number);
    }
    CourseRecord record;
    if (number < kCourses)
        record = state.records[number];
    else
        blank_course(record);
    memcpy(record.name, g.place, sizeof record.name);
    put_loaded_course(number, record);
}

// Merges a file's games, in order, with the player's lines by day (each keeping its own
// order, the book's line first on a tie) or, with --append, after them.
void merge_file(PlayerGames& p, const std::vector<Pending>& games, const ImportFile& file,
                bool append) {
    std::vector<GameLine> lines;
    std::vector<int> origin;
    size_t i = 0, j = 0;
    while (i < p.lines.size() || j < games.size()) {
        bool take_book = j == games.size();
        if (!take_book && i < p.lines.size()) {
            long file_day = day_of(games[j].game, state.next_year);
            long book_day = day_of(p.lines[i], state.next_year);
            take_book = append || file_day < 0 || book_day < 0 || book_day <= file_day;
        }
        if (take_book) {
            lines.push_back(p.lines[i]);
            origin.push_back(p.origin[i++]);
        } else {
            lines.push_back(games[j].game);
            origin.push_back(int(p.added.size()));
            p.added.push_back(Origin{&file, games[j++].line});
        }
    }
    p.lines = std::move(lines);
    p.origin = std::move(origin);
}

// At the end of a file, its games for each player: those the book (with the files before)
// holds as often skipped, the rest sorted by day (or by the export's line numbers, which
// keep the book's order) and merged into the book, as if each file were imported alone.
void settle_file(const Source& s) {
    for (int player_slot = 0; player_slot < kPlayers; ++player_slot) {
        PlayerGames& p = player_games[player_slot];
        if (p.pending.empty()) continue;
        std::vector<Pending> games;
        std::vector<GameKey> seen;  // the copies of this file skipped so far
        for (const Pending& g : p.pending) {
            // Counting, not a set: the k-th copy of a game in the file is in the book already
            // when the book holds more than k of it.
            size_t in_file = 0, in_book = 0;
            for (const GameKey& k : seen) in_file += same_game(k, g.key);
            for (const GameKey& k : p.book) in_book += same_game(k, g.key);
            if (in_file < in_book) {
                seen.push_back(g.key);
                ++state.skipped[player_slot];
            } else {
                games.push_back(g);
            }
        }
        p.pending.clear();
        if (games.size() > room_for(p)) {
            problem(s, games[room_for(p)].line, passes_120(player_slot));
            p.full = true;
            continue;
        }
        std::stable_sort(games.begin(), games.end(),
                         [](const Pending& a, const Pending& b) { return a.order < b.order; });
        if (!games.empty() && p.out_of_order >= 0 && !s.options.append) {
            char file[kMaxFileName];
            if (!score_file_on_disk(player_slot, file, sizeof file)) file[0] = '\0';
            book_notes.push_back(shown(stored_text(file, sizeof file)) + ":" +
                                 std::to_string(p.out_of_order + 1) +
                                 ": dated before the line above it; the book's order is kept, "
                                 "the games go in by day around it");
            p.out_of_order = -1;
        }
        merge_file(p, games, s.file, s.options.append);
        for (const Pending& g : games) p.book.push_back(g.key);
        state.added[player_slot] += int(games.size());
        state.changed[player_slot] |= !games.empty();
    }
}

// Puts the merged lines into the player's book, every line from the first one added on
// scored again in order, as the sheet scores a line typed there.
void merge_games(int player_slot) {
    PlayerGames& p = player_games[player_slot];
    if (!state.changed[player_slot]) return;
    const GameLine(&stored)[kGameLines] = state.books[player_slot];
    const std::vector<GameLine>& merged = p.lines;
    size_t first = 0;
    while (p.origin[first] < 0) ++first;
    // The lines are scored in the open book, as the sheet scores them.
    put_game_lines(stored);
    for (size_t k = first; k < merged.size(); ++k) put_game_line(int(k), merged[k]);
    for (size_t k = 0; k < p.trailing.size(); ++k)
        put_game_line(int(merged.size() + k), p.trailing[k]);
    GameLine blank;
    blank_game_line(blank);
    for (size_t k = merged.size() + p.trailing.size(); k < size_t(kGameLines); ++k)
        put_game_line(int(k), blank);
    for (size_t k = first; k < merged.size(); ++k) {
        // A book's line that is not in use (scored to 0) stays as it is.
        if (p.origin[k] < 0 && merged[k].running_handicap == 0) continue;
        set_current_line(int(k));
        set_insertion_line(int(k));
        load_course_of(book().lines[k]);
        bool do_math = true;
        score_line(do_math);
        if (!do_math && book().lines[k].running_handicap != 0) continue;
        put_game_line(int(k), merged[k]);
        if (p.origin[k] >= 0)
            problem_at(*p.added[size_t(p.origin[k])].file, p.added[size_t(p.origin[k])].line,
                       "the game cannot be scored");
    }
    memcpy(state.books[player_slot], book().lines, sizeof book().lines);
}

// A file of games can be read: it names the player, the date and the course.
bool games_header(const Source& s, const Columns& c, const std::string& file_player) {
    if (c.of[kPlayer] < 0 && file_player.empty())
        return problem(s, 1, "no player column, and the file is not named NAME-games.csv"), false;
    if (c.of[kCourse] < 0) return problem(s, 1, "no course column"), false;
    return true;
}

// A row of a course directory as the card would make its record, each value as the card
// takes it.
bool course_record(const Source& s, const std::vector<std::string>& row, const Columns& c,
                   CourseRecord& rec, std::string* why) {
    // The packed record's fields are not aligned: each is read into a float, then copied.
    for (int r = 0; r < 3; ++r) {
        std::string text = cell(row, c, kProRating + r), what = field_name(Field(kProRating + r));
        NumberField f = kCardRating;
        f.name = what.c_str();
        float rating = 0;
        if (!text.empty() && !number_cell(s, text, f, &rating, why)) return false;
        memcpy(reinterpret_cast<char*>(rec.ratings) + r * sizeof rating, &rating, sizeof rating);
    }
    int total = 0;
    for (int h = 1; h <= kHoles; ++h) {
        for (int base : {int(kHoleYards), int(kHolePar), int(kHoleRank)}) {
            std::string text = cell(row, c, base + h - 1);
            NumberField f = base == kHoleYards ? kCardYards
                            : base == kHolePar ? kCardHolePar
                                               : kCardRank;
            std::string what = field_name(Field(base + h - 1));
            f.name = what.c_str();
            float v = 0;
            if (!text.empty() && !number_cell(s, text, f, &v, why)) return false;
            int16_t value = int16_t(v);
            // The packed record's arrays are not aligned: written byte by byte.
            char* array = base == kHoleYards ? reinterpret_cast<char*>(rec.yards)
                          : base == kHolePar ? reinterpret_cast<char*>(rec.par)
                                             : reinterpret_cast<char*>(rec.handicap_rank);
            memcpy(array + h * sizeof value, &value, sizeof value);
            if (base == kHolePar) total += value;
        }
    }
    rec.total_par = int16_t(total);
    std::string par = cell(row, c, kPar);
    int given = 0;
    if (!par.empty()) {
        // The card's total par is the sum of its holes'; a file may give it without them.
        if (!read_int(par, &given) || given < 0 || given > 18 * 99)
            return refuse(why, "par " + shown(par) + ": the card's total par is 0 to 1782");
        rec.total_par = int16_t(given);
    }
    return true;
}

bool record_used(int record) {
    for (int i = 0; i < kCourses; ++i)
        if (courses().names[i][0] != ' ' && courses().numbers[i] == record) return true;
    return false;
}

void import_course(const Source& s, int line, const std::vector<std::string>& row, const Columns& c,
                   bool keep_numbers, std::vector<std::string>& kept) {
    std::string text = as_text(cell(row, c, kCourse)), name, why;
    if (text.empty()) return problem(s, line, "the Course cell is empty");
    if (!to_cp437(text, name, &why)) return problem(s, line, "course " + shown(text) + ": " + why);
    std::string refusal = course_name_refusal_words(name);
    if (!refusal.empty()) return problem(s, line, "course " + shown(text) + " " + refusal);
    CourseRecord rec;
    blank_course(rec);
    if (!course_record(s, row, c, rec, &why)) return problem(s, line, why);
    int slot = find_course(name);
    if (slot >= 0) {
        if (!s.options.replace) {
            if (state.courses_kept++ < kToldProblems)
                kept.push_back(
                    shown(s.file.path) + ":" + std::to_string(line) + ": " +
                    shown(stored_text(courses().names[slot], sizeof courses().names[slot])) +
                    " is already in the directory, left as it is");
            return;
        }
        memcpy(rec.name, courses().names[slot], sizeof rec.name);
        if (courses().numbers[slot] < 0 || courses().numbers[slot] >= kCourses)
            return problem(s, line, "the directory's record number of the course is damaged");
        state.records[courses().numbers[slot]] = rec;
        state.records_changed = true;
        ++state.courses_replaced;
        return;
    }
    int record = -1;
    std::string slot_text = cell(row, c, kSlot), record_text = cell(row, c, kRecord);
    if (keep_numbers && !slot_text.empty() && !record_text.empty()) {
        if (!read_int(slot_text, &slot) || slot < 1 || slot > kCourses)
            return problem(s, line, "slot " + shown(slot_text) + " is not 1 to 120");
        if (!read_int(record_text, &record) || record < 0 || record >= kCourses)
            return problem(s, line, "record " + shown(record_text) + " is not 0 to 119");
        --slot;
        if (courses().names[slot][0] != ' ')
            return problem(s, line, "slot " + slot_text + " is given twice");
        if (record_used(record))
            return problem(s, line, "record " + record_text + " is given twice");
    } else {
        slot = -1;
        for (int i = 0; i < kCourses && slot < 0; ++i)
            if (courses().names[i][0] == ' ') slot = i;
        if (slot < 0) return problem(s, line, "no free slot in the course directory");
        // A new course's record is its slot's number, as the picker gives it, unless that
        // record is another course's.
        for (int k = slot; record < 0 && k < slot + kCourses; ++k)
            if (!record_used(k % kCourses)) record = k % kCourses;
    }
    padded(rec.name, name);
    set_course_entry(slot, rec.name, record);
    course_lookups.clear();
    state.records[record] = rec;
    state.records_changed = state.directory_changed = true;
    ++state.courses_added;
}

void import_roster(const Source& s, int line, const std::vector<std::string>& row,
                   const Columns& c) {
    std::string name, why, text = as_text(cell(row, c, kPlayer)), slot_text = cell(row, c, kSlot);
    if (text.empty()) {
        problem(s, line, "the Player cell is empty");
        return;
    }
    if (!to_cp437(text, name, &why)) {
        problem(s, line, "player " + shown(text) + ": " + why);
        return;
    }
    std::string refusal = player_name_refusal_words(name);
    if (!refusal.empty()) {
        problem(s, line, "player " + shown(text) + " " + refusal);
        return;
    }
    if (find_player(name) >= 0) return;
    int slot = 0;
    if (slot_text.empty()) {
        if (slot_for_player(name, &why) < 0) problem(s, line, why);
        return;
    }
    if (!read_int(slot_text, &slot) || slot < 1 || slot > kPlayers) {
        problem(s, line, "slot " + shown(slot_text) + " is not 1 to 40");
        return;
    }
    if (players().names[slot - 1][0] != ' ') {
        // A roster of another book: its player takes the first free slot, as a course does.
        std::string holder = shown_player(slot - 1);
        int free_slot = slot_for_player(name, &why);
        if (free_slot < 0) return problem(s, line, why);
        warning(s, line,
                "slot " + slot_text + " holds " + holder + ": " + shown(text) + " takes slot " +
                    std::to_string(free_slot + 1));
        return;
    }
    char stored[kPlayerNameLength + 1];
    padded_player_name(name, stored);
    set_player_name(slot - 1, stored);
    state.names_changed = true;
}

// Why a file is no CSV, with the way on for a file that is not UTF-8.
std::string reader_problem(const CsvReader& reader, const ImportOptions& options) {
    if (reader.error() == "not UTF-8 text" && options.encoding == Encoding::kUtf8)
        return "not UTF-8 text (--encoding cp1252 reads a Windows file, --encoding latin1 an "
               "ISO 8859-1 one)";
    return reader.error();
}

// Reads an import file in pieces from an offset.
struct FileSource {
    const ImportFile* file;
    long long offset = 0;
};

long read_piece(void* context, char* buffer, size_t size) {
    FileSource& f = *static_cast<FileSource*>(context);
    long n = input_read(f.file->fd, f.offset, buffer, size);
    if (n > 0) f.offset += n;
    return n;
}

// A file once its header is matched.
struct Parsed {
    const ImportFile* file = nullptr;
    FileKind kind = FileKind::kUnknown;
    std::vector<std::string> header;
    std::vector<std::string> header_keys;  // header_key of each header cell, for every row
    Columns columns;
};

// Reads the header row of the file and matches it; false (told as a problem) when the file
// cannot be imported.
bool parse(const ImportFile& f, const ImportOptions& options, FILE* err, Parsed& p) {
    Source s{f, err, nullptr, options, false};
    std::string why;
    p.file = &f;
    FileSource source{&f};
    CsvReader reader(read_piece, &source, options.encoding);
    int line = 1;
    if (!reader.next(p.header, &line)) {
        if (reader.error().empty()) return problem(s, 1, "no header row"), false;
        return problem(s, reader.error_line(), reader_problem(reader, options)), false;
    }
    p.kind = file_kind(p.header, options.maps);
    if (p.kind == FileKind::kUnknown)
        return problem(s, 1, shape_refusal(p.header, options.maps)), false;
    if (!match_header(p.kind, p.header, options.maps, p.columns, &why))
        return problem(s, 1, why), false;
    for (const std::string& name : p.header) p.header_keys.push_back(header_key(name));
    return true;
}

// The lines that tell which column of the file gave which field and which were not read.
std::vector<std::string> column_lines(const Parsed& p) {
    constexpr size_t kListed = 50;  // columns named in a line before the rest are counted
    std::string read, unread;
    size_t n_read = 0, n_unread = 0;
    for (size_t i = 0; i < p.header.size(); ++i) {
        int field = -1;
        for (int f = 0; f < kFieldCount && field < 0; ++f)
            if (p.columns.of[f] == int(i)) field = f;
        std::string name = "\"" + shown(p.header[i]) + "\"";
        if (field >= 0) {
            if (n_read++ < kListed)
                read += (read.empty() ? "" : ", ") + name + " as " + field_name(Field(field));
        } else if (n_unread++ < kListed) {
            unread += (unread.empty() ? "" : ", ") + name;
        }
    }
    if (n_read > kListed) read += " and " + std::to_string(n_read - kListed) + " more";
    if (n_unread > kListed) unread += " and " + std::to_string(n_unread - kListed) + " more";
    std::string file = shown(p.file->path);
    std::vector<std::string> lines{file + ": columns read: " + (read.empty() ? "none" : read)};
    if (!unread.empty()) lines.push_back(file + ": columns not read: " + unread);
    return lines;
}

// The rows of one round in a file of one row per hole, put together.
struct Round {
    std::vector<std::string> first;  // the round's first row
    int line = 0;                    // and its line
    int16_t strokes[kHoles + 1] = {};
    int16_t par[kHoles + 1] = {};
    int hole_line[kHoles + 1] = {};  // the line that gave the hole; 0 for none
};

// Rounds told apart by player, day and course.
struct Rounds {
    std::vector<Round> rounds;
    std::unordered_map<std::string, size_t> index;
    bool too_many = false;
};

// The round a row of one hole belongs to: its player, day and course as one text.
std::string round_key(const Source& s, const std::vector<std::string>& row, const Columns& c,
                      std::string* why) {
    std::string date = cell(row, c, cell(row, c, kDate).empty() ? kIsoDate : kDate);
    ReadDate read;
    if (!date.empty() && !read_date_form(date, shown(date), s.options.dates, &read, why)) return "";
    std::string day = date.empty() ? "" : std::to_string(day_number(read.day));
    std::string player = as_text(cell(row, c, kPlayer)), course = as_text(cell(row, c, kCourse));
    for (std::string* t : {&player, &course})
        for (char& ch : *t)
            if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
    return player + '\n' + day + '\n' + course;
}

// Adds a row of one hole to its round; false with the reason when it cannot be.
bool add_hole_row(const Source& s, int line, const std::vector<std::string>& row, const Columns& c,
                  Rounds& r, std::string* why) {
    std::string key = round_key(s, row, c, why);
    if (key.empty()) return false;
    std::string hole_text = cell(row, c, kHoleNumber);
    int hole = 0;
    if (hole_text.empty()) return refuse(why, "no hole number");
    if (!read_int(hole_text, &hole) || hole < 1 || hole > kHoles)
        return refuse(why, "hole " + shown(hole_text) + " is not 1 to 18");
    auto found = r.index.find(key);
    if (found == r.index.end()) {
        // No more rounds than the books could take are kept, however long the file.
        if (r.rounds.size() >= size_t(kPlayers) * kGameLines) {
            if (r.too_many) return true;
            r.too_many = true;
            return refuse(why, "more rounds than 40 books of 120 games hold");
        }
        found = r.index.emplace(key, r.rounds.size()).first;
        r.rounds.emplace_back();
        r.rounds.back().first = row;
        r.rounds.back().line = line;
    }
    Round& round = r.rounds[found->second];
    if (round.hole_line[hole] != 0)
        return refuse(why, "hole " + std::to_string(hole) + " of the round of line " +
                               std::to_string(round.line) + " again (line " +
                               std::to_string(round.hole_line[hole]) + " gave it)");
    round.hole_line[hole] = line;
    std::string strokes = hole_strokes_text(cell(row, c, kStrokes)), par = cell(row, c, kPar);
    std::string what = "strokes on hole " + std::to_string(hole);
    NumberField f = kEntryHoleStrokes;
    f.name = what.c_str();
    float v = 0;
    if (!strokes.empty() && !number_cell(s, strokes, f, &v, why)) return false;
    round.strokes[hole] = int16_t(v);
    v = 0;
    if (!par.empty() && !number_cell(s, par, kCardHolePar, &v, why)) return false;
    round.par[hole] = int16_t(v);
    return true;
}

// A round as the row of a game: the first row's texts, the holes' strokes, and the par of
// the course when every one of the 18 holes gave its own.
void import_round(const Source& s, const Round& round, const Columns& c,
                  const std::string& file_player) {
    enum {
        kPlayerCell,
        kDateCell,
        kIsoCell,
        kCourseCell,
        kRatingCell,
        kWeatherCell,
        kParCell,
        kFirstHole
    };
    std::vector<std::string> row(kFirstHole + kHoles);
    Columns g;
    for (int& k : g.of) k = -1;
    const std::pair<int, Field> from[] = {{kPlayerCell, kPlayer}, {kDateCell, kDate},
                                          {kIsoCell, kIsoDate},   {kCourseCell, kCourse},
                                          {kRatingCell, kRating}, {kWeatherCell, kWeather}};
    for (const auto& [at, field] : from) {
        if (c.of[field] < 0) continue;
        g.of[field] = at;
        if (size_t(c.of[field]) < round.first.size()) row[at] = round.first[size_t(c.of[field])];
    }
    int par = 0;
    for (int h = 1; h <= kHoles; ++h) {
        g.of[kHoleStrokes + h - 1] = kFirstHole + h - 1;
        if (round.strokes[h] != 0) row[kFirstHole + h - 1] = std::to_string(round.strokes[h]);
        par = par >= 0 && round.par[h] > 0 ? par + round.par[h] : -1;
    }
    if (par > 0) g.of[kPar] = kParCell, row[kParCell] = std::to_string(par);
    std::string why;
    if (!import_game(s, round.line, row, g, file_player, &why)) problem(s, round.line, why);
}

// Why a row is none of the file's games, courses or players, for a row a spreadsheet puts
// among them: the header again (a sheet pasted under another) or a row of totals; null for a
// row to read.
const char* row_not_a_game(const Parsed& p, const std::vector<std::string>& row) {
    bool header = true;
    for (size_t f = 0; f < kFieldCount && header; ++f) {
        int column = p.columns.of[f];
        if (column >= 0)
            header = size_t(column) < row.size() &&
                     header_key(row[size_t(column)]) == p.header_keys[size_t(column)];
    }
    if (header) return "the header again, skipped";
    for (int column : {0, p.columns.of[kDate]}) {
        if (column < 0 || size_t(column) >= row.size()) continue;
        std::string key = header_key(row[size_t(column)]);
        for (const char* word : {"total", "totals", "sum", "average", "averages", "avg", "mean"})
            if (key == word) return "a row of totals or averages, skipped";
    }
    return nullptr;
}

// Reads every row of the file after its header, each checked and applied in turn; the rows
// of a file of one row per hole are put together into rounds first.
void import_rows(const Parsed& p, const ImportOptions& options, FILE* err, FILE* out,
                 bool keep_numbers, std::vector<std::string>& kept) {
    FileSource source{p.file};
    CsvReader reader(read_piece, &source, options.encoding);
    std::vector<std::string> row;
    int line = 0;
    if (!reader.next(row, &line)) return;  // the header, read before
    Source s{*p.file, err, out, options, reader.separator() != ','};
    std::string file_player;
    if (p.kind == FileKind::kGames) {
        file_player = player_of_file(p.file->path);
        if (!games_header(s, p.columns, file_player)) return;
    } else if (p.kind == FileKind::kRoster && p.columns.of[kPlayer] < 0) {
        return problem(s, 1, "no player column");
    }
    bool by_hole = p.kind == FileKind::kGames && p.columns.of[kHoleNumber] >= 0;
    // Only the columns read are kept, so no row is too wide to read.
    std::vector<bool> keep(p.header.size());
    for (int column : p.columns.of)
        if (column >= 0) keep[size_t(column)] = true;
    if (!keep.empty()) keep[0] = true;  // where a Total row says so
    reader.keep_columns(keep);
    Rounds rounds;
    while (reader.next(row, &line)) {
        if (!reader.row_has_text()) continue;
        std::string why;
        if (const char* what = row_not_a_game(p, row)) {
            warning(s, line, what);
            continue;
        }
        if (reader.cut_cell() >= 0) {
            problem(s, line,
                    "the " + shown(p.header[size_t(reader.cut_cell())]) +
                        " cell is longer than 256 bytes, more than any field holds");
            continue;
        }
        switch (p.kind) {
            case FileKind::kCourses:
                import_course(s, line, row, p.columns, keep_numbers, kept);
                break;
            case FileKind::kRoster: import_roster(s, line, row, p.columns); break;
            default:
                if (by_hole ? !add_hole_row(s, line, row, p.columns, rounds, &why)
                            : !import_game(s, line, row, p.columns, file_player, &why))
                    problem(s, line, why);
                break;
        }
    }
    if (!reader.error().empty()) problem(s, reader.error_line(), reader_problem(reader, options));
    for (const Round& r : rounds.rounds) import_round(s, r, p.columns, file_player);
    settle_file(s);
}

bool no_courses() {
    for (const auto& name : courses().names)
        if (name[0] != ' ') return false;
    return true;
}

// A count and its noun: "1 game", "2 games".
std::string counted(int n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// One data file the import replaces, and its new contents.
struct NewFile {
    std::string name;
    std::string bytes;
    NameMatch match;
};

// Names of files for a message: "a, b and c".
std::string listed(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return out;
}

// Bytes of a record or a table, as a file's new contents.
template <typename T>
std::string bytes_of(const T& image) {
    return std::string(reinterpret_cast<const char*>(&image), sizeof image);
}

// The files the import changed, with their new contents: the course records, the books, the
// directory and the names. False (told) when a player's score file cannot be named.
bool changed_files(std::vector<NewFile>& files, FILE* err) {
    if (state.records_changed)
        files.push_back(NewFile{kCourseRecordsFile, bytes_of(state.records), NameMatch::kAnyCase});
    for (int player_slot = 0; player_slot < kPlayers; ++player_slot) {
        if (!state.changed[player_slot]) continue;
        char name[kMaxFileName];
        if (!score_file_on_disk(player_slot, name, sizeof name)) {
            fprintf(err, "varlo-import: %s: cannot name a score file, nothing written\n",
                    shown_player(player_slot).c_str());
            return false;
        }
        files.push_back(NewFile{name, bytes_of(state.books[player_slot]), NameMatch::kExact});
    }
    if (state.directory_changed)
        files.push_back(
            NewFile{kCourseDirectoryFile, bytes_of(course_directory_image()), NameMatch::kAnyCase});
    if (state.names_changed)
        files.push_back(NewFile{kPlayerNamesFile, bytes_of(players().names), NameMatch::kAnyCase});
    return true;
}

// Removes every temporary and tells why a file could not be staged; false.
bool staging_failed(std::vector<StagedFile>& staged, const FileResult& r, FILE* err) {
    for (StagedFile& f : staged) file_discard(f);
    fprintf(err, "varlo-import: %s: %s, nothing written\n",
            shown(stored_text(r.file, sizeof r.file)).c_str(), file_problem(r.error));
    return false;
}

// Writes each file as a temporary beside it, then syncs them all: the disk is waited for
// about once, not once a file. False (told, every temporary removed) when one fails.
bool stage_files(const std::vector<NewFile>& files, std::vector<StagedFile>& staged, FILE* err) {
    staged.resize(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        FileResult r = file_stage_unsynced(files[i].name.c_str(), files[i].bytes.data(),
                                           files[i].bytes.size(), staged[i], files[i].match);
        if (!r.ok()) return staging_failed(staged, r, err);
    }
    for (StagedFile& f : staged) {
        FileResult r = file_stage_sync(f);
        if (!r.ok()) return staging_failed(staged, r, err);
    }
    return true;
}

// Renames every temporary over its file, then syncs the folder once and ends the journal
// (which names every rename until then). False when a rename failed: what was saved and
// what was not is told.
bool commit_files(std::vector<StagedFile>& staged, FILE* err) {
    std::vector<std::string> saved;
    for (size_t i = 0; i < staged.size(); ++i) {
        FileResult r = file_commit(staged[i], FolderSync::kLater);
        if (r.ok()) {
            saved.push_back(shown(stored_text(r.file, sizeof r.file)));
            continue;
        }
        std::vector<std::string> not_saved{shown(stored_text(r.file, sizeof r.file))};
        for (size_t k = i + 1; k < staged.size(); ++k) {
            file_discard(staged[k]);
            not_saved.push_back(shown(stored_text(staged[k].target, sizeof staged[k].target)));
        }
        // Told here, so no later start finishes it.
        folder_sync(kDataFolder);
        journal_end();
        fprintf(err, "varlo-import: %s: %s; saved: %s; not saved: %s\n", not_saved[0].c_str(),
                file_problem(r.error), saved.empty() ? "none" : listed(saved).c_str(),
                listed(not_saved).c_str());
        return false;
    }
    folder_sync(kDataFolder);
    journal_end();
    return true;
}

// Writes what changed, all or nothing: every file written and synced as a temporary first,
// then the journal, then the renames. False when anything failed; what was saved and what
// was not is told.
bool write_book(FILE* err) {
    FolderWrite writing;
    if (!writing.ok()) {
        fprintf(err, "varlo-import: %s, nothing written\n", file_problem(writing.error()));
        return false;
    }
    std::vector<NewFile> files;
    std::vector<StagedFile> staged;
    if (!changed_files(files, err) || !stage_files(files, staged, err)) return false;
    // The journal first: a crash between two renames is finished by the next start.
    if (int error = journal_begin(staged.data(), staged.size())) {
        for (StagedFile& f : staged) file_discard(f);
        fprintf(err, "varlo-import: %s: %s, nothing written\n", kJournalFile, file_problem(error));
        return false;
    }
    return commit_files(staged, err);
}

// Tells what the look for a journal at the start found: one line.
void tell_journal(FILE* err) {
    const JournalNews& news = journal_news();
    switch (news.found) {
        case JournalFound::kNone: return;
        case JournalFound::kFinished:
            fprintf(err,
                    "varlo-import: an import stopped between its renames was finished: %s "
                    "renamed\n",
                    counted(news.renamed, "file").c_str());
            return;
        case JournalFound::kLeft:
            fprintf(err, "varlo-import: %s left as it is: %s\n", kJournalFile,
                    shown_bytes(news.why).c_str());
            return;
        case JournalFound::kRefused:
            fprintf(err, "varlo-import: %s %s: nothing renamed, the journal removed\n",
                    kJournalFile, shown_bytes(news.why).c_str());
            return;
    }
}

// Each file's columns, as read from its header.
void tell_columns(const std::vector<Parsed>& parsed, FILE* out) {
    for (const Parsed& p : parsed)
        if (p.file != nullptr)
            for (const std::string& l : column_lines(p)) fprintf(out, "%s\n", l.c_str());
}

void report(const ImportOptions& options, const std::vector<Parsed>& parsed,
            const std::vector<std::string>& kept, FILE* out) {
    // A dry run told the columns before it read the rows.
    if (!options.dry_run) tell_columns(parsed, out);
    for (const std::string& k : kept) fprintf(out, "%s\n", k.c_str());
    for (const std::string& n : book_notes) fprintf(out, "%s\n", n.c_str());
    if (state.courses_kept > kToldProblems)
        fprintf(out, "... and %d more courses left as they were\n",
                state.courses_kept - kToldProblems);
    const char* added = options.dry_run ? "would be added" : "added";
    int games = 0, skipped = 0;
    for (int player_slot = 0; player_slot < kPlayers; ++player_slot) {
        if (state.added[player_slot] == 0 && state.skipped[player_slot] == 0) continue;
        fprintf(out, "%s: %s %s, %d skipped as already in the book\n",
                shown_player(player_slot).c_str(),
                counted(state.added[player_slot], "game").c_str(), added,
                state.skipped[player_slot]);
        games += state.added[player_slot], skipped += state.skipped[player_slot];
    }
    fprintf(out, "total: %s %s, %d skipped; %s %s, %d replaced, %d left as they were\n",
            counted(games, "game").c_str(), added, skipped,
            counted(state.courses_added, "course").c_str(), added, state.courses_replaced,
            state.courses_kept);
    if (options.dry_run) fputs("dry run: nothing written\n", out);
}

// A new run: nothing of an earlier one (a test runs many) is left.
void start_run(const ImportOptions& options, FILE* err) {
    reset_state();
    state.err = err;
    state.next_year = options.dates.next_year;
    state.utf8_output = options.utf8_output;
    player_games.assign(kPlayers, PlayerGames{});
    book_notes.clear();
    forget_read_files();
    forget_unread_files();
}

// Holds the folder for the run; false (told, the folder let go) when it cannot be held.
bool hold_folder(FILE* err) {
    if (claim_folder() != FolderAccess::kReadOnly) return true;
    // Another copy holds the folder ("alice on pc7 holds this folder ..."), or the folder
    // may not be held at all (a read-only one): only the first is ended by closing VARLO.
    const char* why = folder_refusal();
    if (folder_holder_runs("varlo-import"))
        fputs("varlo-import: another varlo-import holds this folder, nothing written\n", err);
    else
        fprintf(err, "varlo-import: %s: %s\n", shown_bytes(why).c_str(),
                strstr(why, " holds ") ? "close VARLO first" : "nothing written");
    release_folder();
    return false;
}

// Reads the names, the directory and the course records; false (told) when one is there but
// cannot be read.
bool load_book(FILE* err) {
    blank_names();
    FileResult names = load_player_names();
    FileRead places = file_read(kCourseRecordsFile, state.records, sizeof state.records);
    if (names.ok() && places.state != FileState::kUnusable) return true;
    FileResult r = names.ok() ? file_result(kCourseRecordsFile, places.error) : names;
    fprintf(err, "varlo-import: %s: %s, nothing written\n", shown_bytes(r.file).c_str(),
            file_problem(r.error));
    return false;
}

// Every file's rows into the tables: courses first, then rosters, then games, so the games
// find both; then each player's games merged into the book.
void import_files(const std::vector<Parsed>& parsed, const ImportOptions& options, FILE* out,
                  FILE* err, std::vector<std::string>& kept) {
    bool keep_numbers = no_courses();
    for (FileKind kind : {FileKind::kCourses, FileKind::kRoster, FileKind::kGames})
        for (const Parsed& p : parsed)
            if (p.file != nullptr && p.kind == kind)
                import_rows(p, options, err, out, keep_numbers, kept);
    for (int player_slot = 0; player_slot < kPlayers; ++player_slot) merge_games(player_slot);
}

// The run's end: the problems told and nothing written, or the book written and the report
// given. Returns the exit status.
int finish_run(const ImportOptions& options, const std::vector<Parsed>& parsed,
               const std::vector<std::string>& kept, FILE* out, FILE* err) {
    if (state.warnings > kToldProblems)
        fprintf(err, "... and %d more warnings\n", state.warnings - kToldProblems);
    if (state.problems > 0) {
        if (state.problems > kToldProblems)
            fprintf(err, "... and %d more problems\n", state.problems - kToldProblems);
        fprintf(err, "varlo-import: %d problem%s, nothing written\n", state.problems,
                state.problems == 1 ? "" : "s");
        return 1;
    }
    if (!options.dry_run && !write_book(err)) return 1;
    report(options, parsed, kept, out);
    return 0;
}

}  // namespace

int import_book(const ImportOptions& options, const std::vector<ImportFile>& files, FILE* out,
                FILE* err) {
    start_run(options, err);
    if (!hold_folder(err)) return 1;
    // Temporaries a killed import or copy left behind go first, as the program's holder does.
    remove_stale_temporaries();
    tell_journal(err);
    if (!load_book(err)) {
        release_folder();
        return 1;
    }
    std::vector<Parsed> parsed(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        if (!parse(files[i], options, err, parsed[i])) parsed[i].file = nullptr;
    if (options.dry_run) tell_columns(parsed, out);
    std::vector<std::string> kept;
    import_files(parsed, options, out, err, kept);
    int status = finish_run(options, parsed, kept, out, err);
    release_folder();
    return status;
}
