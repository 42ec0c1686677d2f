// The varlo command line, acted on before the terminal is opened: the help, the version, and
// the data directory the program keeps its files in.
#pragma once
#include <cstdio>

// What the arguments ask for.
struct CommandLine {
    enum class Action {
        kRun,            // run the program, in directory when one is named
        kHelp,           // --help or -h
        kVersion,        // --version
        kUnknownOption,  // wrong is an option the program does not have
        kTooMany,        // wrong is a second directory
    };
    Action action = Action::kRun;
    const char* directory = nullptr;  // kRun: the data directory named, nullptr for the current
    const char* wrong = nullptr;      // the argument refused
};

// Reads the arguments of main from left to right: --help, -h and --version act at once, "--"
// ends the options (what follows is a directory even when it starts with "-"), and one
// argument that is no option names the data directory. The first argument that decides
// (help, version, or a wrong one) is the answer.
CommandLine parse_command_line(int argc, char* const* argv);

// Returned by start_command_line when the program is to run.
inline constexpr int kRunProgram = -1;

// Acts on the command line: prints the help or the version on out (status 0), a wrong
// command line with the help on err (status 2), or changes into the data directory named, a
// directory that cannot be entered (missing, no directory, not searchable) said on err
// (status 2). Returns the exit status to end with, or kRunProgram.
int start_command_line(int argc, char* const* argv, FILE* out, FILE* err);
