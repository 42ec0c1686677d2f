// The handicap chart laid out once, as a list of shapes and texts in points on a US letter
// page turned landscape, which the PDF and the SVG renderers draw alike: the scales, the
// ticks, the thinning of the date labels and every position are worked out here.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "helper/chart_job.h"

inline constexpr double kChartWidth = 792, kChartHeight = 612;  // points, letter landscape
// The phone's form: 360 units wide, so a phone 360 px wide shows a unit as about a pixel.
inline constexpr double kPhoneChartWidth = 360, kPhoneChartHeight = 470;
// The chart's texts are set in the monospace font (monospace_font.h: DejaVu Sans Mono where it
// is installed), whose every character advances 1233/2048 of the font size: the widths below
// are exact for it and within half a percent for the usual other monospaced fonts.
inline constexpr double kChartAdvancePerEm = 1233.0 / 2048.0;
inline constexpr double kDateLabelSize = 8;  // points
inline constexpr double kDateLabelGap = 6;   // the least room between two date labels, points
inline constexpr int kHandicapWindow = 10;   // the current handicap comes from the last ten

struct ChartColor {
    uint8_t r, g, b;
};
struct ChartPoint {
    double x, y;
};

// Every position is in points from the page's top left corner, y running down.
struct ChartRect {
    double x, y, width, height;
    ChartColor fill;
    const char* role;  // what it shows, the SVG element's class: "window", "key"
};
struct ChartPath {
    std::vector<ChartPoint> points;  // joined by straight lines, open
    double width;                    // line width, points
    ChartColor stroke;
    const char* role;  // "handicap", "axis", "grid", "tick", "key"
};
struct ChartDot {
    double x, y, radius;
    bool filled;        // filled with color, else a ring of color
    double ring_width;  // the ring's line width when not filled, points
    ChartColor color;
    const char* role;  // "game" (a game's strokes over par), "best", "worst", "key"
};
enum class ChartAnchor { kStart, kMiddle, kEnd };
struct ChartText {
    double x, y;  // the anchor on the baseline
    double size;  // points
    ChartAnchor anchor;
    bool bold;
    bool upwards;   // turned a quarter left about the anchor, reading upwards
    bool backdrop;  // on a white box (chart_text_box), clear of what lies under it
    ChartColor color;
    std::string text;  // UTF-8
    const char* role;  // "title", "date", "tick", "axis", "handicap", "best", "worst", "key"
};

struct ChartDrawing {
    double width = kChartWidth, height = kChartHeight;  // the page, points
    std::string title;  // the document's title, the same as the heading's text
    // Drawn in this order, each in its order: rects, then paths, dots and texts on top.
    std::vector<ChartRect> rects;
    std::vector<ChartPath> paths;
    std::vector<ChartDot> dots;
    std::vector<ChartText> texts;
};

// The width of text (UTF-8, one advance per character) at size points in the chart's font.
double chart_text_width(std::string_view text, double size);
// The box a text (not turned) takes, with a little room around it: its backdrop.
struct ChartBox {
    double x, y, width, height;
};
ChartBox chart_text_box(const ChartText& t);
// The vertical scale in strokes over par: lo at the plot's bottom, hi at its top, a tick
// every step.
struct ChartScale {
    double lo, hi, step;
};
// The scale over values from lo to hi: its step 1, 2 or 5 times a power of ten and never
// under a stroke, about six steps in all; its ends the ticks at or next beyond lo and hi, so
// less than a step of margin each side (values all the same on a tick get one step each side).
ChartScale chart_scale(double lo, double hi);
// Lays out the chart of a job of at least one game: the games left to right in book order,
// one point for each game's strokes over par and the running handicap as a line, on one
// scale in strokes over par; the last ten games shaded with the current handicap (the last
// game's) written at the right end; the best and worst game (the first of the lowest and of
// the highest strokes over par) marked; the dates under the games, as many as fit without
// touching, counted back from the last game; a heading with the player, the number of games
// and the first and last dates. The marks' labels go where their boxes meet no line, point or
// other text: beside their point, else farther off, else above the plot.
// The phone's form (kPhone) is the same chart on a page of kPhoneChartWidth by
// kPhoneChartHeight with no text under 12 units: the heading in three lines with the current
// handicap, the key in rows.
enum class ChartForm { kPage, kPhone };
ChartDrawing lay_out_chart(const ChartJob& job, ChartForm form = ChartForm::kPage);
