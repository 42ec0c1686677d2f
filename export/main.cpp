// varlo-export: writes the score books and the course directory of the current directory as
// CSV files for a spreadsheet.
#include <cstdio>

#include "export/command.h"
#include "helper/pdf_helper.h"

int main(int argc, char** argv) {
    // A hang-up or an interrupt while a chart is drawn ends its helper too.
    kill_helper_on_signals();
    return export_command(argc, argv, stdout, stderr);
}
