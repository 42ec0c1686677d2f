// The book the benchmarks run on: three players, one with 60 games, and 60 courses, written
// as the program's own file images into a directory.
#pragma once
#include <string>

// The slot of the player with the games (slot 0), and the number of games in his book.
inline constexpr int kBenchGames = 60;
inline constexpr int kBenchCourses = 60;

// Writes pl_names.seq, JOHN.seq, co_names.seq and places.rnd into dir. False on a failed write.
bool seed_book(const std::string& dir);
