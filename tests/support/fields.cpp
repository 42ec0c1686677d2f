// Blank-padded text fields, filled and expected by the tests.
#include "tests/support/fields.h"

#include <cstring>
#include <stdexcept>

// Builds the fixed-width bytes of records by hand. Both set_text and padded refuse text that is
// too long before they subtract lengths, which would wrap round in size_t. In a 9-byte field "BOB"
// becomes 3 letters, 5 blanks and the zero.
void set_text(char* field, size_t size, const char* text) {
    size_t length = strlen(text);
    if (size == 0 || length > size - 1) throw std::length_error("text longer than its field");
    memset(field, ' ', size - 1);
    memcpy(field, text, length);
    field[size - 1] = '\0';
}

std::string padded(const std::string& text, size_t width) {
    if (text.size() > width) throw std::length_error("text wider than its field");
    return text + std::string(width - text.size(), ' ');
}

std::string blank_game_line_bytes() {
    std::string line = padded("", 12) + '\0' + padded("", 15) + '\0' + padded("", 14) + '\0';
    // The three texts take 13 + 16 + 15 = 44 bytes, so 80 zeros follow.
    return line + std::string(124 - line.size(), '\0');
}

std::string names_file(std::vector<const char*> names) {
    std::string bytes;
    for (int i = 0; i < 40; ++i) {
        char entry[9] = "        ";
        if (i < static_cast<int>(names.size())) memcpy(entry, names[i], strlen(names[i]));
        bytes.append(entry, 9);
    }
    return bytes;
}
