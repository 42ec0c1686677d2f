// The handicap chart's layout: the page's regions, the scale and its ticks, the games'
// positions, the date labels thinned to fit, the marks and the texts.
#include "pdf/chart_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The page the chart is laid out on and its sizes: the plot's edges, the margins holding the
// heading and key above, the scale's labels left, the current handicap right (on the page; a
// phone has it under the heading) and the dates below; every text size in points.
struct Frame {
    double width, height;
    double plot_left, plot_right, plot_top, plot_bottom;
    double title_baseline, key_baseline;
    double key_row;  // the key's rows apart, 0 for one row
    double title, key, tick, axis, date, handicap, note, mark;  // text sizes
    bool phone;  // the heading in three lines, the current handicap in it
};

// US letter turned landscape, for paper and a wide screen.
constexpr Frame kPageFrame = {kChartWidth, kChartHeight,
                              84,          kChartWidth - 104,
                              96,          kChartHeight - 84,
                              44,          70,
                              0,           16,
                              8,           9,
                              10,          kDateLabelSize,
                              13,          7,
                              8,           false};
// A phone's screen: 360 units to the CSS pixels of a phone 360 px wide, no text under 12.
constexpr Frame kPhoneFrame = {kPhoneChartWidth,
                               kPhoneChartHeight,
                               52,
                               kPhoneChartWidth - 12,
                               150,
                               kPhoneChartHeight - 70,
                               24,
                               78,
                               15,
                               16,
                               12,
                               12,
                               12,
                               12,
                               13,
                               12,
                               12,
                               true};
// A figure beyond this many strokes either way is drawn at it: a damaged book's numbers
// cannot stretch the scale past reading.
constexpr double kFarthest = 9999;

constexpr ChartColor kInk = {0x22, 0x22, 0x22};
constexpr ChartColor kMuted = {0x66, 0x66, 0x66};
constexpr ChartColor kGrid = {0xdd, 0xdd, 0xdd};
constexpr ChartColor kHandicapLine = {0x1f, 0x4e, 0x9c};
constexpr ChartColor kGamePoint = {0xd9, 0x73, 0x1a};
// The best game's green is dark enough for its label to reach 4.5:1 on white and on the
// shaded last ten games.
constexpr ChartColor kBest = {0x1f, 0x75, 0x30};
constexpr ChartColor kWorst = {0xc0, 0x39, 0x2b};
constexpr ChartColor kWindow = {0xe4, 0xec, 0xf7};

// Where a value of strokes over par lies on the page.
struct Scale {
    ChartScale s;
    const Frame& f;
    double y(double v) const {
        return f.plot_bottom - (v - s.lo) / (s.hi - s.lo) * (f.plot_bottom - f.plot_top);
    }
};

double clamped(double v) {
    return std::clamp(v, -kFarthest, kFarthest);
}

std::string fixed(double v, int decimals) {
    char buf[32];
    snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Strokes over par as a golfer writes them: "+5", "-2", "0", a fraction to one place.
std::string over_par(double v) {
    std::string text = fixed(v, 1);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    if (text == "-0") text = "0";
    return v > 0 && text != "0" ? "+" + text : text;
}

// The heading: "NAME: running handicap over 12 games, 4/2/95 to 9/17/95".
std::string heading(const ChartJob& job) {
    size_t n = job.games.size();
    const std::string& first = job.games.front().date;
    const std::string& last = job.games.back().date;
    std::string range;
    if (n == 1 || first == last)
        range = first;
    else if (first.empty() || last.empty())
        range = first.empty() ? "to " + last : "from " + first;
    else
        range = first + " to " + last;
    std::string text =
        job.player + ": running handicap over " + std::to_string(n) + (n == 1 ? " game" : " games");
    return range.empty() ? text : text + ", " + range;
}

struct Builder {
    const Frame& f;
    ChartDrawing d;
    void text(double x, double y, double size, ChartAnchor anchor, ChartColor color, std::string s,
              const char* role, bool bold = false, bool upwards = false) {
        d.texts.push_back({x, y, size, anchor, bold, upwards, false, color, std::move(s), role});
    }
    void line(std::vector<ChartPoint> points, double width, ChartColor color, const char* role) {
        d.paths.push_back({std::move(points), width, color, role});
    }
    void ring(double x, double y, double radius, ChartColor color, const char* role) {
        d.dots.push_back({x, y, radius, false, 1.4, color, role});
    }
};

// The key above the plot: each sign and what it stands for, left to right, in rows of the
// frame's width where it has them.
void add_key(Builder& b) {
    const Frame& f = b.f;
    const double size = f.key;
    double y = f.key_baseline, mid = y - size * 0.375;
    double x = f.plot_left;
    // Starts an entry of a sign sign_width wide and its text: on the next row when the row
    // has no room left for both.
    auto entry = [&](double sign_width, const char* s) {
        double width = sign_width + chart_text_width(s, size);
        if (f.key_row > 0 && x > f.plot_left && x + width > f.width - 4) {
            x = f.plot_left;
            y += f.key_row;
            mid = y - size * 0.375;
        }
    };
    auto label = [&](const char* s) {
        b.text(x, y, size, ChartAnchor::kStart, kInk, s, "key");
        x += chart_text_width(s, size) + 18;
    };
    entry(22, "running handicap (NHC)");
    b.line({{x, mid}, {x + 18, mid}}, 1.8, kHandicapLine, "key");
    x += 22;
    label("running handicap (NHC)");
    entry(10, "strokes over par");
    b.d.dots.push_back({x + 3, mid, 2.6, true, 0, kGamePoint, "key"});
    x += 10;
    label("strokes over par");
    entry(16, "last 10 games (current handicap)");
    b.d.rects.push_back({x, mid - 5, 12, 10, kWindow, "key"});
    x += 16;
    label("last 10 games (current handicap)");
    entry(12, "best game");
    b.ring(x + 4, mid, 4, kBest, "key");
    x += 12;
    label("best game");
    entry(12, "worst game");
    b.ring(x + 4, mid, 4, kWorst, "key");
    x += 12;
    label("worst game");
}

// The scale's grid lines and labels, the axes and their titles.
void add_axes(Builder& b, const Scale& scale) {
    const Frame& f = b.f;
    const ChartScale& s = scale.s;
    long first = std::lround(s.lo / s.step), last = std::lround(s.hi / s.step);
    for (long k = first; k <= last; ++k) {
        double v = k * s.step, y = scale.y(v);
        if (k != first) b.line({{f.plot_left, y}, {f.plot_right, y}}, 0.5, kGrid, "grid");
        b.line({{f.plot_left - 4, y}, {f.plot_left, y}}, 0.8, kInk, "tick");
        b.text(f.plot_left - 6, y + f.tick / 3, f.tick, ChartAnchor::kEnd, kInk,
               fixed(k == 0 ? 0 : v, 0), "tick");
    }
    b.line({{f.plot_left, f.plot_top}, {f.plot_left, f.plot_bottom}, {f.plot_right, f.plot_bottom}},
           0.8, kInk, "axis");
    // The turned title left of the longest tick label, "-100" at the most.
    double title_x = f.plot_left - 10 - chart_text_width("-100", f.tick) - f.axis * 0.25;
    b.text(f.phone ? title_x : f.plot_left - 46, (f.plot_top + f.plot_bottom) / 2, f.axis,
           ChartAnchor::kMiddle, kInk, "strokes over par", "axis", false, true);
    b.text((f.plot_left + f.plot_right) / 2, f.plot_bottom + 42 * f.axis / 10, f.axis,
           ChartAnchor::kMiddle, kInk, "game", "axis");
}

// The dates under the games: every stride-th one counted back from the last game, the
// stride the least that keeps each label kDateLabelGap clear of the next one shown.
void add_dates(Builder& b, const ChartJob& job, double slot) {
    const Frame& f = b.f;
    int n = static_cast<int>(job.games.size());
    std::vector<double> widths, at;
    for (int i = 0; i < n; ++i) {
        widths.push_back(chart_text_width(job.games[i].date, f.date));
        // On a narrow page a date at either end is kept inside it.
        double x = f.plot_left + (i + 0.5) * slot, half = widths[i] / 2;
        at.push_back(f.phone ? std::clamp(x, half + 2, f.width - half - 2) : x);
    }
    auto clear = [&](int stride) {
        for (int i = n - 1 - stride; i >= 0; i -= stride)
            if ((widths[i] + widths[i + stride]) / 2 + kDateLabelGap > at[i + stride] - at[i])
                return false;
        return true;
    };
    int stride = 1;
    while (stride < n && !clear(stride)) ++stride;
    for (int i = 0; i < n; ++i) {
        double x = f.plot_left + (i + 0.5) * slot;
        bool labelled = (n - 1 - i) % stride == 0;
        b.line({{x, f.plot_bottom}, {x, f.plot_bottom + (labelled ? 5 : 3)}}, 0.6, kInk, "tick");
        if (labelled && !job.games[i].date.empty())
            b.text(at[i], f.plot_bottom + 8 + f.date, f.date, ChartAnchor::kMiddle, kInk,
                   job.games[i].date, "date");
    }
}

// Whether two boxes overlap.
bool boxes_meet(const ChartBox& a, const ChartBox& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Whether the segment from p to q, stroked width wide, meets the box: the segment clipped
// (Liang-Barsky) to the box grown by half the width, which holds the round caps too.
bool segment_meets(ChartPoint p, ChartPoint q, double width, const ChartBox& box) {
    double half = width / 2, dx = q.x - p.x, dy = q.y - p.y;
    const double along[4] = {-dx, dx, -dy, dy};
    const double room[4] = {p.x - (box.x - half), box.x + box.width + half - p.x,
                            p.y - (box.y - half), box.y + box.height + half - p.y};
    double enter = 0, leave = 1;
    for (int i = 0; i < 4; ++i) {
        if (along[i] == 0) {
            if (room[i] < 0) return false;
            continue;
        }
        double t = room[i] / along[i];
        if (along[i] < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        if (enter > leave) return false;
    }
    return true;
}

// Whether a point or ring, with its stroke, meets the box.
bool dot_meets(const ChartDot& c, const ChartBox& box) {
    double r = c.radius + (c.filled ? 0 : c.ring_width / 2);
    double dx = c.x - std::clamp(c.x, box.x, box.x + box.width);
    double dy = c.y - std::clamp(c.y, box.y, box.y + box.height);
    return dx * dx + dy * dy < r * r;
}

// Whether the box is clear of every line but the grid's, every point and every text so far.
bool clear_of_all(const ChartDrawing& d, const ChartBox& box) {
    for (const ChartPath& p : d.paths) {
        if (std::string_view(p.role) == "grid") continue;  // the label's backdrop may hide it
        for (size_t i = 1; i < p.points.size(); ++i)
            if (segment_meets(p.points[i - 1], p.points[i], p.width, box)) return false;
        if (p.points.size() == 1 && segment_meets(p.points[0], p.points[0], p.width, box))
            return false;
    }
    for (const ChartDot& c : d.dots)
        if (dot_meets(c, box)) return false;
    for (const ChartText& t : d.texts)
        if (!t.upwards && boxes_meet(chart_text_box(t), box)) return false;
    return true;
}

// The box moved, as little as needed, inside the region.
ChartBox inside(ChartBox box, const ChartBox& region) {
    box.x = std::clamp(box.x, region.x, region.x + region.width - box.width);
    box.y = std::clamp(box.y, region.y, region.y + region.height - box.height);
    return box;
}

// Where a mark's label may go: inside the plot, off its edges; or, when no place there is
// clear, in the strip between the key and the plot, which only these labels use.
ChartBox label_room(const Frame& f) {
    return {f.plot_left + 2, f.plot_top + 2, f.plot_right - f.plot_left - 4,
            f.plot_bottom - f.plot_top - 4};
}
ChartBox label_strip(const Frame& f, double key_bottom) {
    return {f.plot_left + 2, key_bottom + 6, f.plot_right - f.plot_left - 4,
            f.plot_top - key_bottom - 7};
}

// The box of the label's text, its centre at (x, y).
ChartBox box_at(double x, double y, double width, double height) {
    return {x - width / 2, y - height / 2, width, height};
}

// A mark's label for the point at (x, y) ringed ring points wide: the first clear place of
// above, below (the other way first when below is preferred), right, left and the four
// corners, each tried nearest first and then a little farther off; else the first clear
// place in the strip above the plot, as near the point's column as there is room.
void add_mark_label(Builder& b, double x, double y, double ring, bool below_first, ChartColor color,
                    std::string text, const char* role) {
    const Frame& f = b.f;
    const double size = f.mark;
    double key_bottom = f.key_baseline;
    for (const ChartText& t : b.d.texts)
        if (std::string_view(t.role) == "key") key_bottom = std::max(key_bottom, t.y);
    const ChartBox room_box = label_room(f), strip = label_strip(f, key_bottom);
    ChartText label = {0,     0,    size,  ChartAnchor::kMiddle, true,
                       false, true, color, std::move(text),      role};
    ChartBox model = chart_text_box(label);
    const double w = model.width, h = model.height, near = ring + 1;
    const double v = below_first ? 1 : -1;  // the preferred way up or down
    ChartBox place = {};
    bool found = false;
    for (int farther = 0; farther <= 4 && !found; ++farther) {
        double d = near + farther * h / 2, corner = d * 0.7;
        const ChartPoint offsets[] = {
            {0, v * (d + h / 2)},
            {0, -v * (d + h / 2)},
            {d + w / 2, 0},
            {-(d + w / 2), 0},
            {corner + w / 2, v * (corner + h / 2)},
            {-(corner + w / 2), v * (corner + h / 2)},
            {corner + w / 2, -v * (corner + h / 2)},
            {-(corner + w / 2), -v * (corner + h / 2)},
        };
        for (const ChartPoint& o : offsets) {
            place = inside(box_at(x + o.x, y + o.y, w, h), room_box);
            if (clear_of_all(b.d, place)) {
                found = true;
                break;
            }
        }
    }
    // The strip holds nothing but the two labels and the top of a ring at the plot's top.
    for (int k = 0; !found && k <= 2 * (f.plot_right - f.plot_left) / (w / 4); ++k) {
        double shift = (k + 1) / 2 * (w / 4) * (k % 2 ? 1 : -1);
        place = inside(box_at(x + shift, 0, w, h), strip);
        found = clear_of_all(b.d, place);
    }
    // The strip always has room for two labels beside one ring; were it full, the last place
    // tried would stand.
    const double room = (w - chart_text_width(label.text, size)) / 2;
    label.x = place.x + w / 2;
    label.y = place.y + room + 0.76 * size;
    b.d.texts.push_back(std::move(label));
}

}  // namespace

double chart_text_width(std::string_view text, double size) {
    size_t characters = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return static_cast<double>(characters) * size * kChartAdvancePerEm;
}

ChartBox chart_text_box(const ChartText& t) {
    const double room = 1.5;
    double width = chart_text_width(t.text, t.size);
    double left = t.anchor == ChartAnchor::kStart    ? t.x
                  : t.anchor == ChartAnchor::kMiddle ? t.x - width / 2
                                                     : t.x - width;
    // DejaVu's capitals and digits stand 0.73 of the size high; descenders reach 0.24 below.
    return {left - room, t.y - 0.76 * t.size - room, width + 2 * room, t.size + 2 * room};
}

ChartScale chart_scale(double lo, double hi) {
    double raw = (hi - lo) / 6;
    double step = 1;
    if (raw > 1) {
        double magnitude = std::pow(10, std::floor(std::log10(raw)));
        double f = raw / magnitude;
        step = (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * magnitude;
    }
    double bottom = std::floor(lo / step) * step, top = std::ceil(hi / step) * step;
    if (bottom == top) bottom -= step, top += step;
    return {bottom, top, step};
}

ChartDrawing lay_out_chart(const ChartJob& job, ChartForm form) {
    const Frame& f = form == ChartForm::kPhone ? kPhoneFrame : kPageFrame;
    Builder b{f, {}};
    b.d.width = f.width;
    b.d.height = f.height;
    const std::vector<ChartGame>& games = job.games;
    int n = static_cast<int>(games.size());
    double lo = clamped(games[0].over), hi = lo;
    for (const ChartGame& g : games)
        for (double v : {clamped(g.over), clamped(g.handicap)})
            lo = std::min(lo, v), hi = std::max(hi, v);
    Scale s{chart_scale(lo, hi), f};
    double slot = (f.plot_right - f.plot_left) / n;
    auto x_of = [&](int i) { return f.plot_left + (i + 0.5) * slot; };

    b.d.title = heading(job);
    if (f.phone) {
        // The heading in three lines a phone can hold: the player, the games and their
        // dates, the current handicap.
        std::string rest = b.d.title.substr(std::min(b.d.title.size(), job.player.size() + 2));
        const std::string_view kOver = "running handicap over ";
        if (rest.rfind(kOver, 0) == 0) rest.erase(0, kOver.size());
        b.text(8, f.title_baseline, f.title, ChartAnchor::kStart, kInk, job.player, "title", true);
        b.text(8, f.title_baseline + 18, f.note, ChartAnchor::kStart, kInk, rest, "title");
        b.text(8, f.title_baseline + 36, f.handicap, ChartAnchor::kStart, kHandicapLine,
               "current handicap " + fixed(games.back().handicap, 1), "handicap", true);
    } else {
        b.text(f.plot_left, f.title_baseline, f.title, ChartAnchor::kStart, kInk, b.d.title,
               "title", true);
    }
    add_key(b);
    int window = std::min(n, kHandicapWindow);
    b.d.rects.push_back({f.plot_left + (n - window) * slot, f.plot_top,
                         (f.plot_right - f.plot_left) - (n - window) * slot,
                         f.plot_bottom - f.plot_top, kWindow, "window"});
    add_axes(b, s);
    add_dates(b, job, slot);

    // The running handicap as a line (one game: a dot, as a line of no length draws one).
    std::vector<ChartPoint> handicap;
    for (int i = 0; i < n; ++i) handicap.push_back({x_of(i), s.y(clamped(games[i].handicap))});
    if (n == 1) handicap.push_back(handicap[0]);
    double current_y = handicap.back().y;
    b.line(std::move(handicap), 1.8, kHandicapLine, "handicap");
    // The current handicap at the right end, joined to the last game; its texts stay clear of
    // the last date label, which may reach into the right margin. A phone has it in the
    // heading.
    if (!f.phone) {
        b.line({{x_of(n - 1), current_y}, {f.plot_right + 6, current_y}}, 0.8, kHandicapLine,
               "handicap");
        double text_y = std::min(current_y, f.plot_bottom - 12);
        b.text(f.plot_right + 10, text_y + 4, f.handicap, ChartAnchor::kStart, kHandicapLine,
               fixed(games.back().handicap, 1), "handicap", true);
        b.text(f.plot_right + 10, text_y + 16, f.note, ChartAnchor::kStart, kMuted,
               "current handicap", "handicap");
    }

    // Each game's strokes over par, and the best and the worst of them ringed.
    int best = 0, worst = 0;
    double radius = std::clamp(slot * 0.3, 1.5, 3.2);
    for (int i = 0; i < n; ++i) {
        b.d.dots.push_back(
            {x_of(i), s.y(clamped(games[i].over)), radius, true, 0, kGamePoint, "game"});
        if (games[i].over < games[best].over) best = i;
        if (games[i].over > games[worst].over) worst = i;
    }
    // The rings first, so that neither label is put over the other's ring.
    double ring = radius + 3.5;
    double best_y = s.y(clamped(games[best].over)), worst_y = s.y(clamped(games[worst].over));
    b.ring(x_of(best), best_y, ring, kBest, "best");
    if (best == worst) {
        add_mark_label(b, x_of(best), best_y, ring, true, kBest,
                       "best and worst " + over_par(games[best].over), "best");
    } else {
        b.ring(x_of(worst), worst_y, ring, kWorst, "worst");
        add_mark_label(b, x_of(best), best_y, ring, true, kBest,
                       "best " + over_par(games[best].over), "best");
        add_mark_label(b, x_of(worst), worst_y, ring, false, kWorst,
                       "worst " + over_par(games[worst].over), "worst");
    }
    return std::move(b.d);
}
