// varlo-import: brings games, course directories and rosters from CSV files into a VARLO book.
#include <cstdio>

#include "import/command.h"

int main(int argc, char** argv) {
    return import_command(argc, argv, stdout, stderr);
}
