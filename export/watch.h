// varlo-export --watch: the export written at start and again after every save in the data
// folder, until SIGTERM or SIGINT.
#pragma once
#include <cstdio>

#include "export/csv_export.h"

// Runs the watch on the data folder data_dir (absolute; the current directory on entry),
// with options (replace_own set: the export's own files are replaced without --force). Each
// run is told in one line on report. Returns the exit status: 0 when ended by a signal, 1
// when the folder could not be watched at all.
int watch_and_export(const ExportOptions& options, const char* data_dir, FILE* report);
