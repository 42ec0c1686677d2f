// The forms in which other programs write a game's date, read as a day of the calendar:
// month/day/year as the sheet stores it (or day/month/year when asked), ISO year-month-day
// with or without a time, and day.month.year.
#pragma once
#include <string>
#include <string_view>

#include "records/stored_date.h"

struct DateOptions {
    bool day_first = false;  // slash dates are day/month/year
    int next_year = 2000;    // two-digit years are the latest not after it; no later year
};

// A date read from a file.
struct ReadDate {
    CalendarDay day;
    bool sheet_form = false;  // month/day/year with slashes and nothing more: stored as written
};

// Reads text (blanks around it already dropped). False with the reason in *why, which
// begins with "date " and the text as shown.
bool read_date_form(std::string_view text, std::string_view shown, const DateOptions& options,
                    ReadDate* out, std::string* why);
// The date as the book stores a date that is not stored as written: MM/DD/YYYY.
std::string book_date_text(const CalendarDay& d);
