// A game line's date as the score sheet stores it, month/day/year as typed ("6/6/93",
// "12/05/1992", blanks around it allowed), read as a day of the calendar: for the export's
// ISO column and for telling two games of one day apart from their written forms.
#pragma once
#include <string_view>

// A day of the Gregorian calendar.
struct CalendarDay {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
};

// The number of days in the month of the year.
int days_in_month(int month, int year);
// Days since 1 January of year 1 (that day is 0), so two days compare as numbers.
long day_number(const CalendarDay& d);
// True when the day is one the calendar has (month 1..12, day within its month).
bool real_day(const CalendarDay& d);
// The year a two-digit year stands for: the latest year ending in those digits that is not
// after next_year ("26" is 2026 and "93" 1993 when next year is 2027).
int full_year(int two_digits, int next_year);
// Next year by the clock, for full_year.
int clock_next_year();
// Reads a stored date, month/day/year with one or two digits for the month and the day and
// two or four for the year, blanks around it allowed, within the field up to its zero byte.
// False for anything else or a day the calendar does not have.
bool read_stored_date(std::string_view stored, CalendarDay* out, int next_year);
