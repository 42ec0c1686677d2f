// A player's chart: the job made from the book, and the helper's run on it.
#include "export/chart_export.h"

#include <cmath>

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

HelperMiss draw_chart(const char* helper, const ChartJob& job, const char* what, std::string& pdf,
                      std::string& svg) {
    std::string input = chart_job_text(job), answer;
    char* argv[] = {const_cast<char*>(kPdfHelperName), const_cast<char*>(kChartOption), nullptr};
    HelperRun run = run_pdf_helper(helper, argv, input.data(), input.size(), {append, &answer},
                                   kMaxChartAnswer, what);
    if (run.miss != HelperMiss::kNone) return run.miss;
    if (run.status != kPdfHelperDrawn) return HelperMiss::kFailed;
    if (!run.fed || !read_chart_answer(answer, pdf, svg) || !is_chart_pdf(pdf))
        return HelperMiss::kNoPdf;
    // pdf and svg are already filled here, so a caller must go by the result and not by whether
    // they hold text.
    return is_chart_svg(svg) ? HelperMiss::kNone : HelperMiss::kNoSvg;
}

std::vector<DrawnChart> draw_charts(const char* helper, const std::vector<ChartJob>& jobs,
                                    const char* what) {
    std::vector<DrawnChart> drawn(jobs.size());
    HelperMiss stuck = HelperMiss::kNone;
    for (size_t i = 0; i < jobs.size(); ++i) {
        DrawnChart& d = drawn[i];
        d.miss =
            stuck != HelperMiss::kNone ? stuck : draw_chart(helper, jobs[i], what, d.pdf, d.svg);
        // Only a timeout carries over to the later jobs; after any other miss the next job still
        // gets its own run.
        if (d.miss == HelperMiss::kTimedOut) stuck = d.miss;
    }
    return drawn;
}
