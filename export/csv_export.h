// The book in a spreadsheet: every player's game lines and the course directory written as
// CSV files (RFC 4180, UTF-8, a header row), read from the data files of the current
// directory, which are never changed.
#pragma once
#include <cstdio>

struct ExportOptions {
    const char* out_dir = "export";
    bool force = false;  // overwrite CSV files that are already there
};

// Writes the CSV files into options.out_dir (created when missing). Problems (a damaged or
// short data file, a CSV file that is already there, a file that cannot be written) are
// reported on report by name, and the rest goes on. Returns the number of problems.
int export_book(const ExportOptions& options, FILE* report);
