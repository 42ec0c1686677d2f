// The field rules' refusals in words, for the import.
#include "records/field_messages.h"

#include <cstdio>
#include <string>

// Turns failed field checks into phrases for the import's messages. A number goes through
// field_value, which reads it and, if the field would not keep it, joins the field's name, the
// text and the range for refuse to store. A text or name is checked by the field rules, and
// refusal_words maps the resulting Refusal to a phrase, empty when there is nothing to refuse.
std::string field_range(const NumberField& f) {
    char text[64];
    // The least value kept above a bound: the next one the field can hold.
    float least = f.above_least ? f.least + (f.point ? 0.1f : 1.0f) : f.least;
    // %g prints no trailing zeros: a bound of 50 gives "50.1 to 9999" for the sheet's rating and
    // "51 to 99" for its par.
    snprintf(text, sizeof text, "%g to %g", least, f.most);
    return text;
}

bool field_value(const NumberField& f, std::string_view text, std::string_view shown, float* out,
                 std::string* why) {
    // On success *why is left as it was; on failure *out is.
    if (field_reads(f, text, out)) return true;
    // Strokes of 1000 on the sheet give "strokes 1000: the sheet takes whole numbers 1 to 999".
    return refuse(why, std::string(f.name) + " " + std::string(shown) + ": " + f.where + " takes " +
                           (f.point ? "" : "whole numbers ") + field_range(f));
}

bool refuse(std::string* why, std::string words) {
    *why = std::move(words);
    return false;
}

std::string refusal_words(Refusal refusal, size_t width) {
    switch (refusal) {
        case Refusal::kNone: return "";
        case Refusal::kEmpty: return "is empty";
        case Refusal::kControl: return "holds a control character, which no field takes";
        case Refusal::kTooLong: return "is longer than " + std::to_string(width) + " characters";
        case Refusal::kBlankSlot:
            return "begins with a blank, which the menu takes for an empty slot";
        case Refusal::kBlankCourse: return "begins with a blank, which the picker refuses";
        case Refusal::kSlash: return "holds a /, which no file name can";
        case Refusal::kNamesAFile:
            return "would name the file of the names or of the course directory";
        case Refusal::kHidden:
            return "would make its score file a hidden file (a name beginning with .)";
        case Refusal::kOption:
            return "would make its score file's name read as an option (a name beginning with -)";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new Refusal has no words.
    return "";
}

std::string text_refusal_words(std::string_view stored, size_t width) {
    return refusal_words(text_refusal(stored, width), width);
}

std::string player_name_refusal_words(std::string_view name) {
    return refusal_words(player_name_refusal(name), kPlayerNameWidth);
}

std::string course_name_refusal_words(std::string_view name) {
    return refusal_words(course_name_refusal(name), kCourseNameWidth);
}
