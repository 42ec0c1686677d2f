// The varlo-export command line.
#include "export/command.h"

#include <cstring>

#include "export/csv_export.h"

// The project's version, from CMake's project(); set on this file's compile line.
#ifndef VARLO_VERSION
#error "VARLO_VERSION is not defined: build with CMake"
#endif

namespace {

const char kUsage[] = "Usage: varlo-export [--force] [--charts | --charts-only] [DIRECTORY]\n";
// The help: kUsage, then this.
const char kHelp[] =
    "\n"
    "Run in a VARLO data directory. Writes every player's games as NAME-games.csv and the\n"
    "course directory as courses.csv into DIRECTORY (default \"export\", created when\n"
    "missing, and never followed when it is a link): RFC 4180 CSV in UTF-8 with a header\n"
    "row, names trimmed of their padding. The data files are only read, never changed; a\n"
    "save of a running VARLO is waited for, up to 15 s (then nothing is exported).\n"
    "\n"
    "  --force        replace files that are already in DIRECTORY\n"
    "  --charts       also draw each player's handicap chart as NAME-handicap.pdf and\n"
    "                 NAME-handicap.svg (a player without games in use gets none)\n"
    "  --charts-only  draw the charts and write no CSV file\n"
    "  --help         show this text\n"
    "  --version      show the program's name and version\n"
    "  --             end of the options: the next argument is the DIRECTORY\n"
    "\n"
    "A data file that is damaged, short or cannot be read is reported by name and skipped;\n"
    "names in messages show control and non-ASCII bytes as \\xHH. The exit status is 1\n"
    "when anything could not be exported, 2 on a wrong command line, 0 otherwise.\n";

}  // namespace

int export_command(int argc, char** argv, FILE* out, FILE* err) {
    ExportOptions options;
    bool options_end = false;  // after "--" every argument is the directory
    bool charts_only = false;  // --charts-only, whatever its place among the options
    for (int i = 1; i < argc; ++i) {
        bool option = !options_end && argv[i][0] == '-';
        if (option && (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0)) {
            fputs(kUsage, out);
            fputs(kHelp, out);
            return 0;
        }
        if (option && strcmp(argv[i], "--version") == 0) {
            fputs("varlo-export " VARLO_VERSION "\n", out);
            return 0;
        }
        if (option && strcmp(argv[i], "--") == 0) {
            options_end = true;
        } else if (option && strcmp(argv[i], "--force") == 0) {
            options.force = true;
        } else if (option && strcmp(argv[i], "--charts") == 0) {
            options.charts = true;
        } else if (option && strcmp(argv[i], "--charts-only") == 0) {
            options.charts = true;
            charts_only = true;
        } else if (option || options.out_dir_given) {
            fprintf(err, "varlo-export: unexpected argument %s (see --help)\n%s",
                    shown_bytes(argv[i]).c_str(), kUsage);
            return 2;
        } else {
            options.out_dir = argv[i];
            options.out_dir_given = true;
        }
    }
    options.csv = !charts_only;
    return export_book(options, err) == 0 ? 0 : 1;
}
