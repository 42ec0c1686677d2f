// The chart jobs of the PDF helper: what varlo-export sends "varlo-pdf --chart" about its
// players and what the helper answers. One run draws every chart of an export, one job after
// another; a run with one job is the same with a list of one. This header is the contract of
// both sides.
//
//   varlo-pdf --chart
//
// standard input, the jobs one after another, lines of UTF-8 text each ended by "\n", no
// control characters; each job is:
//
//   player NAME               first and once: the player's name as the title shows it
//   game HANDICAP OVER DATE   one line for each game in use, in book order (at least one):
//                             the running handicap after the game (NHC) and its strokes
//                             over par for 18 holes, each a decimal number ("13.726665",
//                             "-2", "1e1"), then the date as stored, trimmed, to the end of
//                             the line (it may be empty or hold blanks)
//
// A job runs from its player line to the next player line or the end of the input.
//
// standard output, when the helper exits 0 (kPdfHelperDrawn): for each job in order its part
// of the answer, and nothing after the last. A chart drawn is its two documents, each as a
// line "<kind> <length in bytes, decimal>\n" and then that many bytes:
//
//   pdf LENGTH\n<the PDF: US letter, landscape>svg LENGTH\n<the SVG>
//
// Two options after --chart change the documents of a part, which keep this order:
//
//   --no-pdf    no PDF: a part begins with the SVG (a run for web pages, which need no PDF)
//   --phone     a third document, the chart's phone form as an SVG: "phone LENGTH\n<the SVG>"
//
// and a job that is not of the form above, or whose chart could not be drawn, is the line
// kChartNotDrawn ("none\n"): one bad job costs only its own chart. The helper shares the
// jobs out in order to a process per core (up to eight) and writes each part of its own share
// as soon as its chart is drawn, each later share's parts once that share is done, so the
// charts answered before a run is stopped count.
//
// The PDF begins with "%PDF-", the SVG with "<svg" or "<?xml"; a part of another form is no
// chart, and the parts after it are none. The whole answer has the cap chart_answer_cap: a
// real chart of 120 games is about 55 kB (20 kB of PDF, 32 kB of SVG), and each job allows
// kChartAnswerPerJob, 256 KiB, so 40 players' answer is at most 10 MiB; a helper whose
// answer passes the cap is stopped there.
//
// Exit 1 (kPdfHelperFailed): the input holds no job (it does not begin with a player line, or
// its last line is not ended), or not one of its charts could be drawn; nothing is answered.
// The helper writes no file: the caller writes the documents where it wants them, so the
// rules of whatever it writes into stay with the caller.
#pragma once
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kChartOption[] = "--chart";
inline constexpr char kChartNoPdfOption[] = "--no-pdf";
inline constexpr char kChartPhoneOption[] = "--phone";

// The documents of each part of a run's answer.
struct ChartForms {
    bool pdf = true;     // the PDF first (no --no-pdf)
    bool phone = false;  // the phone's SVG last (--phone)
};
inline constexpr size_t kChartAnswerPerJob = 256 << 10;  // bytes of answer a job allows
inline constexpr char kChartNotDrawn[] = "none\n";       // a job's part when it is no chart

// The longest answer taken for a run of the given number of jobs, in bytes.
constexpr size_t chart_answer_cap(size_t jobs) {
    return jobs * kChartAnswerPerJob;
}

struct ChartGame {
    double handicap;   // the running handicap after the game (the game line's NHC)
    double over;       // strokes over par for 18 holes
    std::string date;  // as stored, trimmed; UTF-8, may be empty
};

struct ChartJob {
    std::string player;            // UTF-8
    std::vector<ChartGame> games;  // in book order
};

// A job as the helper reads it. Texts must be UTF-8 without control characters or line
// breaks, numbers finite; the input of a run is its jobs' texts one after another.
std::string chart_job_text(const ChartJob& job);
// Cuts a run's input into its jobs' texts, each from its player line up to the next. False
// when the input holds no job: it is empty, does not begin with a player line, or its last
// line is not ended.
bool split_chart_jobs(std::string_view text, std::vector<std::string_view>& jobs);
// Reads one job back; false (job unusable) when the text is not of the form above: no player
// line, no game, a number that does not read or is not finite, a text that is not UTF-8 or
// holds a control character.
bool read_chart_job(std::string_view text, ChartJob& job);

// A job's part of the answer made of its two documents.
std::string chart_answer(std::string_view pdf, std::string_view svg);
// A part of the documents that forms names (pdf ignored without forms.pdf, phone without
// forms.phone).
std::string chart_answer(ChartForms forms, std::string_view pdf, std::string_view svg,
                         std::string_view phone);
// Reads the part of the answer at its start and moves answer past it: kDrawn with the two
// documents in pdf and svg, kNotDrawn for kChartNotDrawn, kMalformed (answer not moved) when
// it is neither: not the two parts in that order with their lengths.
enum class ChartPart { kDrawn, kNotDrawn, kMalformed };
ChartPart take_chart_part(std::string_view& answer, std::string& pdf, std::string& svg);
// The same for a part of the documents that forms names; those it does not name are left empty.
ChartPart take_chart_part(std::string_view& answer, ChartForms forms, std::string& pdf,
                          std::string& svg, std::string& phone);
// True when the documents are what they say: a PDF that begins with "%PDF-", an SVG that
// begins with "<svg" or "<?xml".
bool is_chart_pdf(std::string_view pdf);
bool is_chart_svg(std::string_view svg);
