// The PDF file names of print jobs: the job's safe stem, the local date and time, the copy.
#include "helper/pdf_name.h"

#include <cstdio>

namespace {

// ASCII only, whatever the locale, so the program and its helper map a name alike.
bool safe_in_name(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// The civil date of a day count since 1970-01-01.
void civil_date(long long days, int& y, int& m, int& d) {
    days += 719468;
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    long long doe = days - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

}  // namespace

void pdf_job_stem(const char* job, int64_t now_ms, char* stem, size_t size) {
    long long minutes = now_ms / 60000;
    int y, m, d;
    civil_date(minutes / 1440, y, m, d);
    char safe[41];
    size_t k = 0;
    for (; job[k] && k < sizeof safe - 1; ++k) safe[k] = safe_in_name(job[k]) ? job[k] : '_';
    safe[k] = '\0';
    snprintf(stem, size, "%s-%04d%02d%02d-%02d%02d", safe, y, m, d,
             static_cast<int>(minutes / 60 % 24), static_cast<int>(minutes % 60));
}

void pdf_job_name(const char* stem, int copy, char* name, size_t size) {
    if (copy <= 1)
        snprintf(name, size, "%s.pdf", stem);
    else
        snprintf(name, size, "%s-%d.pdf", stem, copy);
}
