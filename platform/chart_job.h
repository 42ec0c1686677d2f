// The chart job of the PDF helper: what varlo-export sends "varlo-pdf --chart" about one
// player and what the helper answers. This header is the contract of both sides.
//
//   varlo-pdf --chart
//
// standard input, lines of UTF-8 text each ended by "\n", no control characters:
//
//   player NAME               first and once: the player's name as the title shows it
//   game HANDICAP OVER DATE   one line for each game in use, in book order (at least one):
//                             the running handicap after the game (NHC) and its strokes
//                             over par for 18 holes, each a decimal number ("13.726665",
//                             "-2", "1e1"), then the date as stored, trimmed, to the end of
//                             the line (it may be empty or hold blanks)
//
// standard output, when the helper exits 0 (kPdfHelperDrawn): the two documents, each as a
// line "<kind> <length in bytes, decimal>\n" and then that many bytes, and nothing after:
//
//   pdf LENGTH\n<the PDF: US letter, landscape>svg LENGTH\n<the SVG>
//
// The PDF begins with "%PDF-", the SVG with "<svg" or "<?xml"; an answer of another form, or
// longer than kMaxChartAnswer (a chart is some tens of kilobytes), is no chart, and a helper
// whose answer passes that cap is stopped there.
//
// Exit 1 (kPdfHelperFailed): the input is not of this form or the chart could not be drawn;
// nothing is answered. The helper writes no file: the caller writes the documents where it
// wants them, so the rules of whatever it writes into stay with the caller.
#pragma once
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kChartOption[] = "--chart";
inline constexpr size_t kMaxChartAnswer = 4 << 20;  // bytes: the longest answer taken

struct ChartGame {
    double handicap;   // the running handicap after the game (the game line's NHC)
    double over;       // strokes over par for 18 holes
    std::string date;  // as stored, trimmed; UTF-8, may be empty
};

struct ChartJob {
    std::string player;            // UTF-8
    std::vector<ChartGame> games;  // in book order
};

// The job as the helper reads it. Texts must be UTF-8 without control characters or line
// breaks, numbers finite.
std::string chart_job_text(const ChartJob& job);
// Reads the job back; false (job unusable) when the text is not of the form above: no player
// line, no game, a number that does not read or is not finite, a text that is not UTF-8 or
// holds a control character.
bool read_chart_job(std::string_view text, ChartJob& job);

// The helper's answer made of the two documents, and read back. read_chart_answer is false
// when the answer is not exactly the two parts in that order with their lengths.
std::string chart_answer(std::string_view pdf, std::string_view svg);
bool read_chart_answer(std::string_view answer, std::string& pdf, std::string& svg);
// True when the documents are what they say: a PDF that begins with "%PDF-", an SVG that
// begins with "<svg" or "<?xml".
bool is_chart_pdf(std::string_view pdf);
bool is_chart_svg(std::string_view svg);
