// The varlo-export command line.
#include "export/command.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "export/csv_export.h"
#include "export/watch.h"
#include "storage/files.h"

// The project's version, from CMake's project(); set on this file's compile line.
#ifndef VARLO_VERSION
#error "VARLO_VERSION is not defined: build with CMake"
#endif

namespace {

const char kUsage[] =
    "Usage: varlo-export [--data DIR] [--force] [--charts|--charts-only] [--html]\n"
    "                    [--title CLUB] [--watch] [DIRECTORY]\n";
// The second line of every complaint about the command line.
const char kTryHelp[] = "Try 'varlo-export --help'.\n";
// The help: kUsage, then this, within 79 columns.
const char kHelp[] =
    "\n"
    "Reads the VARLO data folder DIR (default the current directory) and writes\n"
    "every player's games as NAME-games.csv, the players as players.csv and the\n"
    "course directory as courses.csv into DIRECTORY (default \"export\" in the data\n"
    "folder, created when missing, and never followed when it is a link): RFC 4180\n"
    "CSV in UTF-8 with a header row, names trimmed of their padding. The data files\n"
    "are only read, never changed; a save of a running VARLO is waited for, up to\n"
    "15 s (then nothing is exported).\n"
    "\n"
    "  --data DIR     the data folder to read; one without the player names and\n"
    "                 the course directory holds no book (status 1)\n"
    "  --force        replace files that are already in DIRECTORY\n"
    "  --charts       also draw each player's handicap chart as NAME-handicap.pdf\n"
    "                 and NAME-handicap.svg (none for a player without games in use)\n"
    "  --charts-only  draw the charts and write no CSV file\n"
    "  --html         also write the handicap board as web pages: index.html (every\n"
    "                 player by current handicap), a page per player with games in\n"
    "                 use (NAME.html: the score sheet and the chart), courses.html\n"
    "                 (the directory and each card) and their stylesheet varlo.css;\n"
    "                 the board's time is SOURCE_DATE_EPOCH when that is set;\n"
    "                 players shown at the same handicap share a rank, by name\n"
    "  --title CLUB   the club's name on every page (UTF-8, at most 80 characters)\n"
    "  --watch        write the export, then again after every save in the data\n"
    "                 folder, until SIGTERM or SIGINT; the export's own files are\n"
    "                 replaced without --force, a folder gone is waited for\n"
    "  --help         show this text\n"
    "  --version      show the program's name and version\n"
    "  --             end of the options: the next argument is the DIRECTORY\n"
    "\n"
    "The export keeps a list of the files it wrote in DIRECTORY/.varlo-export; with\n"
    "--force a later export removes the files of that list it no longer writes (a\n"
    "removed or renamed player's), each told on standard error, and never another.\n"
    "\n"
    "A data file that is damaged, short or cannot be read is reported by name and\n"
    "skipped; names in messages show control and non-ASCII bytes as \\xHH. The exit\n"
    "status is 1 when anything could not be exported, 2 on a wrong command line,\n"
    "3 when --watch cannot use the data folder or it holds no book, 0 otherwise.\n";

// Whether the text is a club's name the pages can carry: valid UTF-8 of 1 to 80 characters,
// none of them a control character.
bool club_name(const char* text) {
    size_t characters = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
        unsigned char b = *p;
        int follow = b < 0x80             ? 0
                     : (b & 0xE0) == 0xC0 ? 1
                     : (b & 0xF0) == 0xE0 ? 2
                     : (b & 0xF8) == 0xF0 ? 3
                                          : -1;
        if (follow < 0 || (follow == 1 && b < 0xC2) || b > 0xF4) return false;
        if (b < 0x20 || b == 0x7F) return false;
        unsigned code = follow == 0 ? b : b & (0x3F >> follow);
        for (int k = 1; k <= follow; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            code = code << 6 | (p[k] & 0x3F);
        }
        // Overlong forms, surrogates and the C1 controls are no characters of a name.
        if ((follow == 2 && code < 0x800) || (follow == 3 && code < 0x10000) ||
            (code >= 0xD800 && code <= 0xDFFF) || (code >= 0x80 && code < 0xA0))
            return false;
        p += follow + 1;
        ++characters;
    }
    return characters >= 1 && characters <= 80;
}

// What the command line asks for, read one argument at a time.
struct CommandLine {
    ExportOptions options;           // what to export and where
    bool options_end = false;        // after "--" every argument is the directory
    bool charts_only = false;        // --charts-only, whatever its place among the options
    bool charts = false;             // --charts, which --charts-only excludes
    const char* data_dir = nullptr;  // --data: the folder to read, else the current one
    bool watch = false;              // --watch: export again after every save
    std::string out_dir;             // DIRECTORY made absolute, when options.out_dir is it
};

// The command goes on: no argument asked it to end with a status.
const int kGoOn = -1;

// Takes argv[*i], and the value after an option that has one, into the command line. Returns
// kGoOn, or the status to end with at once: 0 after --help or --version, 2 for a wrong one.
int take_argument(int argc, char** argv, int* i, CommandLine& line, FILE* out, FILE* err) {
    const char* arg = argv[*i];
    bool option = !line.options_end && arg[0] == '-';
    if (option && (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0)) {
        fputs(kUsage, out);
        fputs(kHelp, out);
        return 0;
    }
    if (option && strcmp(arg, "--version") == 0) {
        fputs("varlo-export " VARLO_VERSION "\n", out);
        return 0;
    }
    if (option && strcmp(arg, "--") == 0) {
        line.options_end = true;
    } else if (option && strcmp(arg, "--data") == 0) {
        if (*i + 1 == argc) {
            fprintf(err, "varlo-export: option '--data' needs a folder\n%s", kTryHelp);
            return 2;
        }
        line.data_dir = argv[++*i];
    } else if (option && strcmp(arg, "--force") == 0) {
        line.options.force = true;
    } else if (option && strcmp(arg, "--charts") == 0) {
        line.charts = true;
    } else if (option && strcmp(arg, "--charts-only") == 0) {
        line.charts_only = true;
    } else if (option && strcmp(arg, "--html") == 0) {
        line.options.html = true;
    } else if (option && strcmp(arg, "--watch") == 0) {
        line.watch = true;
    } else if (option && strcmp(arg, "--title") == 0) {
        if (*i + 1 == argc || !club_name(argv[*i + 1])) {
            fprintf(err,
                    "varlo-export: option '--title' needs the club's name, 1 to 80 "
                    "characters of UTF-8 without control characters\n%s",
                    kTryHelp);
            return 2;
        }
        line.options.title = argv[++*i];
    } else if (option) {
        fprintf(err, "varlo-export: unknown option %s\n%s", shown_bytes(arg).c_str(), kTryHelp);
        return 2;
    } else if (line.options.out_dir_given) {
        fprintf(err, "varlo-export: unexpected argument %s\n%s", shown_bytes(arg).c_str(),
                kTryHelp);
        return 2;
    } else {
        line.options.out_dir = arg;
        line.options.out_dir_given = true;
    }
    return kGoOn;
}

// Reads the whole command line. Returns kGoOn, or the status to end with at once.
int read_command_line(int argc, char** argv, CommandLine& line, FILE* out, FILE* err) {
    for (int i = 1; i < argc; ++i)
        if (int status = take_argument(argc, argv, &i, line, out, err); status != kGoOn)
            return status;
    if (line.charts && line.charts_only) {
        fprintf(err, "varlo-export: '--charts' and '--charts-only' exclude each other\n%s",
                kTryHelp);
        return 2;
    }
    line.options.charts = line.charts || line.charts_only;
    line.options.csv = !line.charts_only;
    return kGoOn;
}

// DIRECTORY named on the command line is the user's, from where the command runs; only
// the default "export" lies in the data folder.
void place_out_dir(CommandLine& line) {
    if (line.data_dir == nullptr || !line.options.out_dir_given || line.options.out_dir[0] == '/')
        return;
    char here[4096];
    if (current_folder(here, sizeof here)) {
        line.out_dir = std::string(here) + "/" + line.options.out_dir;
        line.options.out_dir = line.out_dir.c_str();
    }
}

// The watch follows the data folder by the name it was given (a link is not resolved),
// made absolute from where the command runs; "" when the current folder has no name.
std::string watched_folder(const char* data_dir) {
    std::string folder = data_dir != nullptr ? data_dir : "";
    if (folder.empty() || folder[0] != '/') {
        char here[4096];
        folder = current_folder(here, sizeof here) ? here + ("/" + folder) : "";
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

int export_command(int argc, char** argv, FILE* out, FILE* err) {
    CommandLine line;
    if (int status = read_command_line(argc, argv, line, out, err); status != kGoOn) return status;
    place_out_dir(line);
    std::string folder = watched_folder(line.data_dir);
    if (int error = line.data_dir != nullptr ? enter_folder(line.data_dir) : 0) {
        fprintf(err, "varlo-export: cannot use the data folder '%s': %s\n",
                shown_bytes(line.data_dir).c_str(), strerror(error));
        return line.watch ? kWatchCannotStart : 1;
    }
    if (line.watch) {
        if (folder.empty()) {
            fprintf(err, "varlo-export: cannot name the data folder: %s\n", strerror(errno));
            return kWatchCannotStart;
        }
        line.options.replace_own = true;
        return watch_and_export(line.options, folder.c_str(), err);
    }
    return export_book(line.options, err) == 0 ? 0 : 1;
}
