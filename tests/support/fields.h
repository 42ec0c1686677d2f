// Text fields of the records as the data files hold them: the text padded with blanks and
// ended by a zero.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Writes the text into a field of size bytes: the text, blanks up to size - 1, then the zero.
// Throws when the text does not fit.
void set_text(char* field, size_t size, const char* text);
// The same for a field declared as an array, its size taken from its type.
template <size_t N>
void set_text(char (&field)[N], const char* text) {
    set_text(field, N, text);
}
// The text followed by blanks up to width characters, without the zero.
std::string padded(const std::string& text, size_t width);
// The 124 bytes of a blank game line as a score file holds it, built here by hand: 12, 15 and
// 14 blanks, each with its zero, then every number 0.
std::string blank_game_line_bytes();

// The 360 bytes of a "pl_names.seq" with the names from slot 0 on and the rest blank: each
// name (at most 8 bytes, any bytes) blank-padded to 8 and ended by its zero.
std::string names_file(std::vector<const char*> names);
