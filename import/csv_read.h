// The pure half of the import: CSV text into rows (RFC 4180, UTF-8, a BOM allowed, ";" as
// the separator when the header row holds no comma), header names matched to the fields a
// game, a course or a roster row gives, and UTF-8 texts turned into code page 437 bytes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/shown_text.h"

// The rows of a CSV file, each with the line of the file it starts on (1 for the header).
struct CsvRows {
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    char separator = ',';  // "," or ";"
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
    kIgnored,  // a column --map tells to leave unread
    kFieldCount
};

// A --map: the header key of a column and the field it gives.
struct ColumnMap {
    std::string column;  // header_key of the column's header
    Field field = kNoField;
};
// Reads "COLUMN=FIELD" (FIELD one of field_name's names, or "none"); false when it is not.
bool parse_map(std::string_view text, ColumnMap& out);
// The name of a field as --map takes it: "player", "date", "hole7", "mensrating", "none".
std::string field_name(Field f);

// The kind of file a header row names.
FileKind file_kind(const std::vector<std::string>& header, const std::vector<ColumnMap>& maps);

// Which column gives each field (-1 for none).
struct Columns {
    int of[kFieldCount];
};
// Matches the header row of a file of the kind to fields, --map first, then the table of
// usual names. False when two columns give one field, with the message naming both.
bool match_header(FileKind kind, const std::vector<std::string>& header,
                  const std::vector<ColumnMap>& maps, Columns& out, std::string* error);

// UTF-8 text as the code page 437 bytes the screen shows for it ("é" becomes 0x82). False
// with the reason when a character has no such byte.
bool to_cp437(std::string_view utf8, std::string& out, std::string* error);
