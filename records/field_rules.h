// What the fields of the score sheet, the hole-by-hole entry and the course card take: one
// table of number fields (width, digits or digits and a point, the values kept) and the
// checks of names and texts, used by the screens where they keep a typed value and by the
// import, so a file can put into a book nothing the screens would refuse.
#pragma once
#include <string>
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
// The values the field keeps in words: "1 to 999", "50.1 to 9999".
std::string field_range(const NumberField& f);
// Reads text as if typed into the field: only what the field lets be typed (digits, and one
// "." where a point may be typed), no wider than the field, a value it keeps. False with
// "NAME TEXT: WHERE takes RANGE" in *why (the text as the caller shows it in shown).
bool field_value(const NumberField& f, std::string_view text, std::string_view shown, float* out,
                 std::string* why);

// Why stored text cannot go into a text field of width bytes: "" when it can. A byte no
// field lets be typed (a control byte) or more bytes than the field holds.
std::string text_refusal(std::string_view stored, size_t width);
// Why a player name (stored bytes, padding dropped) may not be a player's: "" when it may.
// Beyond text_refusal: what cannot name a score file ("/", the names' or the directory's
// file), and what would make a hidden file (".x") or a file name read as an option ("-x").
std::string player_name_refusal(std::string_view name);
// Why a course name may not be in the directory: "" when it may; a name beginning with a
// blank is what the picker refuses.
std::string course_name_refusal(std::string_view name);
