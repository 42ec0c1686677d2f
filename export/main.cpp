// varlo-export: writes the score books and the course directory of the current directory as
// CSV files for a spreadsheet.
#include <cstdio>

#include "export/command.h"

int main(int argc, char** argv) {
    return export_command(argc, argv, stdout, stderr);
}
