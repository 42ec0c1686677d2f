// The fields' rules: the table of number fields, the typed number's reader and the checks of
// names and texts. Nothing here builds a string, so the screens link no message text.
#include "records/field_rules.h"

#include "records/score_file.h"

const NumberField kSheetPar{"par", "the sheet", 2, false, 50, true, 99};
const NumberField kSheetRating{"rating", "the sheet", 4, true, 50, true, 9999};
const NumberField kSheetHolesPlayed{"holes played", "the sheet", 2, false, 1, false, 18};
const NumberField kSheetStrokes{"strokes", "the sheet", 3, false, 1, false, 999};
const NumberField kEntryHoleStrokes{"strokes", "the hole entry", 2, false, 0, false, 35};
const NumberField kCardYards{"yards", "the card", 3, false, 0, false, 999};
const NumberField kCardRank{"handicap rank", "the card", 2, false, 0, false, 99};
const NumberField kCardHolePar{"par", "the card", 2, false, 0, false, 99};
const NumberField kCardRating{"rating", "the card", 4, true, 0, false, 9999};

bool field_keeps(const NumberField& f, float value) {
    bool low_ok = f.above_least ? value > f.least : value >= f.least;
    return low_ok && value <= f.most;
}

namespace {

// The digits of a decimal read as one whole number and the power of ten it is over, from the
// start of text up to the first character that is no digit or a second point. Past 15
// digits the rest only scale it: no field is that wide.
struct Decimal {
    double digits = 0;
    int scale = 0;      // digits after the point
    size_t length = 0;  // characters read
    bool any = false;   // a digit was read
};

Decimal read_decimal(std::string_view text) {
    Decimal d;
    bool point = false;
    int kept = 0;
    for (; d.length < text.size(); ++d.length) {
        char c = text[d.length];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        d.any = true;
        if (kept < 15) {
            d.digits = d.digits * 10 + (c - '0');
            d.scale += point;
            if (d.digits > 0) ++kept;
        } else if (!point) {
            d.digits *= 10;
        }
    }
    return d;
}

// The whole number of the digits is exact in a double, and so is a power of ten up to 1e22:
// one division rounds once, and a field's few digits round again to the same float.
float decimal_value(const Decimal& d) {
    double power = 1;
    for (int i = 0; i < d.scale; ++i) power *= 10;
    return static_cast<float>(d.digits / power);
}

}  // namespace

float typed_number(std::string_view text) {
    size_t blanks = 0;
    while (blanks < text.size() && text[blanks] == ' ') ++blanks;
    return decimal_value(read_decimal(text.substr(blanks)));
}

bool field_reads(const NumberField& f, std::string_view text, float* out) {
    if (text.empty() || text.size() > size_t(f.width)) return false;
    if (!f.point && text.find('.') != std::string_view::npos) return false;
    Decimal d = read_decimal(text);
    if (!d.any || d.length != text.size()) return false;
    float value = decimal_value(d);
    if (!field_keeps(f, value)) return false;
    *out = value;
    return true;
}

Refusal text_refusal(std::string_view stored, size_t width) {
    for (char c : stored) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b < 32 || b == 127) return Refusal::kControl;
    }
    return stored.size() > width ? Refusal::kTooLong : Refusal::kNone;
}

Refusal player_name_refusal(std::string_view name) {
    if (name.empty()) return Refusal::kEmpty;
    Refusal text = text_refusal(name, kPlayerNameWidth);
    if (text != Refusal::kNone) return text;
    if (name[0] == ' ') return Refusal::kBlankSlot;
    if (name.find('/') != std::string_view::npos) return Refusal::kSlash;
    // The name and the extension, as the score file is named; the check above keeps it short.
    char file[kPlayerNameWidth + 8] = {};
    size_t n = 0;
    for (char c : name) file[n++] = c;
    for (const char* e = kScoreFileExtension; *e && n + 1 < sizeof file; ++e) file[n++] = *e;
    if (names_a_directory_file(file)) return Refusal::kNamesAFile;
    if (name[0] == '.') return Refusal::kHidden;
    if (name[0] == '-') return Refusal::kOption;
    return Refusal::kNone;
}

Refusal course_name_refusal(std::string_view name) {
    if (name.empty()) return Refusal::kEmpty;
    Refusal text = text_refusal(name, kCourseNameWidth);
    if (text != Refusal::kNone) return text;
    return name[0] == ' ' ? Refusal::kBlankCourse : Refusal::kNone;
}
