// Stored dates read as days of the calendar.
#include "records/stored_date.h"

#include <ctime>

namespace {

// Reads min to max digits at text[*at], moving *at past them; -1 when there are not min.
int read_digits(std::string_view text, size_t* at, size_t min, size_t max) {
    size_t start = *at;
    int value = 0;
    while (*at < text.size() && *at - start < max && text[*at] >= '0' && text[*at] <= '9')
        value = value * 10 + (text[(*at)++] - '0');
    // A longer run of digits is no failure here: reading stops after max, and the caller trips
    // over the leftover digit.
    return *at - start < min ? -1 : value;
}

}  // namespace

int days_in_month(int month, int year) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month indexes the table unchecked, so it must be 1..12 already; real_day tests it first for
    // that reason.
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool real_day(const CalendarDay& d) {
    return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= days_in_month(d.month, d.year);
}

long day_number(const CalendarDay& d) {
    // Whole years before this one, with their leap days, then the months and days: 1 March 2000
    // gives 730119 + 60 + 0 = 730179.
    long y = d.year - 1;
    long days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < d.month; ++m) days += days_in_month(m, d.year);
    return days + d.day - 1;
}

int full_year(int two_digits, int next_year) {
    // Tries next_year's own century first: with next_year 2100, 99 makes 2199, too late, so 2099.
    int year = next_year - next_year % 100 + two_digits;
    return year > next_year ? year - 100 : year;
}

int clock_next_year() {
    time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local) == nullptr) return 2000;
    return local.tm_year + 1900 + 1;
}

bool read_stored_date(std::string_view stored, CalendarDay* out, int next_year) {
    stored = stored.substr(0, stored.find('\0'));
    size_t first = stored.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    stored = stored.substr(first, stored.find_last_not_of(' ') + 1 - first);
    size_t at = 0;
    CalendarDay d;
    d.month = read_digits(stored, &at, 1, 2);
    // The end test must precede stored[at++], which also steps past the slash.
    if (d.month < 0 || at == stored.size() || stored[at++] != '/') return false;
    d.day = read_digits(stored, &at, 1, 2);
    if (d.day < 0 || at == stored.size() || stored[at++] != '/') return false;
    size_t year_start = at;
    d.year = read_digits(stored, &at, 2, 4);
    size_t year_digits = at - year_start;
    // A fifth year digit is left unread, so at stops short of the end.
    if (d.year < 0 || at != stored.size() || year_digits == 3) return false;
    // The digit count decides, not the value: "0093" stays year 93.
    if (year_digits == 2) d.year = full_year(d.year, next_year);
    // *out keeps its old value on every failure.
    if (!real_day(d)) return false;
    *out = d;
    return true;
}
