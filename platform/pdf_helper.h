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
// "varlo-pdf --help" alone prints the usage and exits 0; "varlo-pdf --chart" draws a handicap
// chart for varlo-export, as platform/chart_job.h says. The program reads nothing from the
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
// The helper of the running program into path: pdf_helper_lookup.path when set, else what
// find_pdf_helper finds for the program's own executable. False when there is none, or the
// one set is no executable file.
bool locate_pdf_helper(char* path, size_t size);

// Takes the helper's standard output as it comes, n bytes at a time.
struct HelperOutput {
    void (*take)(void* context, const char* bytes, size_t n);
    void* context;
};
struct HelperRun {
    bool started = false;  // the helper was started
    bool fed = false;      // it took all of its input
    int status = -1;       // its exit status; -1 when it was not started or did not exit
};
// Runs the helper at path with argv (argv[0] first, nullptr last) and nothing of the
// program's but two pipes and /dev/null, feeds it the n bytes of input while taking all its
// output, and waits for it to end. A helper that stops reading, or ends early, costs only
// its run: SIGPIPE never reaches the program.
HelperRun run_pdf_helper(const char* path, char* const argv[], const char* input, size_t n,
                         HelperOutput output);

// Draws one print job as a PDF in the current directory through the helper and waits for it.
// True when it did; written gets the PDF's name. When anything went wrong (no helper, it
// failed or died, its answer names no copy of this job) false, and written gets the name the
// job would have had ("<stem>.pdf").
bool draw_job_pdf(const char* job, const char* bytes, size_t n, bool condensed, int64_t now_ms,
                  char* written, size_t size);
