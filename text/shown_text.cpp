// Stored texts and outside bytes made safe to write: code page 437 in UTF-8, and escapes.
#include "text/shown_text.h"

#include <cstdio>
#include <cstring>

#include "text/cp437.h"

// Four independent converters turn raw bytes into text for different outputs, sharing no state.
// Each builds a new string in one pass and leaves its input untouched. Only this one decodes code
// page 437.
std::string stored_text(const char* text, size_t size) {
    // The size bound lets a field that fills its array without a zero be read.
    size_t n = strnlen(text, size);
    while (n > 0 && text[n - 1] == ' ') --n;
    std::string value;
    for (size_t i = 0; i < n; ++i) {
        char utf8[3];
        value.append(utf8, cp437_utf8(static_cast<unsigned char>(text[i]), utf8));
    }
    return value;
}

std::string markup_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c; break;
        }
    }
    return out;
}

std::string shown_bytes(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        // Where char is signed, 0xE9 would otherwise widen to ffffffe9 and be cut to "\xff".
        unsigned char c = static_cast<unsigned char>(ch);
        // Doubling keeps a literal backslash distinct from an escape.
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c <= 0x7E) {
            out += ch;
        } else {
            char hex[5];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

std::string csv_stem(std::string_view name) {
    std::string stem(name);
    for (size_t i = 0; i < stem.size(); ++i) {
        char c = stem[i];
        // Position matters only for "-" and ".": ".a-b c" gives "_a-b_c".
        bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || ((c == '-' || c == '.') && i > 0);
        if (!kept) stem[i] = '_';
    }
    return stem;
}
