// The folding of code page 437's letters to their base letters.
#include "export/name_order.h"

namespace {

// The base letters of the code page's letters 0x80 to 0xA5, in small case.
const char* const kHighLetters[0xA6 - 0x80] = {
    "c", "u",  "e",  "a",     "a",     "a",     "a",     "c",
    "e", "e",  "e",  "i",     "i",     "i",     "a",     "a",  // 0x80
    "e", "ae", "ae", "o",     "o",     "o",     "u",     "u",
    "y", "o",  "u",  nullptr, nullptr, nullptr, nullptr, "f",  // 0x90
    "a", "i",  "o",  "u",     "n",     "n",                    // 0xA0
};

}  // namespace

std::string folded_name(std::string_view stored) {
    std::string out;
    for (char c : stored) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b >= 'A' && b <= 'Z')
            out += static_cast<char>(b - 'A' + 'a');
        else if (b >= 0x80 && b < 0xA6 && kHighLetters[b - 0x80] != nullptr)
            out += kHighLetters[b - 0x80];
        else if (b == 0xE1)  // sharp s
            out += "ss";
        else
            out += c;
    }
    return out;
}

bool name_before(std::string_view a, std::string_view b) {
    std::string fa = folded_name(a), fb = folded_name(b);
    if (fa != fb) return fa < fb;
    return a < b;
}
