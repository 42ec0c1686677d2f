// A run of varlo-import's command line inside the test, as the importer's tests make it.
#pragma once
#include <map>
#include <string>
#include <vector>

// The exit status and what the run wrote on standard output and on standard error.
struct Imported {
    int status;
    std::string out, err;
};
// Runs import_command with the arguments after the program's name.
Imported import_with(std::vector<std::string> args);
// The data files of the current folder by name, with their contents: the lock file, which any
// run makes, the CSV files and the folders left out.
std::map<std::string, std::string> book_files();
