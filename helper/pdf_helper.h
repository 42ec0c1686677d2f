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
// chart for varlo-export, as helper/chart_job.h says. The program reads nothing from the
// helper's standard error: it goes to /dev/null, never to the terminal.
//
// Each run is bounded: it has wait_limits.helper_ms (5 s; a real job takes under 0.2 s),
// its answer a cap, and a helper past either is killed with its process group, as it is
// when the user gives up (Esc) or the program is hung up or ended.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>

inline constexpr char kPdfHelperName[] = "varlo-pdf";
inline constexpr int kPdfHelperDrawn = 0;   // exit status: the PDF was written
inline constexpr int kPdfHelperFailed = 1;  // exit status: the PDF could not be written
inline constexpr int kPdfHelperUsage = 2;   // exit status: wrong arguments

// A print job's answer is one short line: a longer one is no answer, and its helper is
// stopped there (a chart's answer has its own cap, helper/chart_job.h).
inline constexpr size_t kMaxJobAnswer = 256;

// Why a drawing of the helper was not had; kNone when it was (or, for a lookup, when the
// helper was found).
enum class HelperMiss {
    kNone,
    kNotFound,       // no helper where it is looked for
    kNotExecutable,  // a file there that cannot be run
    kFailed,         // it could not be started, or exited with a failure
    kCrashed,        // a signal ended it
    kTimedOut,       // it ran past wait_limits.helper_ms and was stopped
    kGaveUp,         // the user gave up waiting (Esc) and it was stopped
    kNoPdf,          // it answered no usable PDF (or an answer past its cap, and was stopped)
    kNoSvg,          // a chart's answer held no usable SVG
};
// The reason in a few words for the messages of both programs: "varlo-pdf not found",
// "varlo-pdf not executable", "varlo-pdf failed", "varlo-pdf crashed", "took longer than 5 s"
// (the limit in force), "gave up", "varlo-pdf gave no PDF", "varlo-pdf gave no SVG".
void helper_miss_text(HelperMiss miss, char* text, size_t size);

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
// find_pdf_helper finds for the program's own executable. kNone when there is one; else
// kNotFound, or kNotExecutable when a file is there that cannot be run.
HelperMiss locate_pdf_helper(char* path, size_t size);

// Takes the helper's standard output as it comes, n bytes at a time.
struct HelperOutput {
    void (*take)(void* context, const char* bytes, size_t n);
    void* context;
};
struct HelperRun {
    HelperMiss miss = HelperMiss::kFailed;  // kNone when it exited by itself with status
    bool fed = false;                       // it took all of its input
    int status = -1;                        // its exit status when it exited by itself
};
// Runs the helper at path with argv (argv[0] first, nullptr last) and nothing of the
// program's but two pipes and /dev/null, in a process group (and session) of its own, feeds
// it the n bytes of input while taking its output, and waits for it to end as a bounded
// wait on what ("NAME.pdf to be drawn"), wait_limits.helper_ms at most. It is stopped, with
// every process of its group, when the limit passes, when the user gives up, when its output
// passes cap bytes (output never gets more than cap), and when it has exited: a child left
// holding its output ends with it. Meanwhile the program is the reaper of the helper's
// descendants (PR_SET_CHILD_SUBREAPER), so one that left the group (setsid) comes to it, and
// ends with the helper too. A helper that stops reading, or ends early, costs only its run:
// SIGPIPE never reaches the program.
//
// meanwhile, when given, is the caller's own work, done once while the helper draws: after
// all of its input is sent, before its answer is waited for (never when the helper did not
// start or ended before it took its input). Its time counts in the limit.
struct HelperMeanwhile {
    void (*work)(void* context) = nullptr;
    void* context = nullptr;
};
HelperRun run_pdf_helper(const char* path, char* const argv[], const char* input, size_t n,
                         HelperOutput output, size_t cap, const char* what,
                         HelperMeanwhile meanwhile = HelperMeanwhile{});
// The same run in two steps, so that the helper loads while the caller still makes its
// input: start() starts it as above (0, or the errno value of what failed) and the program is
// its descendants' reaper from then on; run() feeds it and waits for it, once, with the limit
// counted from there. A helper started and never run is killed with its group and reaped
// when the object goes.
class StartedHelper {
  public:
    StartedHelper();
    ~StartedHelper();
    StartedHelper(const StartedHelper&) = delete;
    StartedHelper& operator=(const StartedHelper&) = delete;
    int start(const char* path, char* const argv[]);
    // True when started and not yet run.
    bool started() const;
    HelperRun run(const char* input, size_t n, HelperOutput output, size_t cap,
                  const char* what, HelperMeanwhile meanwhile = HelperMeanwhile{});

  private:
    struct State;
    std::unique_ptr<State> state_;
};
// Reaps the child pid once it has ended, looking every 2 ms for at most limit_ms: its wait
// status, or -1 when it has not ended by then (it is left to end by itself).
int reap_within(pid_t pid, int limit_ms);
// Stops the helper that runs now, if any, with its whole process group: for the ends of the
// program that do not come back (a hang-up, SIGTERM, SIGINT). Async-signal-safe.
void kill_running_helper();
// The same, and then, outside any signal handler, ends and reaps every descendant of the helper
// that left its group (the program is their reaper while a helper runs), bounded by
// wait_limits.reap_ms. The program's end on a signal calls it.
void end_running_helper();
// For varlo-export: SIGHUP, SIGTERM and SIGINT stop the running helper's group, then end the
// program as the signal would have.
void kill_helper_on_signals();

// Draws one print job as a PDF in the current directory through the helper and waits for it.
// kNone when it did; written gets the PDF's name. Otherwise why not, and written gets the
// name the job would get now: the first of "<stem>.pdf", "<stem>-2.pdf" ... that is not there
// (never an earlier job's PDF). The PDF counts as drawn only when the helper exited 0 with a
// line naming a copy of the job that is a regular file beginning with "%PDF-". The answer is
// kept in last_job_pdf too.
HelperMiss draw_job_pdf(const char* job, const char* bytes, size_t n, bool condensed,
                        int64_t now_ms, char* written, size_t size);

// Why the last print job's PDF was not drawn, as draw_job_pdf left it (written there alone):
// Device::finish_job says only whether, and the job's report on row 25 says why.
struct LastJobPdf {
    HelperMiss miss = HelperMiss::kNone;  // kNone when it was drawn (or none was asked for)
};
extern LastJobPdf last_job_pdf;
