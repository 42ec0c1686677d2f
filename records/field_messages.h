// The words of the field rules' refusals, for the import's messages: what a value of a file
// was and what the field takes. Only the import links them; the screens refuse without words.
#pragma once
#include <string>
#include <string_view>

#include "records/field_rules.h"

// Puts the words of a refusal in *why and returns false, so a check ends
// `return refuse(why, "...");`.
bool refuse(std::string* why, std::string words);
// The values the field keeps in words: "1 to 999", "50.1 to 9999".
std::string field_range(const NumberField& f);
// field_reads, with "NAME TEXT: WHERE takes RANGE" in *why when the field would not keep the
// text (the text as the caller shows it in shown).
bool field_value(const NumberField& f, std::string_view text, std::string_view shown, float* out,
                 std::string* why);
// The refusals in words ("holds a /, which no file name can"), "" when the text may be
// stored; the width is the field's, for "is longer than WIDTH characters".
std::string refusal_words(Refusal refusal, size_t width);
// The checks of records/field_rules.h with their words: "" when the text may be stored.
std::string text_refusal_words(std::string_view stored, size_t width);
std::string player_name_refusal_words(std::string_view name);
std::string course_name_refusal_words(std::string_view name);
