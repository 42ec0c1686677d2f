// A run of varlo-export's command line inside the test, as the exporter's tests make it.
#pragma once
#include <string>
#include <vector>

// The exit status and what the run wrote on standard error and on standard output.
struct Exported {
    int status;
    std::string report;
    std::string out = "";
};
// Runs export_command with the arguments after the program's name.
Exported export_with(std::vector<std::string> args);
