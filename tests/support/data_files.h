// What the data files of a directory should look like: the exact size of each kind of file,
// the files of a directory with their contents, and the save's temporary files.
#pragma once
#include <cstddef>
#include <map>
#include <set>
#include <string>

// The size a data file must have, by its name regardless of case: 360 for "pl_names.seq",
// 2 280 for "co_names.seq", 58 680 for "places.rnd", 14 880 for any other ".seq" (a score
// file); 0 for a name that is no data file.
size_t exact_size(const std::string& name);
// A temporary file of a save: "." + the file's name + "." + machine + "." + process + "." +
// count + ".tmp".
bool is_save_temporary(const std::string& name);
// The names of every entry of the directory, not "." and "..".
std::set<std::string> directory_names(const std::string& dir);
// Every entry of the directory (not "." and ".."), with the contents of the regular files.
std::map<std::string, std::string> directory_files(const std::string& dir);
// The entries of the directory whose size is not the exact size of their kind, or that are
// neither data files nor allowed, one "name (size)" per line; empty when all is well.
std::string wrong_sizes(const std::string& dir);
// A new empty directory; in memory (/dev/shm) when asked and possible, since every save
// syncs and a disk makes that slow. Throws when none can be made.
std::string make_scratch_dir(bool in_memory);
