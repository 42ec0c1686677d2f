// CSV rows, header names and code page 437 texts for the import.
#include "import/csv_read.h"

#include <cstdio>
#include <cstring>

#include "platform/cp437.h"

namespace {

// Decodes one UTF-8 character at text[*at]; -1 when the bytes are no UTF-8.
long next_code_point(std::string_view text, size_t* at) {
    unsigned char c = static_cast<unsigned char>(text[*at]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || *at + extra >= text.size() + (extra == 0)) return -1;
    long code = extra == 0 ? c : c & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        unsigned char k = static_cast<unsigned char>(text[*at + i]);
        if ((k >> 6) != 2) return -1;
        code = code << 6 | (k & 0x3F);
    }
    static const long kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
    *at += extra + 1;
    return code;
}

bool valid_utf8(std::string_view text) {
    for (size_t at = 0; at < text.size();)
        if (next_code_point(text, &at) < 0) return false;
    return true;
}

// The usual names of each field, as header keys, by the kind of file.
struct Alias {
    const char* key;
    Field field;
};
const Alias kGameNames[] = {
    {"player", kPlayer},
    {"name", kPlayer},
    {"golfer", kPlayer},
    {"date", kDate},
    {"day", kDate},
    {"dateplayed", kDate},
    {"isodate", kIsoDate},
    {"course", kCourse},
    {"place", kCourse},
    {"coursename", kCourse},
    {"club", kCourse},
    {"strokes", kStrokes},
    {"shot", kStrokes},
    {"shots", kStrokes},
    {"score", kStrokes},
    {"gross", kStrokes},
    {"total", kStrokes},
    {"holes", kHolesPlayed},
    {"holesplayed", kHolesPlayed},
    {"play", kHolesPlayed},
    {"par", kPar},
    {"coursepar", kPar},
    {"rating", kRating},
    {"rate", kRating},
    {"courserating", kRating},
    {"weather", kWeather},
    {"conditions", kWeather},
};
const Alias kCourseNames[] = {
    {"slot", kSlot},
    {"course", kCourse},
    {"name", kCourse},
    {"place", kCourse},
    {"coursename", kCourse},
    {"record", kRecord},
    {"par", kPar},
    {"totalpar", kPar},
    {"prorating", kProRating},
    {"mensrating", kMensRating},
    {"womensrating", kWomensRating},
    {"ladiesrating", kWomensRating},
};
const Alias kRosterNames[] = {
    {"slot", kSlot},
    {"player", kPlayer},
    {"name", kPlayer},
    {"gamesinuse", kGamesInUse},
};

// A hole's number after one of the prefixes ("hole7", "h07"), 1..18; 0 when it is none.
int hole_after(const std::string& key, const char* prefix) {
    size_t n = strlen(prefix);
    if (key.size() <= n || key.size() > n + 2 || key.compare(0, n, prefix) != 0) return 0;
    int h = 0;
    for (size_t i = n; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') return 0;
        h = h * 10 + (key[i] - '0');
    }
    return h >= 1 && h <= 18 ? h : 0;
}

int hole_of(const std::string& key, std::initializer_list<const char*> prefixes) {
    for (const char* p : prefixes)
        if (int h = hole_after(key, p)) return h;
    return 0;
}

Field table_field(FileKind kind, const std::string& key) {
    const Alias* begin = nullptr;
    size_t count = 0;
    switch (kind) {
        case FileKind::kGames: begin = kGameNames, count = std::size(kGameNames); break;
        case FileKind::kCourses: begin = kCourseNames, count = std::size(kCourseNames); break;
        case FileKind::kRoster: begin = kRosterNames, count = std::size(kRosterNames); break;
        case FileKind::kUnknown: return kNoField;
    }
    for (size_t i = 0; i < count; ++i)
        if (key == begin[i].key) return begin[i].field;
    if (kind == FileKind::kGames) {
        if (int h = hole_of(key, {"hole", "h", "strokeshole", "holestrokes"}))
            return Field(kHoleStrokes + h - 1);
    } else if (kind == FileKind::kCourses) {
        if (int h = hole_of(key, {"yards", "yds", "yardage"})) return Field(kHoleYards + h - 1);
        if (int h = hole_of(key, {"par", "parhole"})) return Field(kHolePar + h - 1);
        if (int h = hole_of(key, {"hc", "hcp", "handicap", "si", "strokeindex"}))
            return Field(kHoleRank + h - 1);
    }
    return kNoField;
}

// The field of a column: a --map for it, else the table's.
Field column_field(FileKind kind, const std::string& header, const std::vector<ColumnMap>& maps) {
    std::string key = header_key(header);
    for (const ColumnMap& m : maps)
        if (m.column == key) return m.field;
    return table_field(kind, key);
}

bool any_field(FileKind kind, const std::vector<std::string>& header,
               const std::vector<ColumnMap>& maps, bool (*wanted)(Field)) {
    for (const std::string& h : header)
        if (wanted(column_field(kind, h, maps))) return true;
    return false;
}

}  // namespace

bool read_csv(std::string_view text, CsvRows& out, std::string* error, int* line) {
    out = CsvRows{};
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (!valid_utf8(text)) {
        *error = "not UTF-8 text", *line = 1;
        for (size_t at = 0, l = 1; at < text.size(); ++l) {
            size_t end = text.find('\n', at);
            std::string_view one = text.substr(at, end == std::string_view::npos ? end : end - at);
            if (!valid_utf8(one)) return *line = int(l), false;
            if (end == std::string_view::npos) break;
            at = end + 1;
        }
        return false;
    }
    // The separator: a comma, unless the header row (up to its first line end) holds none.
    size_t header_end = text.find_first_of("\r\n");
    std::string_view header = text.substr(0, header_end);
    char separator =
        header.find(',') == std::string_view::npos && header.find(';') != std::string_view::npos
            ? ';'
            : ',';
    out.separator = separator;
    int at_line = 1, row_line = 1;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false, any = false;
    auto end_row = [&] {
        row.push_back(std::move(cell));
        cell.clear();
        out.rows.push_back(std::move(row));
        out.lines.push_back(row_line);
        row.clear();
        any = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"', ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                if (c == '\n') ++at_line;
                cell += c;
            }
            continue;
        }
        if (!any) row_line = at_line;
        any = true;
        if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            row.push_back(std::move(cell));
            cell.clear();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            end_row();
            ++at_line;
        } else {
            cell += c;
        }
    }
    if (quoted) {
        *error = "a quoted field is not closed", *line = row_line;
        return false;
    }
    if (any) end_row();
    return true;
}

std::string header_key(std::string_view header) {
    std::string key;
    for (char c : header) {
        if (c >= 'A' && c <= 'Z')
            key += char(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            key += c;
    }
    return key;
}

std::string field_name(Field f) {
    static const char* const kNames[] = {"player", "date", "isodate", "course", "strokes",
                                         "holes",  "par",  "rating",  "weather"};
    if (f >= kPlayer && f < kHoleStrokes) return kNames[f];
    if (f >= kHoleStrokes && f < kSlot) return "hole" + std::to_string(f - kHoleStrokes + 1);
    if (f >= kHoleYards && f < kHolePar) return "yards" + std::to_string(f - kHoleYards + 1);
    if (f >= kHolePar && f < kHoleRank) return "par" + std::to_string(f - kHolePar + 1);
    if (f >= kHoleRank && f < kGamesInUse) return "hc" + std::to_string(f - kHoleRank + 1);
    switch (f) {
        case kSlot: return "slot";
        case kRecord: return "record";
        case kProRating: return "prorating";
        case kMensRating: return "mensrating";
        case kWomensRating: return "womensrating";
        case kGamesInUse: return "gamesinuse";
        case kIgnored: return "none";
        default: return "";
    }
}

bool parse_map(std::string_view text, ColumnMap& out) {
    size_t eq = text.rfind('=');
    if (eq == std::string_view::npos) return false;
    out.column = header_key(text.substr(0, eq));
    std::string wanted = header_key(text.substr(eq + 1));
    if (out.column.empty() || wanted.empty()) return false;
    for (int f = 0; f < kFieldCount; ++f) {
        if (field_name(Field(f)) == wanted) {
            out.field = Field(f);
            return true;
        }
    }
    return false;
}

FileKind file_kind(const std::vector<std::string>& header, const std::vector<ColumnMap>& maps) {
    // A course directory has a column only a course has; games a date; a roster a slot.
    if (any_field(FileKind::kCourses, header, maps, [](Field f) {
            return f == kRecord || f == kProRating || f == kMensRating || f == kWomensRating ||
                   (f >= kHoleYards && f < kGamesInUse);
        }))
        return FileKind::kCourses;
    if (any_field(FileKind::kGames, header, maps, [](Field f) {
            return f == kDate || f == kIsoDate || f == kStrokes || (f >= kHoleStrokes && f < kSlot);
        }))
        return FileKind::kGames;
    if (any_field(FileKind::kRoster, header, maps,
                  [](Field f) { return f == kSlot || f == kGamesInUse; }))
        return FileKind::kRoster;
    return FileKind::kUnknown;
}

bool match_header(FileKind kind, const std::vector<std::string>& header,
                  const std::vector<ColumnMap>& maps, Columns& out, std::string* error) {
    for (int& c : out.of) c = -1;
    for (size_t i = 0; i < header.size(); ++i) {
        Field f = column_field(kind, header[i], maps);
        if (f == kNoField || f == kIgnored) continue;
        if (out.of[f] >= 0) {
            *error = "columns \"" + shown_bytes(header[out.of[f]]) + "\" and \"" +
                     shown_bytes(header[i]) + "\" both give the " + field_name(f) +
                     " (settle it with --map COLUMN=" + field_name(f) + ")";
            return false;
        }
        out.of[f] = int(i);
    }
    return true;
}

bool to_cp437(std::string_view utf8, std::string& out, std::string* error) {
    out.clear();
    for (size_t at = 0; at < utf8.size();) {
        long code = next_code_point(utf8, &at);
        if (code < 0) {
            *error = "not UTF-8 text";
            return false;
        }
        int byte = -1;
        if (code >= 0x20 && code < 0x7F) byte = int(code);
        for (int c = 1; c < 256 && byte < 0; ++c)
            if (cp437_unicode(uint8_t(c)) == code) byte = c;
        if (byte < 0) {
            char what[64];
            snprintf(what, sizeof what, "character U+%04lX has no code page 437 byte", code);
            *error = what;
            return false;
        }
        out += char(byte);
    }
    return true;
}
