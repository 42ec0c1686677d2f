// The import: games, course directories and rosters read from CSV files into the data files
// of the current directory, all or nothing.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "import/csv_read.h"
#include "import/date_forms.h"

struct ImportOptions {
    bool dry_run = false;      // check and report, write nothing
    bool replace = false;      // a course already in the directory is replaced by the file's
    bool append = false;       // games go after the book's lines, not among them by date
    bool utf8_output = false;  // messages show texts as UTF-8 (a UTF-8 locale)
    DateOptions dates;         // --day-first, and the year two-digit years end before
    Encoding encoding = Encoding::kUtf8;  // --encoding
    std::vector<ColumnMap> maps;          // --map COLUMN=FIELD
};

// One CSV file, open for reading.
struct ImportFile {
    std::string path;  // as named on the command line, for messages
    int fd = -1;       // from input_open (storage/files.h), read in pieces
    long long size = 0;
};

// Takes the current directory as its holder, checks every row of every file (a bad row is
// one "FILE:LINE: reason" line on err), and only when all are good writes the course records,
// the score books, the course directory and the names, all or nothing: each written and
// synced as a temporary first, then all renamed. The report (each file's columns, per player
// the games added and skipped, then the totals) goes to out. Returns the exit status: 0, or
// 1 when anything was wrong and nothing was written (or a rename failed, told with what was
// saved).
int import_book(const ImportOptions& options, const std::vector<ImportFile>& files, FILE* out,
                FILE* err);
