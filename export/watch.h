// varlo-export --watch: the export written at start and again after every save in the data
// folder, until SIGTERM or SIGINT.
#pragma once
#include <cstdio>

#include "export/csv_export.h"

// The watch's exit status when it cannot start at all: the data folder cannot be used or
// watched, or holds no book. Another status than an export's failure (1) or a wrong command
// line (2), so a service manager need not start it again and again.
inline constexpr int kWatchCannotStart = 3;

// Runs the watch on the data folder data_dir (absolute; the current directory on entry),
// with options (replace_own set: the export's own files are replaced without --force). Each
// run is told in one line on report. Returns the exit status: 0 when ended by a signal,
// kWatchCannotStart when the folder could not be watched or holds no book.
int watch_and_export(const ExportOptions& options, const char* data_dir, FILE* report);
