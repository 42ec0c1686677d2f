// A run of varlo-import's command line inside the test, as the importer's tests make it.
#pragma once
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "records/game.h"
#include "tests/support/scripted_terminal.h"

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
// The book of the current folder exported into dir by varlo-export's CSV export, as a user
// would before importing it again; false with the export's report in *report.
bool export_into(const char* dir, std::string* report);
// The lines in use of a player's score file in the current folder ("JOHN" reads JOHN.seq).
std::vector<GameLine> games_of(const std::string& player);
// A stored text without its padding.
std::string unpadded(const char* text, size_t size);

// The seeded book in the current folder (JOHN, MARY and PETE; JOHN and MARY with books) and
// g.csv, a game for each of the three and one for ZOE, a new player whose name a save adds.
bool seed_four_games();

// A test in a fresh folder whose messages show texts as in the C locale.
class ImportFolderTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        setenv("LC_ALL", "C", 1);
    }
    void TearDown() override {
        unsetenv("LC_ALL");
        ConsoleTest::TearDown();
    }
};
