// The book in a spreadsheet: every player's game lines and the course directory written as
// CSV files (RFC 4180, UTF-8, a header row), read from the data files of the current
// directory, which are never changed.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "text/shown_text.h"

struct ExportOptions {
    const char* out_dir = "export";
    bool out_dir_given = false;   // named by the user: used as given, also through a link
    bool force = false;           // replace CSV files that are already there
    bool csv = true;              // write the CSV files
    bool charts = false;          // draw each player's handicap chart, NAME-handicap.pdf and .svg
    bool html = false;            // write the handicap board's web pages (export/html_pages.h)
    bool replace_own = false;     // replace the files of the export's own earlier run
    const char* title = nullptr;  // the club's name on the pages, UTF-8; nullptr: none
    // For the watch: asked between two files whether to end (no further file is placed),
    // told once the data files' read lock is held, and given how the run ended.
    bool (*stop_asked)() = nullptr;
    void (*reading)() = nullptr;
    struct ExportRun* run = nullptr;
};

// How an export ended, beyond its count of problems.
struct ExportRun {
    int book_problems = 0;  // of the book itself (a file damaged, missing, no book): only a
                            // change in the data folder mends them
    bool stopped = false;   // stop_asked said so: files not placed were left as they were
    bool no_book = false;   // the data folder holds no book at all
};

// Writes the CSV files (and the charts, drawn by the PDF helper after the data files are
// read, and the web pages) into options.out_dir (created when missing). The data files are all
// read while the folder's read lock is held, so a save of a running VARLO is never seen half
// done. Problems (a damaged, short or unusable data file, a CSV file that is already there,
// a file that cannot be written) are reported on report by name, and the rest goes on.
// Returns the number of problems; a player without games in use, who gets no chart, is none.
int export_book(const ExportOptions& options, FILE* report);

// A game line's stored date as ISO 8601, YYYY-MM-DD, so a spreadsheet sorts games by date.
// The date is read as it is typed on the score sheet, month/day/year with slashes ("12/05/92",
// "6/6/1993"), blanks around it allowed; a year of two digits is the latest such year not
// after next year. Anything else, or a day the calendar does not have, gives "".
std::string iso_date(std::string_view stored);
