// The handicap charts of the export: a player's book as a chart job, and every job of an
// export drawn in one run of the PDF helper (varlo-pdf --chart, helper/chart_job.h) into
// two documents each, which the caller writes.
#pragma once
#include <string>
#include <vector>

#include "helper/chart_job.h"
#include "helper/pdf_helper.h"
#include "records/game.h"

// The chart job of a player's book (player: the name in UTF-8): every game line in use
// (NHC not 0) in book order, with its NHC, its strokes over par for 18 holes and its date
// trimmed, in UTF-8. A line whose NHC or strokes over par is no number (a damaged line) is
// left out. No games when none is in use.
ChartJob chart_job(const std::string& player, const GameLine* lines);

// A job's chart as the helper drew it: kNone with its two documents, else why not (a part
// of the answer without a PDF or an SVG that begins as one should is none) and no documents.
struct DrawnChart {
    HelperMiss miss = HelperMiss::kFailed;
    std::string pdf, svg;
    std::string phone;  // the phone's form, an SVG, when the run asked for it
};
// Draws every job in one run of the helper at helper, one bounded wait on what ("the charts
// to be drawn"): a chart for each job, in the same order. The charts answered before the run
// ends count; the jobs still waiting when it fails or is stopped as a whole get that reason
// (the limit passed, a crash, an answer past its cap or of another form), and a job the
// helper could not read (its text not of the form) is not sent and gets kFailed.
// forms says which documents the helper draws (the PDF, the phone's SVG; the SVG always);
// meanwhile is the caller's work while they are drawn (run_pdf_helper): done at most once,
// and not when no helper ran long enough to take its input.
std::vector<DrawnChart> draw_charts(const char* helper, const std::vector<ChartJob>& jobs,
                                    const char* what, ChartForms forms = ChartForms{},
                                    HelperMeanwhile meanwhile = HelperMeanwhile{});
// The same with the helper started already (start_chart_helper, with the same forms), so
// that it loads while the jobs are made. With no job to send it is not run: it ends when run
// goes.
std::vector<DrawnChart> draw_charts(StartedHelper& run, const std::vector<ChartJob>& jobs,
                                    const char* what, ChartForms forms,
                                    HelperMeanwhile meanwhile = HelperMeanwhile{});
// Starts the helper at helper on the charts of forms, to be given its jobs by draw_charts: 0,
// or the errno value of what failed.
int start_chart_helper(StartedHelper& run, const char* helper, ChartForms forms);
