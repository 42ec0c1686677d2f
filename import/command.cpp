// The varlo-import command line.
#include "import/command.h"

#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "import/import_book.h"
#include "records/stored_date.h"
#include "storage/files.h"

// The project's version, from CMake's project(); set on this file's compile line.
#ifndef VARLO_VERSION
#error "VARLO_VERSION is not defined: build with CMake"
#endif

namespace {

const char kUsage[] =
    "Usage: varlo-import [--data DIR] [--dry-run] [--replace] [--append]\n"
    "                    [--day-first] [--encoding NAME] [--map COLUMN=FIELD]...\n"
    "                    FILE.csv...\n";
// The help: kUsage, then this, within 79 columns.
const char kHelp[] =
    "\n"
    "Brings games, course directories and rosters from CSV files into the VARLO book\n"
    "of DIR (default the current directory). Each file is told by its header row:\n"
    "games (a date and strokes: one game a row, or one row a hole put together\n"
    "into rounds), a course directory (varlo-export's courses.csv) or a roster\n"
    "(players.csv); a header of no such shape is refused. Every value is checked\n"
    "as the score sheet checks what is typed; a bad row is told as FILE:LINE: reason\n"
    "and then nothing is written. A game already in the book (same day, course,\n"
    "strokes, holes played and hole strokes) is skipped as often as the book has it;\n"
    "the others go into the book by date, each file as if imported alone.\n"
    "\n"
    "  --data DIR          the data folder (default the current one)\n"
    "  --dry-run           check and tell what would be added, write nothing\n"
    "  --replace           replace courses already in the directory by the file's\n"
    "  --append            put the games after the book's, not among them by date\n"
    "  --day-first         read dates with slashes as day/month/year\n"
    "  --encoding NAME     the files' characters: utf-8 (default), cp1252, latin1\n"
    "  --map COLUMN=FIELD  read the column COLUMN (its header, its number from 1, or\n"
    "                      HEADER#N for the Nth of that name) as FIELD (player,\n"
    "                      date, isodate, course, strokes, holes, par, rating,\n"
    "                      weather, hole1..hole18, slot, record, prorating,\n"
    "                      mensrating, womensrating, yards1.., par1.., hc1..,\n"
    "                      gamesinuse, holenumber, line, none to leave it unread)\n"
    "  --help              show this text\n"
    "  --version           show the program's name and version\n"
    "  --                  end of the options: every argument after it is a file\n"
    "\n"
    "The exit status is 0 when all was imported, 1 when nothing was written, 2 on a\n"
    "wrong command line.\n";

// Largest CSV file read: a full book of 40 players' 120 games is under 1 MB.
constexpr long long kMaxCsvBytes = 64 << 20;

void close_all(std::vector<ImportFile>& files) {
    for (ImportFile& f : files) input_close(f.fd);
}

// A wrong command line: what was wrong in one line, then where to look.
constexpr char kTryHelp[] = "Try 'varlo-import --help'.\n";

// Returns 2, the exit status of a wrong command line, so the option loop can report and leave in
// one statement. The quotes are used where arg is a value, such as a bad --map text, and left out
// for an option name.
int wrong(FILE* err, const char* what, const char* arg, bool quoted = false) {
    const char* quote = quoted ? "'" : "";
    fprintf(err, "varlo-import: %s %s%s%s\n%s", what, quote, shown_bytes(arg).c_str(), quote,
            kTryHelp);
    return 2;
}

// What the command line asks for.
struct CommandLine {
    ImportOptions options;
    const char* data = nullptr;      // --data DIR; null for the current folder
    std::vector<const char*> paths;  // the CSV files, in their order
};

// What reading an argument ends in: go on with the next, or stop with an exit status.
constexpr int kGoOn = -1;

// Texts in messages are UTF-8 where the locale's characters are.
bool locale_is_utf8() {
    bool utf8 = false;
    if (setlocale(LC_CTYPE, "") != nullptr) {
        const char* codeset = nl_langinfo(CODESET);
        utf8 = strcmp(codeset, "UTF-8") == 0 || strcmp(codeset, "utf8") == 0;
    }
    setlocale(LC_CTYPE, "C");
    return utf8;
}

// --data, --encoding or --map with its value.
int value_option(const char* a, const char* value, CommandLine& line, FILE* err) {
    if (a[2] == 'd') {
        line.data = value;
        return kGoOn;
    }
    if (a[2] == 'e') {
        if (!parse_encoding(value, &line.options.encoding))
            return wrong(err, "--encoding takes utf-8, cp1252 or latin1, not", value, true);
        return kGoOn;
    }
    ColumnMap map;
    std::string why;
    if (!parse_map(value, map, &why)) {
        fprintf(err, "varlo-import: %s\n%s", why.c_str(), kTryHelp);
        return 2;
    }
    line.options.maps.push_back(map);
    return kGoOn;
}

// An option that takes no value; kGoOn, or the status of --help, --version or an unknown one.
int flag_option(const char* a, CommandLine& line, FILE* out, FILE* err) {
    if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
        fputs(kUsage, out);
        fputs(kHelp, out);
        return 0;
    }
    if (strcmp(a, "--version") == 0) {
        fputs("varlo-import " VARLO_VERSION "\n", out);
        return 0;
    }
    ImportOptions& o = line.options;
    bool* flag = strcmp(a, "--dry-run") == 0     ? &o.dry_run
                 : strcmp(a, "--replace") == 0   ? &o.replace
                 : strcmp(a, "--append") == 0    ? &o.append
                 : strcmp(a, "--day-first") == 0 ? &o.dates.day_first
                                                 : nullptr;
    if (flag == nullptr) return wrong(err, "unknown option", a);
    *flag = true;
    return kGoOn;
}

// Reads every argument into line; kGoOn, or the exit status to stop with.
int read_arguments(int argc, char** argv, CommandLine& line, FILE* out, FILE* err) {
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        int status = kGoOn;
        if (options_end || a[0] != '-' || a[1] == '\0') {
            line.paths.push_back(a);
        } else if (strcmp(a, "--") == 0) {
            options_end = true;
        } else if (strcmp(a, "--data") == 0 || strcmp(a, "--map") == 0 ||
                   strcmp(a, "--encoding") == 0) {
            if (i + 1 == argc) return wrong(err, "missing value after", a);
            status = value_option(a, argv[++i], line, err);
        } else {
            status = flag_option(a, line, out, err);
        }
        if (status != kGoOn) return status;
    }
    if (line.paths.empty()) {
        fprintf(err, "varlo-import: no CSV file named\n%s", kTryHelp);
        return 2;
    }
    return kGoOn;
}

// Opens every file named; false (with the files closed and the reason told) when one cannot
// be read. The files are opened before the data folder is entered, so their paths are the
// user's.
bool open_files(const std::vector<const char*>& paths, std::vector<ImportFile>& files, FILE* err) {
    for (const char* p : paths) {
        ImportFile f{p, -1, 0};
        int error = 0;
        f.fd = input_open(p, &f.size, &error);
        const char* why = f.fd >= 0 && f.size > kMaxCsvBytes ? "larger than 64 MiB"
                          : f.fd >= 0                        ? nullptr
                          : error == ENODEV                  ? "not a regular file"
                          : error == EISDIR                  ? "a folder, not a file"
                                                             : strerror(error);
        if (why != nullptr) {
            fprintf(err, "varlo-import: '%s': %s, nothing written\n", shown_bytes(p).c_str(), why);
            input_close(f.fd);
            close_all(files);
            return false;
        }
        // A file named twice (or by two names) is read once: its games are in it once.
        const ImportFile* earlier = nullptr;
        for (const ImportFile& e : files)
            if (same_input(e.fd, f.fd)) earlier = &e;
        if (earlier != nullptr) {
            fprintf(err, "varlo-import: '%s' is '%s' again: read once\n", shown_bytes(p).c_str(),
                    shown_bytes(earlier->path.c_str()).c_str());
            input_close(f.fd);
            continue;
        }
        files.push_back(f);
    }
    return true;
}

}  // namespace

int import_command(int argc, char** argv, FILE* out, FILE* err) {
    CommandLine line;
    line.options.dates.next_year = clock_next_year();
    line.options.utf8_output = locale_is_utf8();
    if (int status = read_arguments(argc, argv, line, out, err); status != kGoOn) return status;
    std::vector<ImportFile> files;
    if (!open_files(line.paths, files, err)) return 1;
    if (int error = line.data != nullptr ? enter_folder(line.data) : 0) {
        fprintf(err, "varlo-import: '%s': %s, nothing written\n", shown_bytes(line.data).c_str(),
                strerror(error));
        close_all(files);
        return 1;
    }
    int status = import_book(line.options, files, out, err);
    close_all(files);
    return status;
}
