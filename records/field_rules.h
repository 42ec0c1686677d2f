// What the fields of the score sheet, the hole-by-hole entry and the course card take: one
// table of number fields (width, digits or digits and a point, the values kept) and the
// checks of names and texts, used by the screens where they keep a typed value and by the
// import, so a file can put into a book nothing the screens would refuse. The checks build
// no text: the import's messages are in records/field_messages.h.
#pragma once
#include <cstddef>
#include <string_view>

// A number field and the values it keeps.
struct NumberField {
    const char* name;   // as messages name the value: "strokes", "par"
    const char* where;  // what takes it, for messages: "the sheet", "the card"
    int width;          // characters the field holds
    bool point;         // digits and "." may be typed (a rating); else digits only
    float least;        // the smallest value kept, or the bound above which values are kept
    bool above_least;   // least itself is not kept (the sheet keeps a par above 50)
    float most;         // the largest value kept
};

// The score sheet's columns.
extern const NumberField kSheetPar;          // 2 digits, above 50
extern const NumberField kSheetRating;       // 4 digits or points, above 50
extern const NumberField kSheetHolesPlayed;  // 2 digits, 1 to 18
extern const NumberField kSheetStrokes;      // 3 digits, 1 to 999
// A hole of the hole-by-hole entry: one key, 0-9 or a letter for 10 to 35.
extern const NumberField kEntryHoleStrokes;
// The course card: yards, handicap rank and par of a hole, the three ratings.
extern const NumberField kCardYards;
extern const NumberField kCardRank;
extern const NumberField kCardHolePar;
extern const NumberField kCardRating;

// True when the field keeps value, as the screen decides after a typed field is read.
bool field_keeps(const NumberField& f, float value);
// A typed field's number: leading blanks skipped, then digits, one "." and digits, read up to
// the first other character; 0 when there is no digit. The nearest float to the decimal,
// whatever the locale.
float typed_number(std::string_view text);
// Reads text as if typed into the field: only what the field lets be typed (digits, and one
// "." where a point may be typed), no wider than the field, a value it keeps. False when the
// field would not keep it.
bool field_reads(const NumberField& f, std::string_view text, float* out);

// Why a text, a player's name or a course's name may not be stored; kNone when it may.
enum class Refusal {
    kNone,
    kEmpty,        // no character at all
    kControl,      // a byte no field lets be typed
    kTooLong,      // more bytes than the field holds
    kBlankSlot,    // a player's name with a blank first: the menu's empty slot
    kBlankCourse,  // a course's name with a blank first, which the picker refuses
    kSlash,        // a "/", which no file name can hold
    kNamesAFile,   // the score file would be the names' or the course directory's file
    kHidden,       // a "." first: a hidden score file
    kOption,       // a "-" first: a score file's name read as an option
};

// Stored text for a text field of width bytes: a control byte or more bytes than the field
// holds is refused.
Refusal text_refusal(std::string_view stored, size_t width);
// A player name (stored bytes, padding dropped). Beyond text_refusal: what cannot name a
// score file ("/", the names' or the directory's file), and what would make a hidden file
// (".x") or a file name read as an option ("-x").
Refusal player_name_refusal(std::string_view name);
// A course name for the directory; a name beginning with a blank is what the picker refuses.
Refusal course_name_refusal(std::string_view name);
// The widths of the stored names, for the checks and their messages.
inline constexpr size_t kPlayerNameWidth = 8;
inline constexpr size_t kCourseNameWidth = 14;
