// The fields' rules: the table of number fields and the checks of names and texts.
#include "records/field_rules.h"

#include <strings.h>

#include <charconv>
#include <cmath>
#include <cstdio>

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

std::string field_range(const NumberField& f) {
    char text[64];
    // The least value kept above a bound: the next one the field can hold.
    float least = f.above_least ? f.least + (f.point ? 0.1f : 1.0f) : f.least;
    snprintf(text, sizeof text, "%g to %g", least, f.most);
    return text;
}

bool field_value(const NumberField& f, std::string_view text, std::string_view shown, float* out,
                 std::string* why) {
    bool typed = !text.empty() && text.size() <= size_t(f.width);
    int points = 0;
    for (char c : text) {
        if (c == '.' && f.point)
            ++points;
        else if (c < '0' || c > '9')
            typed = false;
    }
    float value = 0;
    if (typed && points <= 1) {
        auto r = std::from_chars(text.data(), text.data() + text.size(), value);
        typed = r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(value);
    } else {
        typed = false;
    }
    if (!typed || !field_keeps(f, value)) {
        *why = std::string(f.name) + " " + std::string(shown) + ": " + f.where + " takes " +
               (f.point ? "" : "whole numbers ") + field_range(f);
        return false;
    }
    *out = value;
    return true;
}

std::string text_refusal(std::string_view stored, size_t width) {
    for (char c : stored) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b < 32 || b == 127) return "holds a control character, which no field takes";
    }
    if (stored.size() > width) return "is longer than " + std::to_string(width) + " characters";
    return "";
}

std::string player_name_refusal(std::string_view name) {
    if (name.empty()) return "is empty";
    std::string text = text_refusal(name, 8);
    if (!text.empty()) return text;
    if (name[0] == ' ') return "begins with a blank, which the menu takes for an empty slot";
    if (name.find('/') != std::string_view::npos) return "holds a /, which no file name can";
    std::string file = std::string(name) + ".seq";
    if (strcasecmp(file.c_str(), "pl_names.seq") == 0 ||
        strcasecmp(file.c_str(), "co_names.seq") == 0)
        return "would name the file of the names or of the course directory";
    if (name[0] == '.') return "would make its score file a hidden file (a name beginning with .)";
    if (name[0] == '-')
        return "would make its score file's name read as an option (a name beginning with -)";
    return "";
}

std::string course_name_refusal(std::string_view name) {
    if (name.empty()) return "is empty";
    std::string text = text_refusal(name, 14);
    if (!text.empty()) return text;
    if (name[0] == ' ') return "begins with a blank, which the picker refuses";
    return "";
}
