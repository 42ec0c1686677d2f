// varlo-pdf: draws one print job as a PDF file of the data folder, for the program, or one
// player's handicap chart as a PDF and an SVG document, for varlo-export. The arguments,
// input, answer and exit status are those of platform/pdf_helper.h and platform/chart_job.h.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pdf/chart_layout.h"
#include "pdf/chart_pdf.h"
#include "pdf/chart_svg.h"
#include "pdf/monospace_font.h"
#include "pdf/printer_pdf.h"
#include "platform/chart_job.h"
#include "platform/files.h"
#include "platform/pdf_helper.h"
#include "platform/pdf_name.h"

namespace {

constexpr char kUsage[] =
    "usage: varlo-pdf JOB CONDENSED NOW_MS < job\n"
    "       varlo-pdf --chart < chart\n"
    "Draws the print job read from standard input as a new PDF file in the current\n"
    "directory and prints its name. CONDENSED is 1 or 0; NOW_MS is the local time in\n"
    "milliseconds since the epoch, which dates the file name.\n"
    "With --chart, draws the handicap chart read from standard input and prints it as a\n"
    "PDF and an SVG document, each after a line of its kind and length; writes no file.\n";

struct JobArguments {
    const char* job = nullptr;
    bool condensed = false;
    long long now_ms = 0;
};

bool parse_arguments(int argc, char** argv, JobArguments& args) {
    if (argc != 4 || argv[1][0] == '\0') return false;
    args.job = argv[1];
    if (strcmp(argv[2], "0") != 0 && strcmp(argv[2], "1") != 0) return false;
    args.condensed = argv[2][0] == '1';
    char* end = nullptr;
    errno = 0;
    args.now_ms = strtoll(argv[3], &end, 10);
    return end != argv[3] && *end == '\0' && errno == 0;
}

bool read_all(int fd, std::string& bytes) {
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

// The chart job: the answer goes out whole or not at all.
int draw_chart() {
    std::string input, pdf;
    ChartJob job;
    if (!read_all(STDIN_FILENO, input) || !read_chart_job(input, job)) return kPdfHelperFailed;
    ChartDrawing drawing = lay_out_chart(job);
    if (!render_chart_pdf(drawing, pdf)) return kPdfHelperFailed;
    std::string answer = chart_answer(pdf, render_chart_svg(drawing));
    return file_write_all(STDOUT_FILENO, answer.data(), answer.size()) ? kPdfHelperDrawn
                                                                       : kPdfHelperFailed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], kChartOption) == 0) {
        signal(SIGPIPE, SIG_IGN);
        report_monospace(find_monospace(), stderr);
        return draw_chart();
    }
    JobArguments args;
    if (!parse_arguments(argc, argv, args)) {
        fputs(kUsage, stderr);
        return kPdfHelperUsage;
    }
    // A full disk or a file size limit shows as a failed write, so the temporary file is
    // removed; a program gone before the answer costs only the answer.
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    report_monospace(find_monospace(), stderr);
    char written[kMaxFileName + 32];
    std::string bytes;
    bool saved = false;
    if (read_all(STDIN_FILENO, bytes)) {
        saved = save_job_pdf(args.job, bytes.data(), bytes.size(), args.condensed, args.now_ms,
                             written, sizeof written);
    } else {
        char stem[96];
        pdf_job_stem(args.job, args.now_ms, stem, sizeof stem);
        pdf_job_name(stem, 1, written, sizeof written);
    }
    printf("%s\n", written);
    fflush(stdout);  // the answer is out before anything that runs at exit
    return saved ? kPdfHelperDrawn : kPdfHelperFailed;
}
