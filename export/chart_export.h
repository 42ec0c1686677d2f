// The handicap charts of the export: a player's book as a chart job, drawn by the PDF helper
// (varlo-pdf --chart, platform/chart_job.h) into two documents that varlo-export writes.
#pragma once
#include <string>
#include <vector>

#include "platform/chart_job.h"
#include "platform/pdf_helper.h"
#include "records/game.h"

// The chart job of a player's book (player: the name in UTF-8): every game line in use
// (NHC not 0) in book order, with its NHC, its strokes over par for 18 holes and its date
// trimmed, in UTF-8. A line whose NHC or strokes over par is no number (a damaged line) is
// left out. No games when none is in use.
ChartJob chart_job(const std::string& player, const GameLine* lines);

// Has the helper at helper draw the job, a bounded wait on what ("NAME.pdf to be drawn"):
// kNone with the two documents in pdf and svg, else why not (an answer without a PDF or an
// SVG that begins as one should is none).
HelperMiss draw_chart(const char* helper, const ChartJob& job, const char* what, std::string& pdf,
                      std::string& svg);

// A chart as the helper drew it: kNone with both documents, else why not.
struct DrawnChart {
    HelperMiss miss = HelperMiss::kFailed;
    std::string pdf, svg;
};
// Has the helper at helper draw every job, a bounded wait on what: one DrawnChart a job, in
// the jobs' order. A helper that ran past its limit is not started again: the jobs left get
// the same reason.
std::vector<DrawnChart> draw_charts(const char* helper, const std::vector<ChartJob>& jobs,
                                    const char* what);
