// The field rules' number reader, which the sheet, the card and the import share: the value of
// every text a field can hold, against the C library's correctly rounded strtof.
#include "records/field_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Every text of 1 to width characters of digits with at most one ".", in turn.
template <typename Each>
void every_text(int width, Each each) {
    const std::string alphabet = "0123456789.";
    for (int length = 1; length <= width; ++length) {
        std::string text(size_t(length), '0');
        std::vector<size_t> at(size_t(length), 0);
        for (;;) {
            for (int i = 0; i < length; ++i) text[size_t(i)] = alphabet[at[size_t(i)]];
            if (text.find('.') == text.rfind('.')) each(text);
            int i = length - 1;
            while (i >= 0 && ++at[size_t(i)] == alphabet.size()) {
                at[size_t(i)] = 0;
                --i;
            }
            if (i < 0) break;
        }
    }
}

}  // namespace

// A rating field holds up to 4 digits or points: every text it can hold reads as strtof reads
// it, and is kept exactly when its value is in the field's range.
TEST(FieldRules, EveryTypedNumberReadsAsStrtofReadsIt) {
    int read = 0;
    every_text(kCardRating.width, [&](const std::string& text) {
        float value = -1;
        bool digit = text.find_first_of("0123456789") != std::string::npos;
        bool kept = field_reads(kCardRating, text, &value);
        ASSERT_EQ(kept, digit) << text;
        if (!digit) return;
        float expected = strtof(text.c_str(), nullptr);
        ASSERT_EQ(value, expected) << text;
        ASSERT_EQ(typed_number(text), expected) << text;
        ++read;
    });
    EXPECT_GT(read, 10000);
}

TEST(FieldRules, FieldReadsOnlyWhatTheFieldLetsBeTyped) {
    struct Case {
        const NumberField* field;
        const char* text;
        bool kept;
        float value;
    } cases[] = {
        {&kSheetRating, "70.5", true, 70.5f}, {&kSheetRating, "50", false, 0},    // above 50 only
        {&kSheetRating, "50.1", true, 50.1f}, {&kSheetRating, "7.5.", false, 0},  // a second point
        {&kSheetRating, "70.55", false, 0},  // wider than the field
        {&kSheetStrokes, "88.5", false, 0},  // no point in a digits-only field
        {&kSheetStrokes, "1e2", false, 0},    {&kSheetStrokes, " 85", false, 0},
        {&kSheetStrokes, "", false, 0},       {&kSheetStrokes, "085", true, 85},
        {&kSheetStrokes, "0", false, 0},      {&kEntryHoleStrokes, "35", true, 35},
        {&kEntryHoleStrokes, "36", false, 0},
    };
    for (const Case& c : cases) {
        float value = 0;
        EXPECT_EQ(field_reads(*c.field, c.text, &value), c.kept) << c.text;
        if (c.kept) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// The sheet and the card read their edit buffers as typed: blanks before, the first other
// character ends the number.
TEST(FieldRules, TypedNumberReadsAnEditBuffer) {
    struct Case {
        const char* text;
        float value;
    } cases[] = {
        {"72  ", 72}, {"  7.5", 7.5f}, {"7.2.5", 7.2f}, {"    ", 0},  {".5", 0.5f},
        {"70.", 70},  {"", 0},         {"9 9", 9},      {"0072", 72},
    };
    for (const Case& c : cases) EXPECT_EQ(typed_number(c.text), c.value) << c.text;
}

TEST(FieldRules, NamesRefusedForWhatTheyWouldDo) {
    struct Case {
        const char* name;
        Refusal player, course;
    } cases[] = {
        {"JOHN", Refusal::kNone, Refusal::kNone},
        {"", Refusal::kEmpty, Refusal::kEmpty},
        {" JOHN", Refusal::kBlankSlot, Refusal::kBlankCourse},
        {"A_NAME_TOO_LONG", Refusal::kTooLong, Refusal::kTooLong},
        {"TAB\tX", Refusal::kControl, Refusal::kControl},
        {"A/B", Refusal::kSlash, Refusal::kNone},
        {"pl_names", Refusal::kNamesAFile, Refusal::kNone},
        {"co_names", Refusal::kNamesAFile, Refusal::kNone},
        {".x", Refusal::kHidden, Refusal::kNone},
        {"-rf", Refusal::kOption, Refusal::kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(player_name_refusal(c.name), c.player) << c.name;
        EXPECT_EQ(course_name_refusal(c.name), c.course) << c.name;
    }
}
