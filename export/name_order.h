// Names in the order people sort them: letter case and accents ignored, the stored bytes
// only as the last tie-break.
#pragma once
#include <string>
#include <string_view>

// A stored name (code page 437 bytes) folded for sorting: every letter of the code page as
// its base letter in small case ("É" and "e" both "e", "ß" as "ss", "æ" as "ae"); any other
// byte as it is.
std::string folded_name(std::string_view stored);
// True when the stored name a sorts before b: by their folded forms, then by their bytes.
bool name_before(std::string_view a, std::string_view b);
