// The varlo-export command line: its options, its help and its exit status.
#pragma once
#include <cstdio>

// Runs varlo-export with the arguments of main: the help on out, problems on err. Returns
// the exit status: 0 when everything was exported, 1 when something was not, 2 on a wrong
// command line.
int export_command(int argc, char** argv, FILE* out, FILE* err);
