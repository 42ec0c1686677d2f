// The varlo command line.
#include "menu/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "storage/files.h"

// The project's version, from CMake's project(); set on this file's compile line.
#ifndef VARLO_VERSION
#error "VARLO_VERSION is not defined: build with CMake"
#endif

namespace {

const char kHelp[] =
    "Usage: varlo [DIRECTORY]\n"
    "\n"
    "A golf score book and handicap tracker, full-screen in an 80 x 25 text\n"
    "terminal. It keeps its files (the player names, the score books, the course\n"
    "directory, printer.prn and the PDFs of the print jobs) in DIRECTORY, or in the\n"
    "current directory when none is given. The keys are described in varlo(1).\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the program's name and version and exit\n"
    "  --         end of the options: the next argument is the DIRECTORY\n"
    "\n"
    "The exit status is 0 when the program is left with Alt-X, 1 when standard input\n"
    "or output is no terminal or one that cannot move its cursor, 2 on a wrong\n"
    "command line or a DIRECTORY that cannot be used.\n";

// The bytes of an argument on err: printable ASCII as it is, a backslash as "\\", any other
// byte as "\xHH", so an argument cannot drive the terminal that shows the message.
void put_shown(const char* text, FILE* err) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '\\')
            fputs("\\\\", err);
        else if (*p >= 0x20 && *p <= 0x7E)
            fputc(*p, err);
        else
            fprintf(err, "\\x%02x", *p);
    }
}

}  // namespace

CommandLine parse_command_line(int argc, char* const* argv) {
    using Action = CommandLine::Action;
    const char* directory = nullptr;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (options && strcmp(arg, "--") == 0) {
            options = false;
        } else if (options && (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0)) {
            return {Action::kHelp};
        } else if (options && strcmp(arg, "--version") == 0) {
            return {Action::kVersion};
        } else if (options && arg[0] == '-' && arg[1] != '\0') {  // a lone "-" is a name
            return {Action::kUnknownOption, nullptr, arg};
        } else if (directory != nullptr) {
            return {Action::kTooMany, nullptr, arg};
        } else {
            directory = arg;
        }
    }
    return {Action::kRun, directory};
}

int start_command_line(int argc, char* const* argv, FILE* out, FILE* err) {
    CommandLine line = parse_command_line(argc, argv);
    switch (line.action) {
        case CommandLine::Action::kHelp: fputs(kHelp, out); return 0;
        case CommandLine::Action::kVersion: fputs("varlo " VARLO_VERSION "\n", out); return 0;
        case CommandLine::Action::kUnknownOption:
        case CommandLine::Action::kTooMany:
            fputs(line.action == CommandLine::Action::kTooMany ? "varlo: unexpected argument "
                                                               : "varlo: unknown option ",
                  err);
            put_shown(line.wrong, err);
            fputs("\nTry 'varlo --help'.\n", err);
            return 2;
        case CommandLine::Action::kRun: break;
    }
    // Every file of the program (data files, the folder's lock, printer.prn, the PDFs) is
    // named relative to the current directory, so entering the data directory is all it takes.
    int error = line.directory != nullptr ? enter_folder(line.directory) : 0;
    if (error != 0) {
        fputs("varlo: cannot use the directory '", err);
        put_shown(line.directory, err);
        fprintf(err, "': %s\n", strerror(error));
        return 2;
    }
    return kRunProgram;
}
