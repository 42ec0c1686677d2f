// What a print job puts on paper: the printer's control bytes interpreted (condensed print
// and its cancel, form feed, line feeds at 6 lines per inch on 66-line continuous paper, a
// line longer than the carriage wrapping), and the pages drawn as a PDF file.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct PrintRun {
    double column_in;  // inches from the left margin
    bool condensed;    // 17.14 characters per inch, else 10
    std::string text;  // code page 437 bytes
};
struct PrintLine {
    std::vector<PrintRun> runs;
};
struct PrintPage {
    std::vector<PrintLine> lines;  // at most 66
};

inline constexpr int kPrintLinesPerPage = 66;
inline constexpr double kCarriageInches = 8.0;

// condensed: the printer was set to condensed print by hand before the job.
std::vector<PrintPage> interpret_printer(const char* bytes, size_t n, bool condensed = false);
// Draws the pages on US letter in the monospace font (monospace_font.h; selectable text),
// each character one print pitch wide, into the file fd is open on. False when anything could
// not be written.
bool render_pdf(const std::vector<PrintPage>& pages, int fd);
// Makes the job a new PDF file in the current directory named as pdf_job_stem and
// pdf_job_name say ("<job>-YYYYMMDD-HHMM.pdf" from the local time now_ms, with "-2", "-3" ...
// when that name is taken: an existing file is never overwritten). The chosen name goes into
// written; on failure the first name, the one the job would have had.
bool save_job_pdf(const char* job, const char* bytes, size_t n, bool condensed, long long now_ms,
                  char* written, size_t size);
