// The pure half of the import: CSV text into rows (RFC 4180, UTF-8, a BOM allowed, ";" as
// the separator when the header row holds no comma), header names matched to the fields a
// game, a course or a roster row gives, and UTF-8 texts turned into code page 437 bytes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "text/shown_text.h"

// The rows of a CSV file, each with the line of the file it starts on (1 for the header).
struct CsvRows {
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    char separator = ',';  // "," or ";"
};
// The character set of a file: UTF-8, or one a Windows or an older program writes.
enum class Encoding { kUtf8, kCp1252, kLatin1 };
// Reads "utf-8", "cp1252" (or "windows-1252"), "latin1" (or "iso-8859-1"), any case.
bool parse_encoding(std::string_view name, Encoding* out);

// A cell keeps at most this many bytes (no field takes a tenth of them); the rest of a longer
// one is not kept, so one huge cell costs no memory, and the cell is told as cut.
inline constexpr size_t kMaxCell = 256;
// A row of every cell kept (a header) holds at most this many bytes, each cell counted with
// what keeping it costs; once the columns to keep are told, a row holds only theirs, however
// many cells it has.
inline constexpr size_t kMaxRowBytes = 256 * 1024;
inline constexpr size_t kCellCost = 32;

// Reads CSV rows one at a time from bytes read in pieces (RFC 4180, in its lenient form: a
// quote inside an unquoted cell is text; a BOM allowed, UTF-16 with its BOM read whatever the
// encoding; the separator ",", ";" or a TAB, the one that splits the header into the most
// names the import knows), the text turned into UTF-8 from its encoding, so however large
// the file only one piece and one row are held.
class CsvReader {
  public:
    // Fills buffer with up to size bytes: the count, 0 at the end, -1 on a read error.
    using Source = long (*)(void* context, char* buffer, size_t size);
    CsvReader(Source source, void* context, Encoding encoding);
    // The next row and the line it starts on; false at the end or on an error (error()).
    bool next(std::vector<std::string>& cells, int* line);
    // From the next row on, only the cells of the columns marked true are kept (the others
    // are empty): a row is then as wide as it likes.
    void keep_columns(std::vector<bool> keep) { keep_ = std::move(keep); }
    // The last row's first kept cell that was longer than kMaxCell, -1 for none.
    int cut_cell() const { return cut_; }
    // The last row held text other than blanks in a cell, kept or not.
    bool row_has_text() const { return row_text_; }
    // Why the text is no CSV ("" when it is): a quote left open, bytes that are no UTF-8, a
    // read error; and its line.
    const std::string& error() const { return error_; }
    int error_line() const { return error_line_; }
    char separator() const { return separator_; }

  private:
    bool fill();
    void append_piece(const char* piece, size_t n);
    bool take_utf16(const char* piece, size_t n);
    bool append_utf16(const char* piece, size_t n);
    bool decide_separator();
    bool utf8_byte(unsigned char c);
    // Sets the error and its line; false, for the caller to return.
    bool fail(const char* why, int line);
    // The row being read.
    struct Row {
        std::vector<std::string>& cells;
        size_t count = 0;             // cells begun
        size_t bytes = 0;             // what the kept cells cost, for kMaxRowBytes
        std::string* cell = nullptr;  // the cell being read; null for one not kept
        bool fresh = true;    // nothing of the cell read yet: a quote here opens a quoted cell
        bool quoted = false;  // inside a quoted cell
        int line = 0;         // the line the row starts on
    };
    void new_cell(Row& row);
    void add(Row& row, char c);
    // The byte after the one just read, reading the next piece for it; false at the end.
    bool peek(char c);
    // One byte of the row read; false when it ends the row, or on an error.
    bool quoted_byte(Row& row, char c);
    bool plain_byte(Row& row, char c);
    bool end_row(Row& row, int* line);
    Source source_;
    void* context_;
    Encoding encoding_;
    std::string buffer_;  // text read and not yet parsed (UTF-8)
    size_t at_ = 0;       // next byte of buffer_
    bool ended_ = false;  // the source has no more bytes
    bool started_ = false;
    char separator_ = ',';
    int line_ = 1;  // the line of the next byte
    std::string error_;
    int error_line_ = 0;
    // UTF-8 being checked: continuation bytes still due, the character so far, its least.
    int utf8_due_ = 0;
    long utf8_code_ = 0, utf8_least_ = 0;
    int utf16_ = 0;            // a UTF-16 file told by its BOM: 1 little-endian, 2 big-endian
    bool first_piece_ = true;  // no byte read yet: a UTF-16 BOM may come
    std::string raw_;          // UTF-16 bytes of a character not yet whole
    std::vector<bool> keep_;   // the columns kept; empty: every one
    int cut_ = -1;
    bool row_text_ = false;
};

// Splits text into rows. False with the reason and the line in *error / *line for text that
// is no CSV: a quote left open, or bytes that are no UTF-8.
bool read_csv(std::string_view text, CsvRows& out, std::string* error, int* line);

// A header name as it is matched: letters lower-cased, digits kept, everything else (blanks,
// punctuation, non-ASCII) dropped: "Men's rating" is "mensrating", "Hole 1" "hole1".
std::string header_key(std::string_view header);

// What a file holds, told by its header.
enum class FileKind { kGames, kCourses, kRoster, kUnknown };

// The fields a column can give. The holes' fields run from the first by hole number.
enum Field : int {
    kNoField = -1,
    kPlayer,
    kDate,
    kIsoDate,
    kCourse,
    kStrokes,
    kHolesPlayed,
    kPar,
    kRating,
    kWeather,
    kHoleStrokes,               // hole 1; hole h is kHoleStrokes + h - 1
    kSlot = kHoleStrokes + 18,  // a course's directory slot or a player's roster slot
    kRecord,                    // a course's record number
    kProRating,
    kMensRating,
    kWomensRating,
    kHoleYards,                  // yards of hole 1 ..
    kHolePar = kHoleYards + 18,  // par of hole 1 ..
    kHoleRank = kHolePar + 18,   // handicap rank of hole 1 ..
    kGamesInUse = kHoleRank + 18,
    kHoleNumber,  // the hole of a row in a file of one row per hole
    kLine,        // the export's line number: the book's own order
    kIgnored,     // a column --map tells to leave unread
    kFieldCount
};

// A --map: a column, by its header key (every column of that header, or only the
// occurrence-th of them) or by its position, and the field it gives.
struct ColumnMap {
    std::string column;  // header_key of the column's header; "" when given by position
    int occurrence = 0;  // "Strokes#2": the second column of that header; 0 for every one
    int position = 0;    // "5": the fifth column, counted from 1; 0 when given by header
    Field field = kNoField;
};
// Reads "COLUMN=FIELD" (FIELD one of field_name's names, or "none"; COLUMN a header, a
// header with "#N", or a column number); false with the message in *why when it is not.
bool parse_map(std::string_view text, ColumnMap& out, std::string* why);
// The name of a field as --map takes it: "player", "date", "hole7", "mensrating", "none".
std::string field_name(Field f);

// Every header name the import knows for a kind of file, as header keys; a hole's names with
// "#" for its number ("hole#strokes"). The manual lists the same names.
std::vector<std::string> known_header_keys(FileKind kind);

// The kind of file a header row names: games when it gives a date and strokes (or a hole's
// strokes), whatever else it holds; else a course directory or a roster.
FileKind file_kind(const std::vector<std::string>& header, const std::vector<ColumnMap>& maps);
// Why a header of kind kUnknown is no file to import: the shape it resembles and the column
// that would settle it.
std::string shape_refusal(const std::vector<std::string>& header,
                          const std::vector<ColumnMap>& maps);

// Which column gives each field (-1 for none).
struct Columns {
    int of[kFieldCount];
};
// Matches the header row of a file of the kind to fields: --map first, then the table of
// usual names for the fields no map gives, the plain names before those that yield to them
// (a Score column beside Strokes is the to-par figure, not the strokes; a Start Time
// beside a Date is not read). False when two columns give one field, with the message
// naming both.
bool match_header(FileKind kind, const std::vector<std::string>& header,
                  const std::vector<ColumnMap>& maps, Columns& out, std::string* error);

// UTF-8 text as the code page 437 bytes the screen shows for it ("é" becomes 0x82). False
// with the reason when a character has no such byte.
bool to_cp437(std::string_view utf8, std::string& out, std::string* error);
