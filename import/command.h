// The varlo-import command line: options, the CSV files read, then the import.
#pragma once
#include <cstdio>

// Runs varlo-import with argv; returns the exit status (2 for a wrong command line).
int import_command(int argc, char** argv, FILE* out, FILE* err);
