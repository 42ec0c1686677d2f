// The data files in the current directory. A name is matched regardless of letter case (the
// exact name first, else the one file whose name matches it ignoring case), so a book copied
// from a system with upper-case names opens and is saved back under its own name. Whole-file
// saves go through a temporary file and a rename, so a crash or a full disk never leaves a
// half-written file.
#pragma once
#include <cstddef>
#include <cstdio>

// Longest file name the program uses, with its terminating zero.
inline constexpr size_t kMaxFileName = 64;

// Puts into actual the name under which name exists in the current directory (the exact
// name, else the one that matches ignoring case); name itself when there is none.
// Refuses (false) a name that is empty, too long, or holds "/" or is "." or "..".
bool resolve_name(const char* name, char* actual, size_t size);
// How a name is matched: regardless of letter case as resolve_name does, or exactly (for a
// name already resolved by its caller).
enum class NameMatch { kAnyCase, kExact };

// Opens name with an fopen mode; nullptr when it does not open or is no regular file.
FILE* file_open(const char* name, const char* mode, NameMatch match = NameMatch::kAnyCase);
// Reads up to size bytes of the file into buffer. Returns the bytes read, or -1 when the
// file does not open; the bytes past a short file are left as they were.
long file_read(const char* name, void* buffer, size_t size, NameMatch match = NameMatch::kAnyCase);
// Creates a new empty temporary file beside the file named target, named
// ".<target>.<process>.<count>.tmp"; returns its descriptor (-1 on failure) and its name.
int file_create_temp(const char* target, char* temp, size_t size);
// Writes all size bytes to fd, going on after short writes; false when a write fails.
bool file_write_all(int fd, const void* data, size_t size);
// Removes the temporary files that a process killed in the middle of a save left behind
// (those whose process no longer runs). Called once at start-up.
void remove_stale_temporaries();
// Writes size bytes as the whole file through a temporary file and a rename. False when it
// could not be saved; the file on disk is then as it was.
bool file_save(const char* name, const void* data, size_t size,
               NameMatch match = NameMatch::kAnyCase);
