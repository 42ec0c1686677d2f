// CSV rows, header names and code page 437 texts for the import.
#include "import/csv_read.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "records/field_messages.h"
#include "text/cp437.h"

namespace {

// Decodes one UTF-8 character at text[*at]; -1 when the bytes are no UTF-8.
long next_code_point(std::string_view text, size_t* at) {
    // Needs *at below text.size(). *at moves past the character just before a code is returned, so
    // a caller that gets -1 still stands on the bad byte.
    unsigned char c = static_cast<unsigned char>(text[*at]);
    // The lead byte's high bits tell how many bytes follow: 110 one, 1110 two, 11110 three. A
    // stray continuation byte (10...) and 0xF8 and above match none and give -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A character cut off by the end of the text is refused before its missing bytes are read: a
    // two-byte lead at index 4 of a 5-byte text has 4 + 1 >= 5. For ASCII the limit is one higher,
    // so the last byte of the text passes.
    if (extra < 0 || *at + extra >= text.size() + (extra == 0)) return -1;
    // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three bytes to
    // follow. For C3 A9 that is 3, and the loop makes 3 << 6 | 0x29 = 0xE9.
    long code = extra == 0 ? c : c & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        unsigned char k = static_cast<unsigned char>(text[*at + i]);
        if ((k >> 6) != 2) return -1;
        code = code << 6 | (k & 0x3F);
    }
    // The least code that needs each length. C0 AF would decode to 0x2F, below 0x80, and is
    // refused as a longer spelling of a shorter character; surrogates and codes above 0x10FFFF are
    // refused too.
    static const long kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
    *at += extra + 1;
    return code;
}

// The usual names of each field, as header keys, by the kind of file.
struct Alias {
    // Compared as it stands with the result of header_key, so it must be written in that form:
    // lower-case ASCII letters and digits, no spaces or signs.
    const char* key;
    Field field;
    bool yields = false;  // read only when no plainer name gives the field
};
// Several names may give one field, but two such columns in one header are refused by match_header
// unless one of them yields: "Score" gives way to "Strokes", while "Shots" beside "Strokes" is an
// error.
const Alias kGameNames[] = {
    {"player", kPlayer},
    {"name", kPlayer},
    {"golfer", kPlayer},
    {"date", kDate},
    {"day", kDate},
    {"dateplayed", kDate},
    {"starttime", kDate, true},
    {"datetime", kDate, true},
    {"startdate", kDate, true},
    {"isodate", kIsoDate},
    {"course", kCourse},
    {"place", kCourse},
    {"coursename", kCourse},
    {"club", kCourse},
    {"strokes", kStrokes},
    {"shot", kStrokes},
    {"shots", kStrokes},
    {"gross", kStrokes},
    {"grossscore", kStrokes},
    {"totalstrokes", kStrokes},
    {"totalscore", kStrokes},
    {"grossstrokes", kStrokes},
    {"strokesgross", kStrokes},
    {"score", kStrokes, true},
    {"total", kStrokes, true},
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
    {"hole", kHoleNumber},
    {"holenumber", kHoleNumber},
    {"holeno", kHoleNumber},
    {"holepar", kPar},
    {"line", kLine},
};
// "name" means the course here and the player in the other two tables, so a key has a meaning only
// together with a kind of file. "par" is the whole course's; "par7" is found through kHoleNames.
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

// The names of a hole's field, a prefix and a suffix around its number: "Hole 7", "H7",
// "Hole 7 - Strokes" (a watch), "Hole 7 Score" (an app), "Yards 7", "SI 7".
struct HoleName {
    FileKind kind;
    const char* prefix;
    const char* suffix;
    // The fields of holes 1 to 18 must follow each other in Field, since table_field adds the
    // hole's number less one to this.
    int first;  // the field of hole 1
};
// A short prefix does not catch a longer name: after "h", "hole7" leaves "ole7", more than the two
// characters hole_between allows for a number.
const HoleName kHoleNames[] = {
    {FileKind::kGames, "hole", "", kHoleStrokes},
    {FileKind::kGames, "h", "", kHoleStrokes},
    {FileKind::kGames, "hole", "strokes", kHoleStrokes},
    {FileKind::kGames, "hole", "score", kHoleStrokes},
    {FileKind::kGames, "hole", "gross", kHoleStrokes},
    {FileKind::kGames, "h", "strokes", kHoleStrokes},
    {FileKind::kGames, "h", "score", kHoleStrokes},
    {FileKind::kGames, "strokeshole", "", kHoleStrokes},
    {FileKind::kGames, "holestrokes", "", kHoleStrokes},
    {FileKind::kCourses, "yards", "", kHoleYards},
    {FileKind::kCourses, "yds", "", kHoleYards},
    {FileKind::kCourses, "yardage", "", kHoleYards},
    {FileKind::kCourses, "par", "", kHolePar},
    {FileKind::kCourses, "parhole", "", kHolePar},
    {FileKind::kCourses, "hc", "", kHoleRank},
    {FileKind::kCourses, "hcp", "", kHoleRank},
    {FileKind::kCourses, "handicap", "", kHoleRank},
    {FileKind::kCourses, "si", "", kHoleRank},
    {FileKind::kCourses, "strokeindex", "", kHoleRank},
};

// A hole's number between a prefix and a suffix ("hole7", "h07", "hole7strokes"), 1..18; 0
// when it is none.
int hole_between(const std::string& key, const char* prefix, const char* suffix) {
    size_t n = strlen(prefix), m = strlen(suffix);
    // The length is tested first: it leaves one or two characters between prefix and suffix and
    // keeps both compares inside the key. "hole7strokes" has 12 characters, less 4 and 7, so one
    // is left for the number.
    if (key.size() <= n + m || key.size() > n + m + 2 || key.compare(0, n, prefix) != 0 ||
        key.compare(key.size() - m, m, suffix) != 0)
        return 0;
    int h = 0;
    for (size_t i = n; i < key.size() - m; ++i) {
        if (key[i] < '0' || key[i] > '9') return 0;
        h = h * 10 + (key[i] - '0');
    }
    // "h07" gives 7; "hole0" and "hole19" give 0 and so are no hole's name.
    return h >= 1 && h <= 18 ? h : 0;
}

// The table of usual names of a kind of file.
std::pair<const Alias*, size_t> names_of(FileKind kind) {
    switch (kind) {
        case FileKind::kGames: return {kGameNames, std::size(kGameNames)};
        case FileKind::kCourses: return {kCourseNames, std::size(kCourseNames)};
        case FileKind::kRoster: return {kRosterNames, std::size(kRosterNames)};
        case FileKind::kUnknown: break;
    }
    // An empty table for an unknown kind. kHoleNames has no entry of that kind either, so no
    // header key gets a field there.
    return {nullptr, 0};
}

// The table's field of a header key; *yields tells a name that gives way to a plainer one.
Field table_field(FileKind kind, const std::string& key, bool* yields = nullptr) {
    // Cleared before the search, so a hole's name or an unknown name reports that it does not
    // yield.
    if (yields) *yields = false;
    auto [names, count] = names_of(kind);
    for (size_t i = 0; i < count; ++i) {
        if (key != names[i].key) continue;
        if (yields) *yields = names[i].yields;
        return names[i].field;
    }
    // Tried after the exact names, which is why "hole" alone is the column of hole numbers and
    // "hole7" the strokes of hole 7.
    for (const HoleName& n : kHoleNames)
        if (n.kind == kind)
            if (int h = hole_between(key, n.prefix, n.suffix)) return Field(n.first + h - 1);
    return kNoField;
}

}  // namespace

std::vector<std::string> known_header_keys(FileKind kind) {
    std::vector<std::string> keys;
    auto [names, count] = names_of(kind);
    for (size_t i = 0; i < count; ++i) keys.push_back(names[i].key);
    // "#" marks where the hole's number goes, as in "hole#strokes". header_key drops that sign, so
    // such an entry cannot be equal to a real header's key.
    for (const HoleName& n : kHoleNames)
        if (n.kind == kind) keys.push_back(std::string(n.prefix) + "#" + n.suffix);
    return keys;
}

namespace {

// True when the text names a column of any kind of file the import reads.
bool known_header(std::string_view text) {
    // decide_separator asks this before the kind of file is known, so a name from any of the three
    // tables counts.
    std::string key = header_key(text);
    for (FileKind kind : {FileKind::kGames, FileKind::kCourses, FileKind::kRoster})
        if (table_field(kind, key) != kNoField) return true;
    return false;
}

// The map that names the column at index (its occurrence-th of its header); null for none.
const ColumnMap* map_of(const std::vector<std::string>& header, size_t index,
                        const std::vector<ColumnMap>& maps) {
    // The key and its occurrence are worked out only when a map asks for them: a header of
    // many columns and no map would otherwise key every earlier column for each one.
    std::string key;
    bool keyed = false;
    // Below 0 means not counted yet; the count is made once at most for a column, whatever the
    // number of maps.
    int occurrence = -1;
    const ColumnMap* found = nullptr;
    for (const ColumnMap& m : maps) {
        if (m.position > 0) {
            // Positions count from 1. The loop goes on after a match, so of several maps that name
            // one column the last one given wins.
            if (size_t(m.position) == index + 1) found = &m;
            continue;
        }
        if (!keyed) key = header_key(header[index]), keyed = true;
        if (m.column != key) continue;
        if (m.occurrence != 0 && occurrence < 0) {
            occurrence = 0;
            // Counts the columns of this key up to and including this one. In "Par,Score,Par" the
            // column at index 2 gets 2, so "Par#2" names it and not the first.
            for (size_t i = 0; i <= index; ++i) occurrence += header_key(header[i]) == key;
        }
        // Occurrence 0 stands for every column of that name. If there are two of them,
        // match_header refuses the second, unless the map's field is "none".
        if (m.occurrence == 0 || m.occurrence == occurrence) found = &m;
    }
    return found;
}

// The field of the column at index: a --map for it, else the table's.
Field column_field(FileKind kind, const std::vector<std::string>& header, size_t index,
                   const std::vector<ColumnMap>& maps) {
    // A map wins even when it says "none", so a column mapped away no longer helps to tell the
    // kind of file.
    if (const ColumnMap* m = map_of(header, index, maps)) return m->field;
    return table_field(kind, header_key(header[index]));
}

// True when the column at index has a name that yields to a plainer one.
bool yielding_column(FileKind kind, const std::vector<std::string>& header, int index) {
    bool yields = false;
    table_field(kind, header_key(header[size_t(index)]), &yields);
    return yields;
}

// Asks the field of each column as the given kind of file would read it, maps included. The same
// header can thus be tested as games, courses and roster in turn.
bool any_field(FileKind kind, const std::vector<std::string>& header,
               const std::vector<ColumnMap>& maps, bool (*wanted)(Field)) {
    for (size_t i = 0; i < header.size(); ++i)
        if (wanted(column_field(kind, header, i, maps))) return true;
    return false;
}

}  // namespace

namespace {

// Windows-1252's characters for the bytes 0x80 to 0x9F (where ISO 8859-1 has controls); the
// five bytes it leaves undefined are read as those controls, as Windows reads them.
const unsigned short kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes the shortest UTF-8 form, the one next_code_point accepts back: 0x20AC becomes E2 82 AC.
// The code must be no surrogate and at most 0x10FFFF; it is not checked here.
void append_utf8(std::string& out, long code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

}  // namespace

bool parse_encoding(std::string_view name, Encoding* out) {
    // The name goes through header_key, so "UTF-8", "utf_8" and "utf8" are one. For an unknown
    // name *out stays as it was.
    std::string key = header_key(name);
    if (key == "utf8") return *out = Encoding::kUtf8, true;
    if (key == "cp1252" || key == "windows1252") return *out = Encoding::kCp1252, true;
    if (key == "latin1" || key == "iso88591") return *out = Encoding::kLatin1, true;
    return false;
}

// Reads nothing yet: the source is first called from next(), and context is handed to it unchanged
// at each call, so both must outlive the reading.
CsvReader::CsvReader(Source source, void* context, Encoding encoding)
    : source_(source), context_(context), encoding_(encoding) {}

// Reads one more piece into the buffer, dropping what was parsed; false at the end.
bool CsvReader::fill() {
    // Once the source has ended or failed it is not called again. False means no more bytes;
    // whether that is the end or an error is told by error_.
    if (ended_) return false;
    // Moves the unread bytes to the front, so a position or view into buffer_ taken before a call
    // to fill no longer holds afterwards.
    buffer_.erase(0, at_);
    at_ = 0;
    // A piece may end inside a UTF-16 character: read on until some text came.
    size_t had = buffer_.size();
    while (buffer_.size() == had) {
        char piece[64 * 1024];
        // The source returns the count of bytes it put in piece, 0 at the end and a negative
        // number when reading failed.
        long n = source_(context_, piece, sizeof piece);
        if (n < 0) {
            ended_ = true;
            return fail("the file could not be read", line_);
        }
        if (n == 0) {
            ended_ = true;
            // take_utf16 holds back a lone first byte until a second one can show a BOM. None
            // came, so the byte is ordinary text after all.
            if (first_piece_ && !raw_.empty()) {  // a file of one byte
                first_piece_ = false;
                append_piece(raw_.data(), raw_.size());
                raw_.clear();
                return buffer_.size() > had;
            }
            // Bytes left in raw_ here are half a UTF-16 unit or a high surrogate whose partner
            // never came, so the file ends inside a character.
            return raw_.empty() ? false : fail("not UTF-16 text", line_);
        }
        // Pieces take the UTF-16 way until the first two bytes have been seen, and after that only
        // if they were a BOM.
        if (first_piece_ || utf16_ != 0) {
            if (!take_utf16(piece, size_t(n))) return false;
        } else {
            append_piece(piece, size_t(n));
        }
    }
    return true;
}

// The first bytes tell a UTF-16 file by its BOM (a spreadsheet's "Unicode text", whatever
// encoding was asked); its bytes then go through append_utf16. False on an error.
bool CsvReader::take_utf16(const char* piece, size_t n) {
    if (utf16_ != 0) return append_utf16(piece, n);
    raw_.append(piece, n);
    // One byte cannot show a BOM. It stays in raw_ and fill, seeing no new text, reads on.
    if (raw_.size() < 2) return true;
    first_piece_ = false;
    // 1 is low byte first, 2 high byte first, 0 not UTF-16; append_utf16 picks its byte order by
    // this.
    utf16_ = raw_.compare(0, 2, "\xFF\xFE") == 0 ? 1 : raw_.compare(0, 2, "\xFE\xFF") == 0 ? 2 : 0;
    // Taken out of raw_ first, because append_utf16 uses raw_ for its own leftovers and would
    // otherwise join the bytes to themselves.
    std::string first = std::move(raw_);
    raw_.clear();
    if (utf16_ != 0) return append_utf16(first.data() + 2, first.size() - 2);
    append_piece(first.data(), first.size());
    return true;
}

// buffer_ holds UTF-8 whatever the file's encoding. UTF-8 input is copied unchecked here, since a
// piece may end inside a character; next() checks it byte by byte.
void CsvReader::append_piece(const char* piece, size_t n) {
    if (encoding_ == Encoding::kUtf8) {
        buffer_.append(piece, n);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(piece[i]);
        // Outside the Windows-1252 range a byte's value is its code point. Byte 0x80 becomes
        // U+20AC in cp1252, but stays U+0080 in latin1.
        long code =
            c >= 0x80 && c < 0xA0 && encoding_ == Encoding::kCp1252 ? kCp1252High[c - 0x80] : c;
        append_utf8(buffer_, code);
    }
}

// UTF-16 units into UTF-8, a character cut between pieces kept for the next; false with
// the error for a surrogate without its pair.
bool CsvReader::append_utf16(const char* piece, size_t n) {
    // Puts the new bytes behind those left from the last piece, so a character cut between two
    // pieces is whole again.
    raw_.append(piece, n);
    size_t at = 0;
    auto unit = [&](size_t i) {
        unsigned a = static_cast<unsigned char>(raw_[i]),
                 b = static_cast<unsigned char>(raw_[i + 1]);
        return utf16_ == 1 ? b << 8 | a : a << 8 | b;
    };
    while (at + 2 <= raw_.size()) {
        long code = long(unit(at));
        size_t size = 2;
        // A high surrogate needs the low one after it: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. If the second unit has not come yet, the loop stops and leaves the
        // first in raw_.
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (at + 4 > raw_.size()) break;
            long low = long(unit(at + 2));
            if (low < 0xDC00 || low > 0xDFFF) break;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            size = 4;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            break;
        }
        append_utf8(buffer_, code);
        at += size;
    }
    raw_.erase(0, at);
    // A character merely cut off leaves at most three bytes: an odd byte, or a high surrogate and
    // perhaps half a unit. Four or more mean a high surrogate followed by something else, and a
    // low surrogate in front has lost its partner; more input could mend neither.
    if (raw_.size() >= 4 || (raw_.size() >= 2 && unit(0) >= 0xDC00 && unit(0) <= 0xDFFF)) {
        ended_ = true;
        return fail("not UTF-16 text", line_);
    }
    return true;
}

// The separator, from the header row: a comma, unless the header holds none but a ";".
// Reads on until the header's line end is in the buffer (or a megabyte of it).
bool CsvReader::decide_separator() {
    // at_ is still 0 here, so fill drops nothing and the whole header gathers in buffer_. A file
    // without a line end stops this at its end or at the size limit.
    while (buffer_.find_first_of("\r\n") == std::string::npos && buffer_.size() < (1u << 20))
        if (!fill()) break;
    if (!error_.empty()) return false;
    // The UTF-8 BOM is skipped, or it would stand before the first cell and keep an opening quote
    // there from being seen as one.
    if (encoding_ == Encoding::kUtf8 && buffer_.compare(0, 3, "\xEF\xBB\xBF") == 0) at_ = 3;
    std::string_view header(buffer_);
    // With no line end found the count is huge and substr cuts it to what is there, so the whole
    // buffer is taken as the header.
    header = header.substr(at_, header.find_first_of("\r\n", at_) - at_);
    // The separator that splits the header into the most names the import knows; with none
    // known, a comma, unless the header holds none but a ";" or a TAB.
    int best = 0;
    separator_ = header.find(',') == std::string_view::npos
                     ? header.find(';') != std::string_view::npos    ? ';'
                       : header.find('\t') != std::string_view::npos ? '\t'
                                                                     : ','
                     : ',';
    // Counts the known names each separator would give. "Date;Course, club;Strokes" has none when
    // split at the comma and two (date, strokes) at ";", so ";" wins although a comma is present.
    for (char separator : {',', ';', '\t'}) {
        int known = 0;
        for (size_t from = 0; from <= header.size();) {
            size_t end = header.find(separator, from);
            if (end == std::string_view::npos) end = header.size();
            known += known_header(header.substr(from, end - from));
            from = end + 1;
        }
        // Strictly more is needed to win, so on a tie the earlier of comma, ";" and TAB stays.
        if (known > best) best = known, separator_ = separator;
    }
    return true;
}

// Checks one byte of UTF-8; false (with the error) when the text is no UTF-8.
bool CsvReader::utf8_byte(unsigned char c) {
    // The state lives in members because a character may be split between two pieces. utf8_due_
    // counts the continuation bytes still to come, and the finished code is judged at the last of
    // them.
    if (utf8_due_ > 0) {
        if ((c >> 6) != 2) return fail("not UTF-8 text", line_);
        utf8_code_ = utf8_code_ << 6 | (c & 0x3F);
        if (--utf8_due_ == 0 && (utf8_code_ < utf8_least_ || utf8_code_ > 0x10FFFF ||
                                 (utf8_code_ >= 0xD800 && utf8_code_ <= 0xDFFF)))
            return fail("not UTF-8 text", line_);
        return true;
    }
    if (c < 0x80) return true;
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) return fail("not UTF-8 text", line_);
    static const long kLeast[4] = {0, 0x80, 0x800, 0x10000};
    utf8_due_ = extra;
    utf8_code_ = c & (0x3F >> extra);
    // Remembered from the lead byte, so that the last byte can refuse a character written longer
    // than it needs to be.
    utf8_least_ = kLeast[extra];
    return true;
}

// Returns false so that a caller can stop and report in one statement. While error_ is set, next()
// gives no more rows.
bool CsvReader::fail(const char* why, int line) {
    error_ = why;
    error_line_ = line;
    return false;
}

void CsvReader::new_cell(Row& row) {
    // An empty keep_ keeps every column. Otherwise a column not wanted gets no cell to write into,
    // but is still counted, so the others keep their index from the header.
    bool kept = keep_.empty() || (row.count < keep_.size() && keep_[row.count]);
    row.cell = nullptr;
    if (kept) {
        // The caller's strings are used again from row to row. The pointer is taken after the
        // resize, which may move the cells.
        if (row.cells.size() <= row.count) row.cells.resize(row.count + 1);
        row.cell = &row.cells[row.count];
        row.cell->clear();
        // Each cell costs something even when empty, so a row of nothing but separators also
        // reaches the limit in plain_byte.
        row.bytes += kCellCost;
    } else if (row.count < row.cells.size()) {
        // A column not kept must not show the text that an earlier row left in its place.
        row.cells[row.count].clear();
    }
    ++row.count;
    // Nothing of this cell has been read yet; a quote opens a quoted cell only in this state.
    row.fresh = true;
}

void CsvReader::add(Row& row, char c) {
    // A space counts too: in a cell that begins with a space, a later quote is plain text.
    row.fresh = false;
    // Noted before the test for a kept cell, so text in a column that is dropped still marks the
    // row as not blank.
    if (c != ' ' && c != '\t') row_text_ = true;
    if (row.cell == nullptr) return;
    // A long cell keeps its start, and a character cut there is finished.
    if (row.cell->size() < kMaxCell ||
        ((static_cast<unsigned char>(c) >> 6) == 2 && row.cell->size() < kMaxCell + 3)) {
        *row.cell += c;
        ++row.bytes;
    } else if (cut_ < 0) {
        // Remembers the first cell of the row that lost text. row.count is already one past the
        // current cell, hence the - 1.
        cut_ = int(row.count - 1);
    }
}

bool CsvReader::peek(char c) {
    // The next byte may be in a piece not read yet, so a doubled quote or a CR LF split between
    // two pieces is still seen as a pair. The byte is not consumed.
    if (at_ == buffer_.size()) fill();
    return at_ < buffer_.size() && buffer_[at_] == c;
}

bool CsvReader::quoted_byte(Row& row, char c) {
    // Inside quotes separators and line ends are text. A line feed still moves line_ on, so the
    // rows after a cell of several lines get their right numbers.
    if (c != '"') {
        if (c == '\n') ++line_;
        add(row, c);
    } else if (peek('"')) {
        // Two quotes stand for one, and the second is skipped here: "a ""b""" in the file reads as
        // a "b".
        add(row, '"');
        ++at_;
    } else {
        // A quote with no other behind it closes the quoted part; the bytes up to the next
        // separator are then read by plain_byte and added to the same cell.
        row.quoted = false;
    }
    return true;
}

bool CsvReader::plain_byte(Row& row, char c) {
    // As spreadsheets read it: a quote inside an unquoted cell, or after a quoted cell's
    // closing quote, is text.
    if (c == '"' && row.fresh) {
        // No longer fresh, so after the closing quote another quote in this cell is text and does
        // not open it again.
        row.quoted = true, row.fresh = false;
    } else if (c == separator_) {
        // Testing at separators is enough, since add bounds the length of a single cell. With
        // keep_ set the kept columns bound the row, however many cells it has.
        if (keep_.empty() && row.bytes > kMaxRowBytes)
            return fail(
                "a row longer than 256 KiB: more cells than any file of games, courses or "
                "players has",
                row.line);
        new_cell(row);
    } else if (c == '\r' || c == '\n') {
        // CR LF is one line end; a lone CR or a lone LF is one as well. Returning false ends the
        // row, and end_row tells this from an error by error_.
        if (c == '\r' && peek('\n')) ++at_;
        ++line_;
        return false;
    } else {
        add(row, c);
    }
    return true;
}

bool CsvReader::end_row(Row& row, int* line) {
    if (!error_.empty()) return false;
    // Told with the line the row began on, since a missing closing quote swallows the lines after
    // it and the current line may be far from the cause.
    if (row.quoted) return fail("a quoted field is not closed", row.line);
    // The file ended with continuation bytes still due, which utf8_byte alone cannot notice
    // because it sees one byte at a time.
    if (utf8_due_ > 0 && ended_ && at_ == buffer_.size()) return fail("not UTF-8 text", line_);
    // No byte was read, so this is the end of the file and no row; error_ stays empty. A blank
    // line does have its line end and comes out as a row of one empty cell.
    if (row.count == 0) return false;
    // Drops cells left from a longer row before, and adds empty ones for trailing columns that
    // were not kept. With keep_ set a row never has more cells than keep_.
    row.cells.resize(keep_.empty() || row.count < keep_.size() ? row.count : keep_.size());
    *line = row.line;
    return true;
}

bool CsvReader::next(std::vector<std::string>& cells, int* line) {
    // False means both the end and an error, so the caller has to look at error() after the last
    // row.
    if (!error_.empty()) return false;
    if (!started_) {
        started_ = true;
        // Must come before the first byte is parsed: it picks the separator and moves at_ past a
        // BOM.
        if (!decide_separator()) return false;
    }
    cut_ = -1;
    row_text_ = false;
    Row row{cells};
    row.line = line_;
    for (;;) {
        // Leaving the loop here also ends a last row that has no line end; end_row decides whether
        // there was a row at all.
        if (at_ == buffer_.size() && !fill()) break;
        char c = buffer_[at_++];
        // Checked before the byte is parsed, so no row is returned whose bytes failed the check.
        if (encoding_ == Encoding::kUtf8 && !utf8_byte(static_cast<unsigned char>(c))) return false;
        // The row starts with its first byte and not before, so the line end that closes the file
        // does not bring an empty row after it.
        if (row.count == 0) {
            row.line = line_;
            new_cell(row);
        }
        if (!(row.quoted ? quoted_byte(row, c) : plain_byte(row, c))) break;
    }
    return end_row(row, line);
}

namespace {

struct TextSource {
    std::string_view text;
    size_t at = 0;
};

// Hands out the text piece by piece and returns 0 once it is used up, which fill takes as the end
// of the file.
long read_text(void* context, char* buffer, size_t size) {
    TextSource& t = *static_cast<TextSource*>(context);
    size_t n = t.text.size() - t.at < size ? t.text.size() - t.at : size;
    memcpy(buffer, t.text.data() + t.at, n);
    t.at += n;
    return long(n);
}

}  // namespace

// Takes the whole text or nothing: after an error the rows already read are dropped too. *error
// and *line are set only then.
bool read_csv(std::string_view text, CsvRows& out, std::string* error, int* line) {
    out = CsvRows{};
    TextSource source{text};
    CsvReader reader(read_text, &source, Encoding::kUtf8);
    std::vector<std::string> cells;
    int at = 0;
    while (reader.next(cells, &at)) {
        // Copied, because the reader writes the next row into the same cells.
        out.rows.push_back(cells);
        out.lines.push_back(at);
    }
    out.separator = reader.separator();
    if (!reader.error().empty()) {
        *error = reader.error(), *line = reader.error_line();
        out = CsvRows{};
        return false;
    }
    return true;
}

// Letters lose their case and anything but ASCII letters and digits is dropped, so "Men's Rating"
// becomes "mensrating" and "Hole 7 - Strokes" becomes "hole7strokes". A header with no such
// character gives an empty key, which fits no name.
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

// These names are what parse_map compares with, so they have to be in header_key's form. kNames
// must keep the order of the fields from kPlayer on.
std::string field_name(Field f) {
    static const char* const kNames[] = {"player", "date", "isodate", "course", "strokes",
                                         "holes",  "par",  "rating",  "weather"};
    if (f >= kPlayer && f < kHoleStrokes) return kNames[f];
    // Each range ends where the next group of fields begins in Field; a field added in between
    // would be named as one more hole.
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
        case kHoleNumber: return "holenumber";
        case kLine: return "line";
        case kIgnored: return "none";
        default: return "";
    }
}

bool parse_map(std::string_view text, ColumnMap& out, std::string* why) {
    out = ColumnMap{};
    // The last "=" divides the two, so a column's own name may contain one.
    size_t eq = text.rfind('=');
    // The general message is set first; the plain returns of false below leave it as the reason.
    std::string given(text);
    *why = "--map wants COLUMN=FIELD, not '" + shown_bytes(given) + "'";
    if (eq == std::string_view::npos) return false;
    std::string_view column = text.substr(0, eq);
    if (!column.empty() && column.find_first_not_of("0123456789") == std::string_view::npos) {
        // Digits alone are a column's place, counted from 1. More than four digits become 0 and
        // are refused, as is 0 itself, so atoi gets no number too large for it.
        out.position = column.size() <= 4 ? atoi(std::string(column).c_str()) : 0;
        if (out.position < 1) return false;
    } else {
        size_t hash = column.rfind('#');
        // A "#" with one to four digits at the end picks one of several columns of a name:
        // "Putts#2" is the second "putts". Any other "#" belongs to the name and is dropped by
        // header_key.
        if (hash != std::string_view::npos && hash + 1 < column.size() &&
            column.size() - hash <= 5 &&
            column.find_first_not_of("0123456789", hash + 1) == std::string_view::npos) {
            out.occurrence = atoi(std::string(column.substr(hash + 1)).c_str());
            column = column.substr(0, hash);
        }
        out.column = header_key(column);
        if (out.column.empty()) return false;
    }
    std::string wanted = header_key(text.substr(eq + 1));
    // field_name gives an empty text for a value without a name, so an empty wish must not get as
    // far as the loop.
    if (wanted.empty()) return false;
    for (int f = 0; f < kFieldCount; ++f) {
        if (field_name(Field(f)) == wanted) {
            out.field = Field(f);
            return true;
        }
    }
    return refuse(why, "--map: '" + shown_bytes(std::string(text.substr(eq + 1))) +
                           "' is no field (player, date, isodate, course, strokes, holes, par, "
                           "rating, weather, hole1..hole18, slot, record, prorating, mensrating, "
                           "womensrating, yards1..yards18, par1..par18, hc1..hc18, gamesinuse, "
                           "holenumber, line, none)");
}

namespace {

bool any_game_field(const std::vector<std::string>& header, const std::vector<ColumnMap>& maps,
                    bool (*wanted)(Field)) {
    return any_field(FileKind::kGames, header, maps, wanted);
}
bool a_date(Field f) {
    return f == kDate || f == kIsoDate;
}
bool some_strokes(Field f) {
    // The range takes in the strokes of all 18 holes, so a file with hole strokes and no total
    // still counts as games.
    return f == kStrokes || (f >= kHoleStrokes && f < kSlot);
}
bool course_only(Field f) {
    // The range covers the yards, par and rank of each hole. The course's whole par is left out,
    // since files of games have it too.
    return f == kRecord || f == kProRating || f == kMensRating || f == kWomensRating ||
           (f >= kHoleYards && f < kGamesInUse);
}
bool roster_only(Field f) {
    return f == kSlot || f == kGamesInUse;
}

}  // namespace

FileKind file_kind(const std::vector<std::string>& header, const std::vector<ColumnMap>& maps) {
    // A date and strokes make games, whatever else is there (per-hole pars, putts).
    if (any_game_field(header, maps, a_date) && any_game_field(header, maps, some_strokes))
        return FileKind::kGames;
    // Asked before the roster, because a course directory may have a slot column as well:
    // "Slot,Course,Mens Rating" would pass roster_only by its slot.
    if (any_field(FileKind::kCourses, header, maps, course_only)) return FileKind::kCourses;
    if (any_field(FileKind::kRoster, header, maps, roster_only)) return FileKind::kRoster;
    return FileKind::kUnknown;
}

// Meant for a header that file_kind left unknown. There a date and strokes are not both present,
// so finding the one tells that the other is missing.
std::string shape_refusal(const std::vector<std::string>& header,
                          const std::vector<ColumnMap>& maps) {
    bool date = any_game_field(header, maps, a_date);
    if (date || any_game_field(header, maps, some_strokes))
        return std::string("the header looks like games, but no column gives the ") +
               (date ? "strokes or a hole's strokes (--map COLUMN=strokes names it)"
                     : "date (--map COLUMN=date names it)");
    // Asked before the course, so a header whose one known column is "Name", a player in one table
    // and a course in another, is told as a roster.
    if (any_field(FileKind::kRoster, header, maps, [](Field f) { return f == kPlayer; }))
        return "the header looks like a roster, but no column gives the slot (--map "
               "COLUMN=slot names it)";
    if (any_game_field(header, maps, [](Field f) { return f == kCourse; }))
        return "the header looks like a course directory, but no column gives a rating, yards, "
               "a hole's par or rank (--map COLUMN=mensrating names one)";
    return "the header names no games, courses or players (--map COLUMN=FIELD names a column)";
}

bool match_header(FileKind kind, const std::vector<std::string>& header,
                  const std::vector<ColumnMap>& maps, Columns& out, std::string* error) {
    // out.of holds for each field the index of its column, or -1 when no column gives it.
    for (int& c : out.of) c = -1;
    auto give = [&](size_t i, Field f) {
        // A second column for a field is refused rather than chosen between; the message names
        // both columns and the map that would settle it.
        if (out.of[f] >= 0) {
            *error = "columns \"" + shown_bytes(header[size_t(out.of[f])]) + "\" and \"" +
                     shown_bytes(header[i]) + "\" both give the " + field_name(f) +
                     " (settle it with --map COLUMN=" + field_name(f) + " or --map " +
                     std::to_string(i + 1) + "=none)";
            return false;
        }
        out.of[f] = int(i);
        return true;
    };
    // The maps first, then the table's plain names, then the names that yield to them.
    for (size_t i = 0; i < header.size(); ++i) {
        const ColumnMap* m = map_of(header, i, maps);
        if (m != nullptr && m->field != kIgnored && !give(i, m->field)) return false;
    }
    bool given_by_map[kFieldCount];
    // Noted before the table is used, so a mapped field is closed to the table's names: with "Net"
    // mapped to strokes, a column "Strokes" is left unread without an error.
    for (int f = 0; f < kFieldCount; ++f) given_by_map[f] = out.of[f] >= 0;
    for (bool yielding : {false, true}) {
        for (size_t i = 0; i < header.size(); ++i) {
            // A mapped column has had its turn, also one mapped to "none".
            if (map_of(header, i, maps) != nullptr) continue;
            bool yields = false;
            Field f = table_field(kind, header_key(header[i]), &yields);
            if (f == kNoField || yields != yielding || given_by_map[f]) continue;
            // In the second round a field held by a plain name stays with it: "Date,Total,Strokes"
            // takes strokes from index 2 and passes over "Total". In "Date,Score,Total" both names
            // yield, so neither gives way and give refuses the second.
            if (yielding && out.of[f] >= 0 && !yielding_column(kind, header, out.of[f])) continue;
            if (!give(i, f)) return false;
        }
    }
    return true;
}

namespace {

// The letters of code page 437 that a letter and a combining mark make (macOS writes
// "é" as "e" and U+0301): composed, as Unicode's NFC composes them, before the look-up.
// Any other pair has no code page 437 byte either way.
struct Composition {
    // An ASCII letter; composed_code_point does not look for a mark after any other character.
    char base;
    unsigned short mark;
    unsigned short letter;
};
const Composition kCompositions[] = {
    {'A', 0x300, 0xC0}, {'A', 0x301, 0xC1}, {'A', 0x302, 0xC2}, {'A', 0x303, 0xC3},
    {'A', 0x308, 0xC4}, {'A', 0x30A, 0xC5}, {'C', 0x327, 0xC7}, {'E', 0x300, 0xC8},
    {'E', 0x301, 0xC9}, {'E', 0x302, 0xCA}, {'E', 0x308, 0xCB}, {'I', 0x300, 0xCC},
    {'I', 0x301, 0xCD}, {'I', 0x302, 0xCE}, {'I', 0x308, 0xCF}, {'N', 0x303, 0xD1},
    {'O', 0x300, 0xD2}, {'O', 0x301, 0xD3}, {'O', 0x302, 0xD4}, {'O', 0x303, 0xD5},
    {'O', 0x308, 0xD6}, {'U', 0x300, 0xD9}, {'U', 0x301, 0xDA}, {'U', 0x302, 0xDB},
    {'U', 0x308, 0xDC}, {'Y', 0x301, 0xDD}, {'a', 0x300, 0xE0}, {'a', 0x301, 0xE1},
    {'a', 0x302, 0xE2}, {'a', 0x303, 0xE3}, {'a', 0x308, 0xE4}, {'a', 0x30A, 0xE5},
    {'c', 0x327, 0xE7}, {'e', 0x300, 0xE8}, {'e', 0x301, 0xE9}, {'e', 0x302, 0xEA},
    {'e', 0x308, 0xEB}, {'i', 0x300, 0xEC}, {'i', 0x301, 0xED}, {'i', 0x302, 0xEE},
    {'i', 0x308, 0xEF}, {'n', 0x303, 0xF1}, {'o', 0x300, 0xF2}, {'o', 0x301, 0xF3},
    {'o', 0x302, 0xF4}, {'o', 0x303, 0xF5}, {'o', 0x308, 0xF6}, {'u', 0x300, 0xF9},
    {'u', 0x301, 0xFA}, {'u', 0x302, 0xFB}, {'u', 0x308, 0xFC}, {'y', 0x301, 0xFD},
    {'y', 0x308, 0xFF},
};

// The character at text[*at] composed with a combining mark after it, where one is.
long composed_code_point(std::string_view text, size_t* at) {
    long code = next_code_point(text, at);
    if (code < 0 || code >= 0x80 || *at >= text.size()) return code;
    // A copy of the position, so the mark is consumed only when the pair is in the table.
    // Otherwise, and also when the bytes after the letter are not UTF-8, the next call meets them
    // again.
    size_t after = *at;
    long mark = next_code_point(text, &after);
    for (const Composition& c : kCompositions)
        if (c.base == code && c.mark == mark) return *at = after, c.letter;
    return code;
}

}  // namespace

bool to_cp437(std::string_view utf8, std::string& out, std::string* error) {
    // On failure out keeps the characters converted so far, so it is of use only when the result
    // is true.
    out.clear();
    for (size_t at = 0; at < utf8.size();) {
        long code = composed_code_point(utf8, &at);
        if (code < 0) {
            *error = "not UTF-8 text";
            return false;
        }
        int byte = -1;
        if (code >= 0x20 && code < 0x7F) byte = int(code);
        // The search starts at 1, so no character turns into a zero byte. "e" with U+0301 arrives
        // here as U+00E9 and finds byte 0x82.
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
