// The PDF helper: each print job's PDF is drawn by varlo-pdf, a small program of the project,
// so the program never maps the PDF renderer and its font stack, and a crash while drawing
// cannot leave the terminal raw. This header is the contract of both sides.
//
// One run of the helper per print job, in the data folder (its current directory):
//
//   varlo-pdf JOB CONDENSED NOW_MS
//
//   JOB        the job's name ("JOHN-history", "skins"); not empty. With exactly three
//              arguments they are always these three, so a job named like an option is a job.
//   CONDENSED  "1" when the printer was set to condensed print by hand, else "0".
//   NOW_MS     the local wall-clock time in milliseconds since the epoch (Device::now_ms),
//              in decimal with an optional "-": the file name's date and time come from it.
//   standard input   the job's bytes, to end of file: what went to "printer.prn".
//
// The helper makes the PDF as save_job_pdf does: a new file named by pdf_job_stem and
// pdf_job_name ("<stem>.pdf", else "-2", "-3" ...), put in place with link(), never over a
// file that is there. It answers on standard output with one line, a file name and "\n":
//
//   exit 0  the PDF was written under the name answered;
//   exit 1  it was not; the line, when there is one, names the file the job would have had;
//   exit 2  the arguments are wrong: no line, a usage message on standard error.
//
// "varlo-pdf --help" alone prints the usage and exits 0. The program reads nothing from the
// helper's standard error: it goes to /dev/null, never to the terminal.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr char kPdfHelperName[] = "varlo-pdf";
inline constexpr int kPdfHelperDrawn = 0;   // exit status: the PDF was written
inline constexpr int kPdfHelperFailed = 1;  // exit status: the PDF could not be written
inline constexpr int kPdfHelperUsage = 2;   // exit status: wrong arguments

// Where the program finds its helper. Tests point it at a helper of their own, or at none.
struct PdfHelperLookup {
    const char* path = nullptr;  // when set, the helper run instead of the one searched for
};
extern PdfHelperLookup pdf_helper_lookup;

// The helper of the program whose executable is exe, into path: "varlo-pdf" beside it (the
// build directory), else <exe dir>/../libexec/varlo/varlo-pdf (an installed tree that was
// moved), else the libexec directory the build was configured to install into. False when
// none of them is an executable file.
bool find_pdf_helper(const char* exe, char* path, size_t size);

// Draws one print job as a PDF in the current directory through the helper and waits for it.
// True when it did; written gets the PDF's name. When anything went wrong (no helper, it
// failed or died, its answer names no copy of this job) false, and written gets the name the
// job would have had ("<stem>.pdf").
bool draw_job_pdf(const char* job, const char* bytes, size_t n, bool condensed, int64_t now_ms,
                  char* written, size_t size);
