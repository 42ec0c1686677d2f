// The fault the link check must catch: a float read with std::from_chars, which brings
// libstdc++'s locale and memory-resource machinery, and with it the maths library.
#include <charconv>
#include <cmath>
#include <cstring>

int main(int argc, char** argv) {
    float value = 0;
    std::from_chars(argv[0], argv[0] + strlen(argv[0]), value);
    return std::isfinite(std::sqrt(value)) && argc > 1;
}
