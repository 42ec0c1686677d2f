// A book to run the real program on (the benchmarks and the end-to-end tests): three players,
// one with 60 games, and 60 courses, written as the program's own file images into a directory.
#pragma once
#include <string>

// JOHN, in slot 0, has the games; MARY and PETE have no score file. Course i is "COURSE nn"
// (nn = i + 1) in directory slot and record i.
inline constexpr int kSeedGames = 60;
inline constexpr int kSeedCourses = 60;

// Writes pl_names.seq, JOHN.seq, co_names.seq and places.rnd into dir. False on a failed write.
bool seed_book(const std::string& dir);
