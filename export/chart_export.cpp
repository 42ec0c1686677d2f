// A player's chart job made from the book, and the run of the helper on every job.
#include "export/chart_export.h"

#include <cmath>
#include <string_view>

#include "export/csv_export.h"

namespace {

// Turns a player's game lines into a chart job and has the helper draw it as a PDF and an SVG.
// draw_charts hands its jobs one by one to draw_chart, which sends the job's text to the helper
// and gathers the answer through append, whose context must point to the std::string that grows.
void append(void* context, const char* bytes, size_t n) {
    static_cast<std::string*>(context)->append(bytes, n);
}

}  // namespace

ChartJob chart_job(const std::string& player, const GameLine* lines) {
    ChartJob job;
    job.player = player;
    for (int i = 0; i < kGameLines; ++i) {
        const GameLine& g = lines[i];
        // NaN does not equal 0, so the zero test alone would let such a line into the chart.
        if (g.running_handicap == 0 || !std::isfinite(g.running_handicap) ||
            !std::isfinite(g.over_par))
            continue;
        std::string date = stored_text(g.date, sizeof g.date);
        // For a date of blanks only the search gives npos, and erase(0, npos) leaves an empty
        // string.
        date.erase(0, date.find_first_not_of(' '));
        job.games.push_back({g.running_handicap, g.over_par, std::move(date)});
    }
    return job;
}

namespace {

// Why the jobs that got no part of the answer were not drawn: how the run ended, else (it
// exited 0 but answered short, or something else) no PDF.
HelperMiss run_miss(const HelperRun& run) {
    if (run.miss != HelperMiss::kNone) return run.miss;
    return run.status == kPdfHelperDrawn ? HelperMiss::kNoPdf : HelperMiss::kFailed;
}

// Reads the parts of the answer into the charts of the jobs sent, in order, as far as they
// are of the form; returns how many were read. An answer with more parts than jobs (or
// anything after the last) belongs to other jobs: none of it counts.
size_t take_parts(std::string_view answer, const std::vector<size_t>& sent, ChartForms forms,
                  std::vector<DrawnChart>& charts) {
    size_t k = 0;
    for (; k < sent.size(); ++k) {
        DrawnChart& c = charts[sent[k]];
        ChartPart part = take_chart_part(answer, forms, c.pdf, c.svg, c.phone);
        if (part == ChartPart::kMalformed) break;
        c.miss = part == ChartPart::kNotDrawn            ? HelperMiss::kFailed
                 : forms.pdf && !is_chart_pdf(c.pdf)     ? HelperMiss::kNoPdf
                 : !is_chart_svg(c.svg)                  ? HelperMiss::kNoSvg
                 : forms.phone && !is_chart_svg(c.phone) ? HelperMiss::kNoSvg
                                                         : HelperMiss::kNone;
        if (c.miss != HelperMiss::kNone) c.pdf.clear(), c.svg.clear(), c.phone.clear();
    }
    if (k == sent.size() && !answer.empty()) k = 0;
    return k;
}

}  // namespace

int start_chart_helper(StartedHelper& run, const char* helper, ChartForms forms) {
    std::vector<char*> argv = {const_cast<char*>(kPdfHelperName), const_cast<char*>(kChartOption)};
    if (!forms.pdf) argv.push_back(const_cast<char*>(kChartNoPdfOption));
    if (forms.phone) argv.push_back(const_cast<char*>(kChartPhoneOption));
    argv.push_back(nullptr);
    return run.start(helper, argv.data());
}

namespace {

// The run's input: the texts of the jobs that the helper reads as one job each (a text with
// a line break would make two, so it is not sent: every part of the answer stays with its own
// job); sent gets the index of each job sent.
std::string chart_input(const std::vector<ChartJob>& jobs, std::vector<size_t>& sent) {
    std::string input;
    for (size_t i = 0; i < jobs.size(); ++i) {
        std::string text = chart_job_text(jobs[i]);
        ChartJob back;
        if (!read_chart_job(text, back)) continue;
        input += text;
        sent.push_back(i);
    }
    return input;
}

// The charts of the jobs sent from the run of the started helper on input.
std::vector<DrawnChart> answered(StartedHelper& run, const std::string& input,
                                 const std::vector<size_t>& sent, size_t jobs, const char* what,
                                 ChartForms forms, HelperMeanwhile meanwhile) {
    std::vector<DrawnChart> charts(jobs);
    std::string answer;
    HelperRun ran = run.run(input.data(), input.size(), {append, &answer},
                            chart_answer_cap(sent.size()), what, meanwhile);
    // A helper that exited without taking all of its input answered some other input.
    size_t read =
        ran.miss == HelperMiss::kNone && !ran.fed ? 0 : take_parts(answer, sent, forms, charts);
    HelperMiss rest = run_miss(ran);
    for (size_t k = read; k < sent.size(); ++k) charts[sent[k]] = DrawnChart{rest, {}, {}, {}};
    return charts;
}

}  // namespace

std::vector<DrawnChart> draw_charts(StartedHelper& run, const std::vector<ChartJob>& jobs,
                                    const char* what, ChartForms forms, HelperMeanwhile meanwhile) {
    std::vector<size_t> sent;
    std::string input = chart_input(jobs, sent);
    if (sent.empty()) return std::vector<DrawnChart>(jobs.size());
    return answered(run, input, sent, jobs.size(), what, forms, meanwhile);
}

std::vector<DrawnChart> draw_charts(const char* helper, const std::vector<ChartJob>& jobs,
                                    const char* what, ChartForms forms, HelperMeanwhile meanwhile) {
    std::vector<size_t> sent;
    std::string input = chart_input(jobs, sent);
    if (sent.empty()) return std::vector<DrawnChart>(jobs.size());  // no helper started
    StartedHelper run;
    start_chart_helper(run, helper, forms);
    return answered(run, input, sent, jobs.size(), what, forms, meanwhile);
}
