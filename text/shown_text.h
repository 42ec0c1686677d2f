// Texts of the data files and from outside, as the command-line programs write them: a
// stored field in UTF-8 as the screen shows it, and any bytes safe for a terminal.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// A text field of a data file as the screen shows it: used only within its size and up to
// its zero, trailing blanks dropped, each byte its code page 437 character in UTF-8.
std::string stored_text(const char* text, size_t size);

// Text as markup (HTML or XML) holds it, as character data or a quoted attribute's value:
// & < > " ' as the references &amp; &lt; &gt; &quot; &#39;, every other byte as it is.
std::string markup_text(std::string_view text);

// The bytes as a message shows them: printable ASCII as it is, a backslash as "\\", and
// every other byte (controls, DEL, bytes from 0x80) as "\x" and two lower-case hex digits,
// so a name from a file can never drive the terminal.
std::string shown_bytes(std::string_view bytes);

// The start of a player's CSV file name, made from the score file's name without ".seq":
// letters, digits, "-", "_" and "." are kept, every other byte becomes "_", and so does a "."
// or "-" at the start (no hidden file, nothing that reads as an option). The exporter names
// the files so; the importer finds the player of a file by it.
std::string csv_stem(std::string_view name);
