// varlo-export: writes the score books and the course directory of the current directory as
// CSV files for a spreadsheet.
#include <cstdio>
#include <cstring>

#include "export/csv_export.h"

namespace {

const char kHelp[] =
    "Usage: varlo-export [--force] [DIRECTORY]\n"
    "\n"
    "Run in a VARLO data directory. Writes every player's games as NAME-games.csv and the\n"
    "course directory as courses.csv into DIRECTORY (default \"export\", created when\n"
    "missing): RFC 4180 CSV in UTF-8 with a header row, names trimmed of their padding.\n"
    "The data files are only read, never changed.\n"
    "\n"
    "  --force   overwrite CSV files that are already in DIRECTORY\n"
    "  --help    show this text\n"
    "\n"
    "A damaged or short data file is reported by name and skipped; the exit status is 1\n"
    "when anything could not be exported, 2 on a wrong command line, 0 otherwise.\n";

}  // namespace

int main(int argc, char** argv) {
    ExportOptions options;
    bool have_dir = false;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(kHelp, stdout);
            return 0;
        }
        if (strcmp(argv[i], "--force") == 0) {
            options.force = true;
        } else if (argv[i][0] == '-' || have_dir) {
            fprintf(stderr, "varlo-export: unexpected argument %s (see --help)\n", argv[i]);
            return 2;
        } else {
            options.out_dir = argv[i];
            have_dir = true;
        }
    }
    return export_book(options, stderr) == 0 ? 0 : 1;
}
