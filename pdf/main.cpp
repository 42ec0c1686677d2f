// varlo-pdf: draws one print job as a PDF file of the data folder, for the program, or the
// players' handicap charts, each as a PDF and an SVG document, for varlo-export. The arguments,
// input, answer and exit status are those of helper/pdf_helper.h and helper/chart_job.h.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "helper/chart_job.h"
#include "helper/pdf_helper.h"
#include "helper/pdf_name.h"
#include "pdf/chart_layout.h"
#include "pdf/chart_pdf.h"
#include "pdf/chart_svg.h"
#include "pdf/monospace_font.h"
#include "pdf/printer_pdf.h"
#include "storage/bounded_wait.h"
#include "storage/files.h"

namespace {

constexpr char kUsage[] =
    "usage: varlo-pdf JOB CONDENSED NOW_MS < job\n"
    "       varlo-pdf --chart [--no-pdf] [--phone] < chart\n"
    "Draws the print job read from standard input as a new PDF file in the current\n"
    "directory and prints its name. CONDENSED is 1 or 0; NOW_MS is the local time in\n"
    "milliseconds since the epoch, which dates the file name.\n"
    "With --chart, draws each handicap chart read from standard input and prints it as\n"
    "a PDF and an SVG document, each after a line of its kind and length (\"none\" for a\n"
    "chart that cannot be drawn); writes no file. --no-pdf leaves the PDF out, --phone\n"
    "adds the chart's phone form as a third document, an SVG.\n";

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

// A run of the helper ends by the limit its caller gives a whole run (who kills it then): its
// own waits, for its job and for the drawers' shares, end by the same time.
struct RunLimit {
    int64_t until_ms = 0;  // on wait_clock_ms()
};
RunLimit run_limit;

// Everything fd gives up to its end; false on a read error or when the run's limit comes first.
bool read_all(int fd, std::string& bytes) {
    char buffer[1 << 16];
    for (;;) {
        const int64_t left = run_limit.until_ms - wait_clock_ms();
        if (left <= 0) return false;
        pollfd ready{fd, POLLIN, 0};
        int n = poll(&ready, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

// One job's part of the answer into part: its chart, or false when it is not of the form or
// could not be drawn.
bool draw_chart(std::string_view text, ChartForms forms, std::string& part) {
    ChartJob job;
    std::string pdf;
    if (!read_chart_job(text, job)) return false;
    ChartDrawing drawing = lay_out_chart(job);
    if (forms.pdf && !render_chart_pdf(drawing, pdf)) return false;
    std::string phone = forms.phone ? render_chart_svg(lay_out_chart(job, ChartForm::kPhone)) : "";
    part = chart_answer(forms, pdf, render_chart_svg(drawing), phone);
    return true;
}

// The parts of jobs, with a marker for each job not drawn, appended to answer; true when one
// was drawn.
bool draw_parts(const std::vector<std::string_view>& jobs, ChartForms forms, std::string& answer) {
    bool drawn = false;
    std::string part;
    for (std::string_view job : jobs) {
        bool ok = draw_chart(job, forms, part);
        answer += ok ? part : kChartNotDrawn;
        drawn |= ok;
    }
    return drawn;
}

// A process of the helper's own drawing a later share of the jobs, so that more cores draw
// at once. It writes its parts whole when done (exit 0 when one was drawn), and is killed
// with the helper's group.
struct Drawer {
    pid_t pid = -1;
    int answer = -1;  // its parts come through here
    std::vector<std::string_view> jobs;
};

// Starts a drawer on jobs; false when it cannot (the caller draws them itself).
bool start_drawer(Drawer& d, ChartForms forms) {
    int out[2];
    if (pipe(out) != 0) return false;
    // Room for a whole share (some 85 kB a chart), so a drawer done early ends without waiting
    // for the helper to read the shares before its own; the default where no more is allowed.
    fcntl(out[0], F_SETPIPE_SZ, 1 << 20);
    fflush(nullptr);
    const pid_t helper = getpid();
    d.pid = fork();
    if (d.pid < 0) {
        close(out[0]);
        close(out[1]);
        return false;
    }
    if (d.pid == 0) {
        // It ends with the helper, and holds nothing of the helper's answer.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != helper) _exit(kPdfHelperFailed);
        close(out[0]);
        close(STDOUT_FILENO);
        std::string parts;
        bool drawn = draw_parts(d.jobs, forms, parts);
        bool sent = file_write_all(out[1], parts.data(), parts.size());
        _exit(sent && drawn ? kPdfHelperDrawn : kPdfHelperFailed);
    }
    close(out[1]);
    d.answer = out[0];
    return true;
}

// The drawer's parts, once it has ended; a marker for each of its jobs when it ended other
// than by itself or its answer did not come whole. True when one of its charts was drawn.
bool drawer_parts(Drawer& d, std::string& answer) {
    std::string parts;
    bool read = read_all(d.answer, parts);
    close(d.answer);
    // A share that did not come whole in time is not waited for any longer.
    if (!read) kill(d.pid, SIGKILL);
    const int status = reap_within(d.pid, wait_limits.reap_ms);
    bool ended_well =
        read && status != -1 && WIFEXITED(status) &&
        (WEXITSTATUS(status) == kPdfHelperDrawn || WEXITSTATUS(status) == kPdfHelperFailed);
    if (!ended_well) {
        for (size_t i = 0; i < d.jobs.size(); ++i) answer += kChartNotDrawn;
        return false;
    }
    answer += parts;
    return WEXITSTATUS(status) == kPdfHelperDrawn;
}

// The cores this process may run on.
int usable_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set);
}

// The processes that draw a run's charts, the helper's own first: as many as it has cores,
// up to eight, and no more than there are jobs.
constexpr int kMostDrawers = 8;

// The chart jobs, each part of the helper's own share written as soon as it is drawn, the
// drawers' shares after it in order once each is done. The markers of jobs not drawn wait
// for the first chart drawn: a run that draws none answers nothing and fails.
int draw_charts(ChartForms forms) {
    std::string input;
    std::vector<std::string_view> jobs;
    if (!read_all(STDIN_FILENO, input) || !split_chart_jobs(input, jobs)) return kPdfHelperFailed;
    const size_t shares = std::min<size_t>(std::min(usable_cores(), kMostDrawers), jobs.size());
    Drawer drawers[kMostDrawers - 1];
    size_t own = jobs.size();  // the jobs the helper draws itself, from the first
    for (size_t k = shares; k > 1; --k) {
        Drawer& d = drawers[k - 2];
        size_t from = jobs.size() * (k - 1) / shares;
        d.jobs.assign(jobs.begin() + static_cast<long>(from),
                      jobs.begin() + static_cast<long>(own));
        if (start_drawer(d, forms)) own = from;
    }
    jobs.resize(own);
    std::string waiting, part;  // the markers not yet written; a chart's part
    bool drawn = false;
    for (std::string_view job : jobs) {
        if (!draw_chart(job, forms, part)) {
            waiting += kChartNotDrawn;
            if (!drawn) continue;
            part.clear();
        }
        drawn = true;
        waiting += part;
        if (!file_write_all(STDOUT_FILENO, waiting.data(), waiting.size())) return kPdfHelperFailed;
        waiting.clear();
    }
    for (Drawer& d : drawers)
        if (d.pid > 0) drawn |= drawer_parts(d, waiting);
    if (drawn && !file_write_all(STDOUT_FILENO, waiting.data(), waiting.size()))
        return kPdfHelperFailed;
    return drawn ? kPdfHelperDrawn : kPdfHelperFailed;
}

}  // namespace

int main(int argc, char** argv) {
    run_limit.until_ms = wait_clock_ms() + wait_limits.helper_ms;
    // The helper ends with the program that started it, even one killed with no time to
    // end it; a parent already gone before this line is met as a closed pipe.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) return kPdfHelperFailed;
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        fputs(kUsage, stdout);
        return 0;
    }
    if (argc >= 2 && strcmp(argv[1], kChartOption) == 0) {
        ChartForms forms;
        for (int i = 2; i < argc; ++i) {
            if (strcmp(argv[i], kChartNoPdfOption) == 0) {
                forms.pdf = false;
            } else if (strcmp(argv[i], kChartPhoneOption) == 0) {
                forms.phone = true;
            } else {
                fputs(kUsage, stderr);
                return kPdfHelperUsage;
            }
        }
        signal(SIGPIPE, SIG_IGN);
        if (forms.pdf) report_monospace(find_monospace(), stderr);
        return draw_charts(forms);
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
