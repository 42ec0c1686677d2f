// Dates of other programs' files.
#include "import/date_forms.h"

#include <cstdio>

#include "records/field_messages.h"

namespace {

// A cursor over the text.
struct Scan {
    std::string_view text;
    size_t at = 0;

    bool done() const { return at == text.size(); }
    bool take(char c) {
        if (at < text.size() && text[at] == c) return ++at, true;
        return false;
    }
    // min to max digits (read_digits); -1 when there are fewer than min. *count gets how
    // many were read.
    int number(size_t min, size_t max, size_t* count = nullptr) {
        size_t start = at;
        int value = read_digits(text, &at, min, max);
        if (count) *count = at - start;
        return value;
    }
    bool take_word(const char* upper) {
        size_t i = 0;
        for (; upper[i]; ++i) {
            if (at + i >= text.size()) return false;
            char c = text[at + i];
            if (c >= 'a' && c <= 'z') c = char(c - 32);
            if (c != upper[i]) return false;
        }
        at += i;
        return true;
    }
};

// What may end a time: nothing, or its zone, after a blank or not: "Z", an offset ("+02:00",
// "-0700"), a zone's name ("UTC", "PDT", "CEST"), or "UTC"/"GMT" with an offset. The day as
// written is the game's day, so the zone only has to be read, not applied.
bool time_zone(Scan& s) {
    if (s.done()) return true;
    s.take(' ');
    if (s.take('Z')) return s.done();
    size_t letters = 0;
    while (s.at < s.text.size() && s.text[s.at] >= 'A' && s.text[s.at] <= 'Z') ++s.at, ++letters;
    if (letters == 1 || letters > 5) return false;
    if (s.done()) return letters > 0;
    if (!s.take('+') && !s.take('-')) return false;
    if (s.number(2, 2) < 0) return false;
    s.take(':');
    if (!s.done() && s.number(2, 2) < 0) return false;
    return s.done();
}

// A time of day after a date: H:MM, seconds and a fraction allowed, then AM/PM where
// twelve_hour may be, then its zone. True when it reads to the end.
bool time_of_day(Scan& s, bool twelve_hour, bool zone) {
    int hour = s.number(1, 2);
    if (hour < 0 || !s.take(':')) return false;
    int minute = s.number(2, 2);
    if (minute < 0 || minute > 59) return false;
    if (s.take(':')) {
        int seconds = s.number(2, 2);
        if (seconds < 0 || seconds > 60) return false;
        if (s.take('.') && s.number(1, 9) < 0) return false;
    }
    bool half = false;
    if (twelve_hour) {
        size_t before = s.at;
        s.take(' ');
        if (s.take_word("AM") || s.take_word("PM"))
            half = true;
        else
            s.at = before;
    }
    if (half ? hour < 1 || hour > 12 : hour > 23) return false;
    return !zone || time_zone(s);
}

// The rest after a date: nothing, or a time when one may follow.
bool date_end(Scan& s, char time_mark, bool twelve_hour, bool zone) {
    if (s.done()) return true;
    if (!s.take(time_mark) && !(time_mark == 'T' && s.take(' '))) return false;
    return time_of_day(s, twelve_hour, zone);
}

}  // namespace

std::string book_date_text(const CalendarDay& d) {
    char text[40];  // room for any int
    snprintf(text, sizeof text, "%02d/%02d/%04d", d.month, d.day, d.year);
    return text;
}

bool read_date_form(std::string_view text, std::string_view shown, const DateOptions& options,
                    ReadDate* out, std::string* why) {
    std::string date = "date " + std::string(shown);
    Scan s{text};
    int a = s.number(1, 4), b = -1, year = -1;
    size_t a_digits = s.at, year_digits = 0;
    char separator = s.done() ? '\0' : s.text[s.at];
    enum { kNone, kIso, kSlash, kDotted } form = kNone;
    CalendarDay d;
    bool timed = false;
    if (a >= 0 && a_digits == 4 && s.take('-')) {
        d.year = a;
        d.month = s.number(1, 2);
        if (d.month >= 0 && s.take('-')) d.day = s.number(1, 2);
        year_digits = 4;
        if (d.month >= 0 && d.day >= 0) {
            size_t end = s.at;
            if (date_end(s, 'T', false, true)) form = kIso, timed = end != text.size();
        }
    } else if (a >= 0 && a_digits <= 2 && (separator == '/' || separator == '.')) {
        s.take(separator);
        b = s.number(1, 2);
        if (b >= 0 && s.take(separator)) {
            year = s.number(2, 4, &year_digits);
            size_t end = s.at;
            if (year >= 0 && year_digits != 3 && date_end(s, ' ', separator == '/', true)) {
                form = separator == '/' ? kSlash : kDotted;
                timed = end != text.size();
            }
        }
        bool day_first = separator == '.' || options.day_first;
        d.month = day_first ? b : a;
        d.day = day_first ? a : b;
        d.year = year_digits == 2 ? full_year(year, options.next_year) : year;
    }
    if (form == kNone)
        return refuse(why, date +
                               " is in no form the import reads (month/day/year, "
                               "year-month-day, day.month.year)");
    if (year_digits == 4 && (d.year < 1900 || d.year > options.next_year))
        return refuse(why, date + ": the year is not 1900 to " + std::to_string(options.next_year));
    if (!real_day(d)) {
        if (form == kSlash && !options.day_first && d.month > 12 && d.month <= 31 && d.day <= 12)
            return refuse(why, date + " is not month/day/year (--day-first reads day/month/year)");
        if (form == kSlash && options.day_first && d.month > 12 && d.day <= 12)
            return refuse(why, date +
                                   " is not day/month/year (without --day-first month/day/year "
                                   "is read)");
        return refuse(why, date + " is no day of the calendar");
    }
    out->day = d;
    out->sheet_form = form == kSlash && !options.day_first && !timed;
    return true;
}
