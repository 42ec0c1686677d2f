// What the benchmarks of the import and the export share: a full book as CSV files (40
// players of 120 games each and a course directory of 120 courses), and a timed run of a
// program.
#pragma once
#include <string>
#include <vector>

inline constexpr int kCsvBookPlayers = 40;
inline constexpr int kCsvBookGames = 120;  // each player's
inline constexpr int kCsvBookCourses = 120;

// Writes courses.csv and P0-games.csv ... P39-games.csv into dir, each game played on one of
// the courses; returns their paths, courses.csv first.
std::vector<std::string> write_csv_book(const std::string& dir);

// Runs args[0] with args (its standard output to /dev/null) and waits for it; its time from
// start to end in milliseconds, or -1 when it could not be started or did not exit 0.
double timed_run(const std::vector<std::string>& args);
