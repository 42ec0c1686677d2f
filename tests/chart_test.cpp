// The handicap charts: the chart job's text both sides read, the layout (the scale, the
// window of the current handicap, the marks, the date labels thinned so they never touch),
// and varlo-export --charts with the real helper, read back from the SVG and the PDF.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "export/chart_export.h"
#include "export/command.h"
#include "helper/chart_job.h"
#include "helper/pdf_helper.h"
#include "pdf/chart_layout.h"
#include "records/game.h"
#include "storage/bounded_wait.h"
#include "tests/support/data_files.h"
#include "tests/support/export_run.h"
#include "tests/support/fake_helper.h"
#include "tests/support/fields.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/shell.h"

namespace fs = std::filesystem;

namespace {

ChartJob job_of(std::vector<double> over, std::vector<double> handicap,
                std::vector<std::string> dates) {
    ChartJob job{"JOHN", {}};
    for (size_t i = 0; i < over.size(); ++i) job.games.push_back({handicap[i], over[i], dates[i]});
    return job;
}

std::vector<const ChartDot*> dots(const ChartDrawing& d, const std::string& role) {
    std::vector<const ChartDot*> found;
    for (const ChartDot& c : d.dots)
        if (role == c.role) found.push_back(&c);
    return found;
}

std::vector<const ChartText*> texts(const ChartDrawing& d, const std::string& role) {
    std::vector<const ChartText*> found;
    for (const ChartText& t : d.texts)
        if (role == t.role) found.push_back(&t);
    return found;
}

// The characters of a UTF-8 text.
size_t characters(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

TEST(ChartJobText, ReadsBackWhatIsWrittenAndRefusesAnythingElse) {
    ChartJob job{"J\u00d6RG", {{13.726665f, 13, "6/6/93"}, {-1.5, -2, ""}, {0.1, 1e3, "a b  c"}}};
    ChartJob back;
    ASSERT_TRUE(read_chart_job(chart_job_text(job), back));
    EXPECT_EQ(back.player, job.player);
    ASSERT_EQ(back.games.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.games[i].handicap, job.games[i].handicap) << i;
        EXPECT_EQ(back.games[i].over, job.games[i].over) << i;
        EXPECT_EQ(back.games[i].date, job.games[i].date) << i;
    }
    for (const char* text : {
             "", "player J\n",        // no game
             "game 1 2 d\n",          // no player
             "player J\ngame 1 2 d",  // the last line not ended
             "player J\ngame 1 d\n", "player J\ngame 1x 2 d\n", "player J\ngame nan 2 d\n",
             "player J\ngame 1 inf d\n", "player J\ngame 1 2 d\nplayer K\n",
             "player J\x1b\ngame 1 2 d\n",         // a control character
             "player J\ngame 1 2 \xff\n",          // not UTF-8
             "player \xc0\xaf\ngame 1 2 d\n",      // an overlong form
             "player \xed\xa0\x80\ngame 1 2 d\n",  // a surrogate
             "player \xe2\x82\ngame 1 2 d\n",      // cut short
         })
        EXPECT_FALSE(read_chart_job(text, back)) << text;

    // True when the answer is exactly one chart drawn, read into pdf and svg.
    auto one_chart = [](std::string_view answer, std::string& pdf, std::string& svg) {
        return take_chart_part(answer, pdf, svg) == ChartPart::kDrawn && answer.empty();
    };
    std::string pdf, svg;
    ASSERT_TRUE(one_chart(chart_answer("%PDF-x", "<svg/>"), pdf, svg));
    EXPECT_EQ(pdf, "%PDF-x");
    EXPECT_EQ(svg, "<svg/>");
    for (const char* answer : {"", "pdf 6\n%PDF-x", "pdf 6\n%PDF-xsvg 7\n<svg/>",
                               "pdf 6\n%PDF-xsvg 6\n<svg/>more", "svg 6\n<svg/>pdf 6\n%PDF-x",
                               "pdf -1\n%PDF-xsvg 6\n<svg/>", "pdf 6 \n%PDF-xsvg 6\n<svg/>"})
        EXPECT_FALSE(one_chart(answer, pdf, svg)) << answer;
}

// A run's input is cut into its jobs at each player line; its answer is read part by part,
// a chart or the marker of one not drawn, and a part of another form is not taken.
TEST(ChartJobText, ARunIsCutIntoJobsAndItsAnswerReadPartByPart) {
    std::vector<std::string_view> jobs;
    const std::string a = "player A\ngame 1 2 d\n", b = "player B\ngame x\n";
    const std::string c = "player C\ngame 3 4 player D\n";  // "player" in a date starts no job
    const std::string input = a + b + c;                    // the jobs' texts point into it
    ASSERT_TRUE(split_chart_jobs(input, jobs));
    EXPECT_EQ(jobs, (std::vector<std::string_view>{a, b, c}));
    ASSERT_TRUE(split_chart_jobs("player A\n", jobs));  // a job, though one not of the form
    EXPECT_EQ(jobs, (std::vector<std::string_view>{"player A\n"}));
    for (const char* text : {"", "game 1 2 d\nplayer A\ngame 1 2 d\n", "player A\ngame 1 2 d"})
        EXPECT_FALSE(split_chart_jobs(text, jobs)) << text;

    std::string answer = chart_answer("%PDF-a", "<svg/>") + kChartNotDrawn +
                         chart_answer("%PDF-b", "<?xml") + "none";
    std::string_view rest = answer;
    std::string pdf, svg;
    EXPECT_EQ(take_chart_part(rest, pdf, svg), ChartPart::kDrawn);
    EXPECT_EQ(pdf, "%PDF-a");
    EXPECT_EQ(svg, "<svg/>");
    EXPECT_EQ(take_chart_part(rest, pdf, svg), ChartPart::kNotDrawn);
    EXPECT_EQ(take_chart_part(rest, pdf, svg), ChartPart::kDrawn);
    EXPECT_EQ(pdf, "%PDF-b");
    EXPECT_EQ(svg, "<?xml");
    EXPECT_EQ(take_chart_part(rest, pdf, svg), ChartPart::kMalformed);  // the marker cut short
    EXPECT_EQ(rest, "none");
    rest = kChartNotDrawn;  // a chart not drawn is no chart
    EXPECT_NE(take_chart_part(rest, pdf, svg), ChartPart::kDrawn);

    // A run for the pages: no PDF, the phone's form after the SVG; a part of the other form
    // is not taken.
    ChartForms pages{false, true};
    std::string phone;
    answer = chart_answer(pages, "", "<svg/>", "<svg p/>");
    EXPECT_EQ(answer, "svg 6\n<svg/>phone 8\n<svg p/>");
    rest = answer;
    EXPECT_EQ(take_chart_part(rest, pages, pdf, svg, phone), ChartPart::kDrawn);
    EXPECT_EQ(svg, "<svg/>");
    EXPECT_EQ(phone, "<svg p/>");
    EXPECT_EQ(pdf, "");
    EXPECT_TRUE(rest.empty());
    std::string both = chart_answer("%PDF-a", "<svg/>");
    rest = both;
    EXPECT_EQ(take_chart_part(rest, pages, pdf, svg, phone), ChartPart::kMalformed);
    rest = answer;
    EXPECT_EQ(take_chart_part(rest, ChartForms{}, pdf, svg, phone), ChartPart::kMalformed);
}

// Every game's point sits at its strokes over par on the scale its tick labels give; the
// window covers the last ten games and no other; the best and the worst game (the first of
// the lowest and of the highest) are ringed; the last game's handicap is written.
TEST(ChartLayout, PointsOnTheScaleTheWindowAndTheMarks) {
    std::vector<double> over = {13, 9, 16, 2, 11, 16, 8, 10, 2, 7, 15, 9};
    std::vector<double> handicap = {13.7, 12.1, 12.5, 11, 11.2, 11.9,
                                    11.4, 11.1, 10.4, 10, 10.2, 10.96};
    std::vector<std::string> dates(12, "6/6/93");
    ChartDrawing d = lay_out_chart(job_of(over, handicap, dates));

    // Two tick labels give the scale: value = a + b * y, y the label's line (baseline - 3).
    auto ticks = texts(d, "tick");
    ASSERT_GE(ticks.size(), 3u);
    double y0 = ticks.front()->y - 3, v0 = std::stod(ticks.front()->text);
    double y1 = ticks.back()->y - 3, v1 = std::stod(ticks.back()->text);
    ASSERT_NE(y0, y1);
    auto value_at = [&](double y) { return v0 + (y - y0) * (v1 - v0) / (y1 - y0); };
    auto games = dots(d, "game");
    ASSERT_EQ(games.size(), 12u);
    for (size_t i = 0; i < games.size(); ++i) {
        EXPECT_NEAR(value_at(games[i]->y), over[i], 1e-6) << i;
        if (i > 0) {
            EXPECT_GT(games[i]->x, games[i - 1]->x) << i;
        }
    }
    for (const ChartText* t : ticks) {
        EXPECT_GE(t->y, ticks.back()->y);  // every label between the first and last
        EXPECT_LE(t->y, ticks.front()->y);
    }
    EXPECT_LE(std::min(v0, v1), 2);
    EXPECT_GE(std::max(v0, v1), 16);

    ASSERT_EQ(d.rects.size(), 2u);  // the key's sample and the window
    const ChartRect* window = nullptr;
    for (const ChartRect& r : d.rects)
        if (std::string(r.role) == "window") window = &r;
    ASSERT_NE(window, nullptr);
    for (size_t i = 0; i < games.size(); ++i) {
        bool inside = games[i]->x > window->x && games[i]->x < window->x + window->width &&
                      games[i]->y > window->y && games[i]->y < window->y + window->height;
        EXPECT_EQ(inside, i >= 2) << i;
    }

    auto best = dots(d, "best"), worst = dots(d, "worst");
    ASSERT_EQ(best.size(), 1u);
    ASSERT_EQ(worst.size(), 1u);
    EXPECT_EQ(best[0]->x, games[3]->x);
    EXPECT_EQ(best[0]->y, games[3]->y);
    EXPECT_EQ(worst[0]->x, games[2]->x);
    EXPECT_EQ(worst[0]->y, games[2]->y);
    auto best_label = texts(d, "best"), worst_label = texts(d, "worst");
    ASSERT_EQ(best_label.size(), 1u);
    ASSERT_EQ(worst_label.size(), 1u);
    EXPECT_EQ(best_label[0]->text, "best +2");
    EXPECT_EQ(worst_label[0]->text, "worst +16");
    auto current = texts(d, "handicap");
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(current[0]->text, "11.0");
    EXPECT_GT(current[0]->x, window->x + window->width);  // at the right end, beyond the plot
    EXPECT_EQ(d.title, "JOHN: running handicap over 12 games, 6/6/93");

    // Fewer than ten games: all of them are the window; one game is both best and worst.
    ChartDrawing one = lay_out_chart(job_of({-1}, {-0.5}, {"1/2/03"}));
    ASSERT_EQ(dots(one, "game").size(), 1u);
    EXPECT_TRUE(dots(one, "worst").empty());
    ASSERT_EQ(texts(one, "best").size(), 1u);
    EXPECT_EQ(texts(one, "best")[0]->text, "best and worst -1");
    EXPECT_EQ(texts(one, "handicap")[0]->text, "-0.5");
    EXPECT_EQ(one.title, "JOHN: running handicap over 1 game, 1/2/03");
}

// However many games, the date labels never touch: each is centred under its game, at least
// kDateLabelGap from the next, and the last game always has its date; when they fit, every
// game has one.
TEST(ChartLayout, DateLabelsNeverOverlap) {
    const double advance = kDateLabelSize * 1233.0 / 2048.0;  // DejaVu Sans Mono
    struct Case {
        int games;
        const char* date;   // every game's date, its last character made the game's own
        const char* other;  // when set, every other game's date instead
        bool all_labelled;  // every game must have its date
    } cases[] = {
        {1, "Wed 12/31/99", nullptr, true},   {2, "Wed 12/31/99", nullptr, true},
        {9, "12/31/1999", nullptr, true},     {12, "4/16/95", nullptr, true},
        {12, "12/31/1999", "1/2", true},      {12, "12/31/1999", nullptr, false},
        {13, "Wed 12/31/99", nullptr, false}, {24, "Wed 12/31/99", "1/2/3", false},
        {30, "6/6/93", nullptr, false},       {59, "12/31/1999", nullptr, false},
        {60, "Wed 12/31/99", "", false},      {61, "6/6/93", nullptr, false},
        {100, "12/31/1999", "1/1", false},    {119, "Wed 12/31/99", nullptr, false},
        {120, "6/6/93", nullptr, false},      {120, "Wed 12/31/99", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.games) + " games of " + c.date);
        std::vector<double> over, handicap;
        std::vector<std::string> dates;
        for (int i = 0; i < c.games; ++i) {
            over.push_back(i % 7);
            handicap.push_back(3);
            std::string date = c.date;
            date.back() = static_cast<char>('0' + i % 10);
            dates.push_back(c.other && (c.games - 1 - i) % 2 == 1 ? c.other : date);
        }
        ChartDrawing d = lay_out_chart(job_of(over, handicap, dates));
        auto games = dots(d, "game");
        ASSERT_EQ(games.size(), static_cast<size_t>(c.games));
        std::map<double, size_t> game_at;  // a game's x -> its index
        for (size_t i = 0; i < games.size(); ++i) game_at[games[i]->x] = i;

        double right_of_last = -1e9;
        size_t with_date = 0;
        std::vector<size_t> shown;  // the games labelled
        for (const std::string& date : dates) with_date += !date.empty();
        for (const ChartText* t : texts(d, "date")) {
            ASSERT_EQ(t->anchor, ChartAnchor::kMiddle);
            ASSERT_EQ(t->size, kDateLabelSize);
            auto game = game_at.find(t->x);
            ASSERT_NE(game, game_at.end()) << t->text << " is under no game";
            EXPECT_EQ(t->text, dates[game->second]);
            double half = characters(t->text) * advance / 2;
            EXPECT_GE(t->x - half, right_of_last + kDateLabelGap - 1e-9) << t->text;
            EXPECT_GE(t->x - half, 0);
            EXPECT_LE(t->x + half, kChartWidth);
            right_of_last = t->x + half;
            shown.push_back(game->second);
        }
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back() + 1, games.size());  // the last game has its date
        if (c.all_labelled) {
            EXPECT_EQ(shown.size(), with_date);
        }
        // Thinned no more than it must be: labelling every (stride - 1)th game back from the
        // last would make two of them touch.
        size_t stride = shown.size() > 1 ? shown[1] - shown[0] : games.size();
        if (stride > 1 && with_date == games.size()) {
            bool touch = false;
            for (size_t j = games.size() - 1; j >= stride - 1; j -= stride - 1) {
                size_t i = j - (stride - 1);
                double room = games[j]->x - games[i]->x - kDateLabelGap;
                touch |= (characters(dates[i]) + characters(dates[j])) * advance / 2 > room;
            }
            EXPECT_TRUE(touch) << "labelled every " << stride << "th game";
        }
    }
}

namespace {

// What a text covers on the page, worked out from the chart's font (every character 1233/2048
// of the size wide, capitals 0.76 of the size above the baseline, descenders 0.24 below) and
// the white box's 1.5 points of room around it.
struct Box {
    double left, top, right, bottom;
};
Box box_of(const ChartText& t) {
    double width = characters(t.text) * t.size * 1233.0 / 2048.0;
    double left = t.anchor == ChartAnchor::kStart    ? t.x
                  : t.anchor == ChartAnchor::kMiddle ? t.x - width / 2
                                                     : t.x - width;
    return {left - 1.5, t.y - 0.76 * t.size - 1.5, left + width + 1.5, t.y + 0.24 * t.size + 1.5};
}

bool overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// How far a point lies from the box (0 inside it).
double distance(const Box& b, double x, double y) {
    double dx = std::max({b.left - x, 0.0, x - b.right});
    double dy = std::max({b.top - y, 0.0, y - b.bottom});
    return std::hypot(dx, dy);
}

// Whether a stroke of the given width from p to q touches the box: walked in steps of a
// tenth of a point.
bool touches(const Box& b, ChartPoint p, ChartPoint q, double width) {
    double half = width / 2;
    if (std::max(p.x, q.x) + half <= b.left || std::min(p.x, q.x) - half >= b.right ||
        std::max(p.y, q.y) + half <= b.top || std::min(p.y, q.y) - half >= b.bottom)
        return false;
    int steps = static_cast<int>(std::hypot(q.x - p.x, q.y - p.y) * 10) + 1;
    for (int k = 0; k <= steps; ++k) {
        double f = static_cast<double>(k) / steps;
        if (distance(b, p.x + f * (q.x - p.x), p.y + f * (q.y - p.y)) < half) return true;
    }
    return false;
}

// A season of games from their strokes over par, each handicap given or else the average of
// the last ten games so far.
ChartJob season(std::vector<double> over, std::vector<double> handicap = {}) {
    ChartJob job{"HELEN", {}};
    for (size_t i = 0; i < over.size(); ++i) {
        double h = 0;
        if (i < handicap.size()) {
            h = handicap[i];
        } else {
            size_t from = i >= 9 ? i - 9 : 0;
            for (size_t j = from; j <= i; ++j) h += over[j] / static_cast<double>(i - from + 1);
        }
        job.games.push_back(
            {static_cast<float>(h), static_cast<float>(over[i]),
             "0" + std::to_string(i % 9 + 1) + "/1" + std::to_string(i % 10) + "/2024"});
    }
    return job;
}

}  // namespace

// No text covers a line (but the grid's, which the white boxes may hide), a point, a ring or
// another text; the best and worst labels stay on the page, between the key and the dates,
// and beside their point when there is room there: HELEN's season of the demonstration book
// and seasons that crowd the labels; in both forms of the chart, the phone's with every text
// at least 12 units (a phone 360 px wide shows 11 px or more) and on its page.
TEST(ChartLayout, LabelsCoverNoLinePointOrOtherLabel) {
    std::vector<double> many, zigzag;
    for (int i = 0; i < 120; ++i) many.push_back((i * 37) % 23), zigzag.push_back(i % 2 ? 30 : 0);
    struct Case {
        const char* what;
        ChartJob job;
        double beside;  // the most a label's box may lie from its point, 0 for anywhere
    } cases[] = {
        {"HELEN's demonstration season",
         season({7, 9, 6, 11, 8, 13, 22, 19, 13, 15, 19, 14, 17, 12, 15, 11, 23, 11, 15},
                {5.206667, 5.723334, 5.287555, 6.269666, 6.2829328, 7.053377, 8.870894, 9.742032,
                 9.936233, 10.14261, 11.3115425, 11.897142, 12.953143, 13.049143, 13.700844,
                 13.531885, 13.627886, 12.965485, 13.122102}),
         12},
        {"best at the first game on the line", season({5, 9, 12, 14, 10}, {5, 6, 7, 8, 9}), 12},
        {"best at the last game, by the current handicap", season({12, 14, 10, 11, 3}), 12},
        {"worst at the last game at the scale's top", season({1, 2, 3, 4, 10}, {2, 2, 2, 2, 10}),
         0},
        {"best and worst adjacent", season({10, 11, 10, 2, 30, 10, 11, 10, 11}), 12},
        {"best and worst adjacent, the line between them",
         season({16, 2, 30, 16}, {16, 16, 16, 16}), 0},
        {"a flat season, the line through every point", season({10, 10, 10, 10}, {10, 10, 10, 10}),
         12},
        {"one game", season({-1}, {-0.5}), 12},
        {"two games, best and worst", season({0, 40}, {0, 40}), 0},
        {"120 games", season(many), 0},
        {"120 games from 0 to 30 and back", season(zigzag), 0},
    };
    for (const Case& c : cases)
        for (ChartForm form : {ChartForm::kPage, ChartForm::kPhone}) {
            bool phone = form == ChartForm::kPhone;
            SCOPED_TRACE(std::string(c.what) + (phone ? ", phone" : ", page"));
            ChartDrawing d = lay_out_chart(c.job, form);
            EXPECT_EQ(d.width, phone ? 360 : 792);
            if (phone) {
                for (const ChartText& t : d.texts) {
                    EXPECT_GE(t.size, 12) << t.text;
                    if (t.upwards) continue;
                    Box box = box_of(t);
                    EXPECT_GE(box.left, 0) << t.text;
                    EXPECT_LE(box.right, d.width) << t.text;
                    EXPECT_GE(box.top, 0) << t.text;
                    EXPECT_LE(box.bottom, d.height) << t.text;
                }
            }
            std::vector<const ChartText*> flat;
            for (const ChartText& t : d.texts)
                if (!t.upwards) flat.push_back(&t);
            for (size_t i = 0; i < flat.size(); ++i) {
                Box box = box_of(*flat[i]);
                for (size_t j = i + 1; j < flat.size(); ++j)
                    EXPECT_FALSE(overlap(box, box_of(*flat[j])))
                        << flat[i]->text << " over " << flat[j]->text;
                for (const ChartPath& p : d.paths) {
                    if (std::string(p.role) == "grid") continue;
                    for (size_t k = 1; k < p.points.size(); ++k)
                        EXPECT_FALSE(touches(box, p.points[k - 1], p.points[k], p.width))
                            << flat[i]->text << " over a line of " << p.role << " from "
                            << p.points[k - 1].x << "," << p.points[k - 1].y;
                }
                for (const ChartDot& dot : d.dots) {
                    double r = dot.radius + (dot.filled ? 0 : dot.ring_width / 2);
                    EXPECT_GE(distance(box, dot.x, dot.y), r)
                        << flat[i]->text << " over a " << dot.role << " at " << dot.x << ","
                        << dot.y;
                }
            }
            for (const char* mark : {"best", "worst"}) {
                auto label = texts(d, mark);
                auto ring = dots(d, mark);
                ASSERT_EQ(label.size(), ring.size()) << mark;
                if (label.empty()) continue;
                Box box = box_of(*label[0]);
                EXPECT_GE(box.left, 0);
                EXPECT_LE(box.right, d.width);
                EXPECT_GE(box.top, texts(d, "key").back()->y) << mark;
                EXPECT_LE(box.bottom, texts(d, "date")[0]->y - texts(d, "date")[0]->size) << mark;
                if (c.beside > 0) {
                    EXPECT_LE(distance(box, ring[0]->x, ring[0]->y), ring[0]->radius + c.beside)
                        << label[0]->text;
                }
            }
        }
}

// The scale spans the values with less than a step to spare each side, its step 1, 2 or 5
// times a power of ten and never under a stroke; values all the same on a tick get a step each
// side. And the chart's tick labels are the scale's.
TEST(ChartLayout, TheScaleSpansTheDataWithinAStepEachSide) {
    struct Case {
        double lo, hi;
        ChartScale scale;  // worked out by hand: step from (hi - lo) / 6 rounded up to 1, 2, 5
    } cases[] = {
        {2, 38, {0, 40, 10}},
        {5.2, 23, {5, 25, 5}},
        {2, 16, {0, 20, 5}},
        {-3, 4, {-4, 4, 2}},
        {0, 6, {0, 6, 1}},
        {0, 60, {0, 60, 10}},
        {0, 61, {0, 80, 20}},
        {10.96, 11, {10, 11, 1}},
        {0.2, 0.4, {0, 1, 1}},
        {10, 10, {9, 11, 1}},
        {-2.5, -2.5, {-3, -2, 1}},
        {-17, -3, {-20, 0, 5}},
        {-9999, 9999, {-10000, 10000, 5000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + " to " + std::to_string(c.hi));
        ChartScale s = chart_scale(c.lo, c.hi);
        EXPECT_DOUBLE_EQ(s.lo, c.scale.lo);
        EXPECT_DOUBLE_EQ(s.hi, c.scale.hi);
        EXPECT_DOUBLE_EQ(s.step, c.scale.step);
    }

    // Games from +2 to +38 over par, the handicap between them: ticks 0 to 40.
    ChartDrawing d = lay_out_chart(season({2, 38, 20}, {10, 12, 14}));
    std::vector<std::string> labels;
    for (const ChartText* t : texts(d, "tick")) labels.push_back(t->text);
    EXPECT_EQ(labels, (std::vector<std::string>{"0", "10", "20", "30", "40"}));
}

namespace {

// The book's twelve games: their dates (the last one with the characters XML gives meaning
// to), strokes over par and running handicaps.
const char* const kDates[12] = {"4/2/95",  "4/9/95", "4/16/95", "4/23/95",
                                "4/30/95", "5/7/95", "5/14/95", "5/21/95",
                                "5/28/95", "6/4/95", "6/11/95", "<6/18&\"95\">"};
const float kOver[12] = {13, 9, 16, 2, 11, 14, 8, 10, 12, 7, 15, 9};
const float kHandicap[12] = {13.7f, 12.1f, 12.5f, 11,    11.2f, 11.9f,
                             11.4f, 11.1f, 10.4f, 10.2f, 10.8f, 10.96f};

// A player named "JÖRG" in code page 437 (0x99), whose files are named "J_RG-...".
const char kJorg[] = "J\x99RG";

class ChartExport : public ConsoleTest {
  protected:
    // varlo-export asks no screen while it waits for its helper.
    void SetUp() override {
        ConsoleTest::SetUp();
        waiter = Waiter{};
    }
    void TearDown() override {
        pdf_helper_lookup = PdfHelperLookup{};
        ConsoleTest::TearDown();
    }
    // JÖRG with twelve games (the thirteenth line begun, not scored) and ANN without a
    // score file.
    void seed() {
        write_whole("pl_names.seq", names_file({kJorg, "ANN"}));
        GameLine book[120];
        for (GameLine& g : book) blank_game_line(g);
        for (int i = 0; i < 12; ++i) {
            set_text(book[i].date, kDates[i]);
            set_text(book[i].place, "Oak");
            book[i].par = 72, book[i].holes_played = 18;
            book[i].strokes = 72 + kOver[i];
            book[i].over_par = kOver[i];
            book[i].running_handicap = kHandicap[i];
        }
        set_text(book[12].date, "6/25/95");
        write_whole(std::string(kJorg) + ".seq",
                    std::string(reinterpret_cast<char*>(book), sizeof book));
    }
};

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

// The chart of a book of twelve games, as SVG and as PDF: well-formed, one point a game, the
// player's name (code page 437 in UTF-8) in the title, every date; a player without games in
// use gets no chart and is told of; --charts-only writes no CSV.
TEST_F(ChartExport, ChartsOfABookReadBackFromTheSvgAndThePdf) {
    seed();
    Exported ran = export_with({"--charts-only", "out"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.report, "varlo-export: ANN: no games in use, no chart\n");
    EXPECT_EQ(directory_names("out"),
              (std::set<std::string>{".varlo-export", "J_RG-handicap.pdf", "J_RG-handicap.svg"}));

    std::string svg = read_whole("out/J_RG-handicap.svg");
    EXPECT_EQ(count(svg, "<circle class=\"game\""), 12u);
    EXPECT_NE(svg.find("<title>J\u00d6RG: running handicap over 12 games, 4/2/95 to "
                       "&lt;6/18&amp;&quot;95&quot;&gt;</title>"),
              std::string::npos)
        << svg.substr(0, 600);
    EXPECT_EQ(count(svg, "<text class=\"date\""), 12u);
    EXPECT_NE(svg.find(">4/16/95</text>"), std::string::npos);
    EXPECT_NE(svg.find(">11.0</text>"), std::string::npos);  // the current handicap

    std::string pdf = read_whole("out/J_RG-handicap.pdf");
    ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
    ASSERT_TRUE(has_tool("pdftotext")) << "pdftotext is missing (package poppler-utils)";
    std::string text = run_command("pdftotext -raw out/J_RG-handicap.pdf -");
    EXPECT_NE(text.find("J\u00d6RG: running handicap over 12 games"), std::string::npos) << text;
    for (const char* date : kDates) EXPECT_NE(text.find(date), std::string::npos) << date;
    for (const char* axis : {"strokes over par", "game", "best +2", "worst +16", "11.0"})
        EXPECT_NE(text.find(axis), std::string::npos) << axis;

    if (!has_tool("xmllint")) GTEST_SKIP() << "xmllint is missing (package libxml2-utils)";
    int status = -1;
    std::string said = run_command("xmllint --noout out/J_RG-handicap.svg 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
}

// --charts beside the CSV files; a damaged book is reported and the others charted.
TEST_F(ChartExport, ADamagedBookIsReportedAndTheOthersCharted) {
    seed();
    write_whole("pl_names.seq", names_file({"PETE", kJorg, "ANN"}));
    write_whole("PETE.seq", "short");
    Exported ran = export_with({"--charts", "out"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.report,
              "varlo-export: PETE.seq: damaged or short file, skipped\n"
              "varlo-export: ANN: no games in use, no chart\n");
    EXPECT_EQ(directory_names("out"),
              (std::set<std::string>{".varlo-export", "J_RG-games.csv", "players.csv",
                                     "courses.csv", "J_RG-handicap.pdf", "J_RG-handicap.svg"}));
}

// A chart already there is kept unless forced, and a link there is never written through:
// with --force it is replaced by the document itself.
TEST_F(ChartExport, ChartsAlreadyThereAreKeptAndLinksNeverFollowed) {
    seed();
    const std::string outside = dir + "/outside";
    fs::create_directories("out");
    fs::create_directories(outside);
    write_whole(outside + "/theirs.pdf", "theirs");
    ASSERT_EQ(symlink((outside + "/theirs.pdf").c_str(), "out/J_RG-handicap.pdf"), 0);
    write_whole("out/J_RG-handicap.svg", "mine");

    Exported kept = export_with({"--charts-only", "out"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.report,
              "varlo-export: ANN: no games in use, no chart\n"
              "varlo-export: out/J_RG-handicap.pdf: already there, not overwritten (use --force)\n"
              "varlo-export: out/J_RG-handicap.svg: already there, not overwritten (use "
              "--force)\n");
    EXPECT_EQ(fs::read_symlink("out/J_RG-handicap.pdf"), outside + "/theirs.pdf");
    EXPECT_EQ(read_whole("out/J_RG-handicap.svg"), "mine");

    Exported forced = export_with({"--force", "--charts-only", "out"});
    EXPECT_EQ(forced.status, 0) << forced.report;
    EXPECT_FALSE(fs::is_symlink("out/J_RG-handicap.pdf"));
    EXPECT_EQ(read_whole("out/J_RG-handicap.pdf").rfind("%PDF-", 0), 0u);
    EXPECT_EQ(read_whole("out/J_RG-handicap.svg").rfind("<?xml", 0), 0u);
    EXPECT_EQ(directory_files(outside),
              (std::map<std::string, std::string>{{"theirs.pdf", "theirs"}}));
    EXPECT_EQ(directory_names("out"),
              (std::set<std::string>{".varlo-export", "J_RG-handicap.pdf", "J_RG-handicap.svg"}));
}

// Players whose files come out under the same name get the numbered names for their charts
// as for their CSV files.
TEST_F(ChartExport, ChartsOfTheSameNameAreNumberedAsTheCsvFiles) {
    seed();
    write_whole("pl_names.seq", names_file({kJorg, "J\x07RG"}));
    write_whole("J\x07RG.seq", read_whole(std::string(kJorg) + ".seq"));
    Exported ran = export_with({"--charts-only", "out"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.report,
              "varlo-export: J\\x07RG: same file name as J\\x99RG, written as "
              "out/J_RG-handicap-2.pdf\n");
    Exported both = export_with({"--charts", "both"});
    EXPECT_EQ(directory_names("out"),
              (std::set<std::string>{".varlo-export", "J_RG-handicap.pdf", "J_RG-handicap.svg",
                                     "J_RG-handicap-2.pdf", "J_RG-handicap-2.svg"}));
    EXPECT_EQ(
        directory_names("both"),
        (std::set<std::string>{".varlo-export", "J_RG-games.csv", "J_RG-games-2.csv", "players.csv",
                               "courses.csv", "J_RG-handicap.pdf", "J_RG-handicap.svg",
                               "J_RG-handicap-2.pdf", "J_RG-handicap-2.svg"}));
}

// Without a helper, or with one that goes wrong in any way, no chart is written and it is
// reported with the reason; the helper ends (within the limit the test sets, with every
// process of its group), an endless answer costs no more memory than the cap, and the CSV
// files are written all the same.
TEST_F(ChartExport, AMissingOrFailingHelperIsReportedWithItsReason) {
    struct Case {
        const char* what;
        const char* body;  // the helper's script; nullptr for no helper at all
        const char* report;
        mode_t mode = 0755;
    } cases[] = {
        {"no helper", nullptr, "varlo-export: varlo-pdf: not found, no charts drawn\n"},
        {"not executable", "cat >/dev/null",
         "varlo-export: varlo-pdf: not executable, no charts drawn\n", 0644},
        {"fails", "cat >/dev/null; exit 1",
         "varlo-export: J\\x99RG: chart not drawn (varlo-pdf failed)\n"},
        {"crashes", "cat >/dev/null; kill -SEGV $$",
         "varlo-export: J\\x99RG: chart not drawn (varlo-pdf crashed)\n"},
        {"answers short", "cat >/dev/null; printf 'pdf 9\\n%%PDF-'",
         "varlo-export: J\\x99RG: chart not drawn (varlo-pdf gave no PDF)\n"},
        {"answers more", "cat >/dev/null; printf 'pdf 1\\nxsvg 1\\nyz'",
         "varlo-export: J\\x99RG: chart not drawn (varlo-pdf gave no PDF)\n"},
        {"framed junk", "cat >/dev/null; printf 'pdf 3\\nabcsvg 3\\ndef'",
         "varlo-export: J\\x99RG: chart not drawn (varlo-pdf gave no PDF)\n"},
        {"a PDF framed with junk", "cat >/dev/null; printf 'pdf 5\\n%%PDF-svg 3\\ndef'",
         "varlo-export: J\\x99RG: chart not drawn (varlo-pdf gave no SVG)\n"},
        {"sleeps", "sleep 60", "varlo-export: J\\x99RG: chart not drawn (took longer than 1 s)\n"},
        {"leaves a child on its output", "cat >/dev/null; sleep 60 & exit 0",
         "varlo-export: J\\x99RG: chart not drawn (varlo-pdf gave no PDF)\n"},
        {"answers without end", "cat >/dev/null; yes",
         "varlo-export: J\\x99RG: chart not drawn (varlo-pdf gave no PDF)\n"},
    };
    seed();
    wait_limits.helper_ms = 1000;
    wait_limits.show_after_ms = 60000;           // the exporter's word on a wait is seen below
    const std::string script = dir + ".helper";  // beside the directory, out of its listing
    const std::string group_file = dir + ".group";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("out");
        if (c.body) {
            write_fake_helper(script, group_file, c.body, c.mode);
            pdf_helper_lookup.path = script.c_str();
        } else {
            pdf_helper_lookup.path = "/nonexistent/varlo-pdf";
        }
        rusage before, after;
        getrusage(RUSAGE_SELF, &before);
        Exported ran = export_with({"--charts", "out"});
        getrusage(RUSAGE_SELF, &after);
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.report,
                  std::string("varlo-export: ANN: no games in use, no chart\n") + c.report);
        EXPECT_EQ(directory_names("out"), (std::set<std::string>{".varlo-export", "J_RG-games.csv",
                                                                 "players.csv", "courses.csv"}));
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes more at most";
        if (c.body && c.mode == 0755) {
            EXPECT_TRUE(process_group_gone(noted_group(group_file)));
        }
    }
    fs::remove(script);
    fs::remove(group_file);
}

namespace {

// A fake helper's shell function that answers a chart: its two documents as small as they
// may be.
const char kChartFunction[] = "chart() { printf 'pdf 5\\n%%PDF-svg 4\\n<svg'; }\n";

// Three players' jobs of two games each.
std::vector<ChartJob> three_jobs() {
    std::vector<ChartJob> jobs;
    for (const char* name : {"ANN", "BOB", "CAT"})
        jobs.push_back({name, {{10, 12, "6/6/93"}, {11, 14, "6/13/93"}}});
    return jobs;
}

std::vector<HelperMiss> misses_of(const std::vector<DrawnChart>& charts) {
    std::vector<HelperMiss> misses;
    for (const DrawnChart& c : charts) misses.push_back(c.miss);
    return misses;
}

}  // namespace

// Every job goes to one run, in order, and each part of the answer stays with its own job: a
// chart not drawn, or a part without a PDF or SVG, costs only its player; when the answer
// ends early or turns to garbage, or the helper fails, crashes or answers past the cap, the
// charts answered before count and every job still waiting gets that reason; an answer of
// more parts than jobs belongs to other jobs and none of it counts.
TEST_F(ChartExport, EachJobOfTheRunGetsItsOwnPartOfTheAnswer) {
    using M = HelperMiss;
    const M ok = M::kNone;
    struct Case {
        const char* what;
        const char* body;  // after the chart function
        std::vector<M> misses;
    } cases[] = {
        {"every chart drawn", "chart; chart; chart", {ok, ok, ok}},
        {"the middle one not drawn", "chart; printf 'none\\n'; chart", {ok, M::kFailed, ok}},
        {"the middle one no PDF",
         "chart; printf 'pdf 3\\nabcsvg 4\\n<svg'; chart",
         {ok, M::kNoPdf, ok}},
        {"the middle one no SVG",
         "chart; printf 'pdf 5\\n%%PDF-svg 3\\nabc'; chart",
         {ok, M::kNoSvg, ok}},
        {"fewer than asked", "chart", {ok, M::kNoPdf, M::kNoPdf}},
        {"garbage after the first", "chart; printf 'garbage'", {ok, M::kNoPdf, M::kNoPdf}},
        {"more than asked", "chart; chart; chart; chart", {M::kNoPdf, M::kNoPdf, M::kNoPdf}},
        {"fails after the first", "chart; exit 1", {ok, M::kFailed, M::kFailed}},
        {"crashes after the first", "chart; kill -SEGV $$", {ok, M::kCrashed, M::kCrashed}},
        {"past the cap after the first", "chart; yes", {ok, M::kNoPdf, M::kNoPdf}},
    };
    wait_limits.helper_ms = 5000;
    const std::string script = dir + ".helper", group_file = dir + ".group";
    const std::string input = dir + ".input";
    std::vector<ChartJob> jobs = three_jobs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_fake_helper(script, group_file,
                          kChartFunction + ("cat >" + quote(input) + "; ") + c.body);
        std::vector<DrawnChart> charts = draw_charts(script.c_str(), jobs, "the charts");
        EXPECT_EQ(misses_of(charts), c.misses);
        for (const DrawnChart& chart : charts) {
            EXPECT_EQ(chart.pdf, chart.miss == ok ? "%PDF-" : "");
            EXPECT_EQ(chart.svg, chart.miss == ok ? "<svg" : "");
        }
        EXPECT_EQ(read_whole(input),
                  chart_job_text(jobs[0]) + chart_job_text(jobs[1]) + chart_job_text(jobs[2]));
        EXPECT_TRUE(process_group_gone(noted_group(group_file)));
    }

    // A job whose text would read as more than one job (a line break in the name) is not
    // sent, and the parts stay with the jobs sent.
    jobs[1].player = "BOB\nplayer X";
    write_fake_helper(script, group_file,
                      kChartFunction + ("cat >" + quote(input) + "; chart; chart"));
    std::vector<DrawnChart> charts = draw_charts(script.c_str(), jobs, "the charts");
    EXPECT_EQ(misses_of(charts), (std::vector<M>{ok, M::kFailed, ok}));
    EXPECT_EQ(read_whole(input), chart_job_text(jobs[0]) + chart_job_text(jobs[2]));
    for (const std::string& f : {script, group_file, input}) fs::remove(f);
}

// The answer's cap grows with the jobs: two charts that together pass one job's cap are taken,
// and one chart past its cap is none, its helper stopped there.
TEST_F(ChartExport, TheAnswerCapGrowsWithTheJobs) {
    const std::string script = dir + ".helper", group_file = dir + ".group";
    // A chart whose PDF is $1 bytes long.
    const std::string big =
        "big() { printf 'pdf %d\\n%%PDF-' $1; head -c $(($1 - 5)) /dev/zero; "
        "printf 'svg 4\\n<svg'; }\n";
    const size_t most = kChartAnswerPerJob * 3 / 4;
    std::vector<ChartJob> jobs = three_jobs();
    jobs.pop_back();
    write_fake_helper(
        script, group_file,
        big + "cat >/dev/null; big " + std::to_string(most) + "; big " + std::to_string(most));
    std::vector<DrawnChart> two = draw_charts(script.c_str(), jobs, "the charts");
    EXPECT_EQ(misses_of(two), (std::vector<HelperMiss>{HelperMiss::kNone, HelperMiss::kNone}));
    EXPECT_EQ(two[1].pdf.size(), most);

    jobs.pop_back();
    write_fake_helper(
        script, group_file,
        big + "cat >/dev/null; big " + std::to_string(kChartAnswerPerJob) + "; sleep 60");
    std::vector<DrawnChart> one = draw_charts(script.c_str(), jobs, "the chart");
    EXPECT_EQ(misses_of(one), std::vector<HelperMiss>{HelperMiss::kNoPdf});
    EXPECT_TRUE(process_group_gone(noted_group(group_file)));
    for (const std::string& f : {script, group_file}) fs::remove(f);
}

// The limit is the whole run's, not each chart's: a helper that takes 0.4 s a chart has two
// of three drawn in a second and is stopped with its group; the third is told of the limit.
TEST_F(ChartExport, TheLimitIsTheWholeRuns) {
    wait_limits.helper_ms = 1000;
    const std::string script = dir + ".helper", group_file = dir + ".group";
    write_fake_helper(
        script, group_file,
        kChartFunction + std::string("cat >/dev/null; sleep 0.4; chart; sleep 0.4; chart; "
                                     "sleep 0.4; chart"));
    std::vector<DrawnChart> charts = draw_charts(script.c_str(), three_jobs(), "the charts");
    EXPECT_EQ(misses_of(charts), (std::vector<HelperMiss>{HelperMiss::kNone, HelperMiss::kNone,
                                                          HelperMiss::kTimedOut}));
    EXPECT_TRUE(process_group_gone(noted_group(group_file)));
    for (const std::string& f : {script, group_file}) fs::remove(f);
}

// Several players are charted by one start of the real helper, each chart its own player's.
TEST_F(ChartExport, EveryChartComesFromOneRunOfTheHelper) {
    const std::string helper = built_pdf_helper();
    ASSERT_NE(helper, "");
    seed();
    write_whole("pl_names.seq", names_file({kJorg, "ANN", "BOB"}));
    for (const char* name : {"ANN.seq", "BOB.seq"})
        write_whole(name, read_whole(std::string(kJorg) + ".seq"));
    const std::string script = dir + ".helper", group_file = dir + ".group";
    const std::string runs = dir + ".runs";
    write_fake_helper(script, group_file,
                      "echo run >>" + quote(runs) + "; exec " + quote(helper) + " \"$@\"");
    pdf_helper_lookup.path = script.c_str();
    Exported ran = export_with({"--charts-only", "out"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.report, "");
    EXPECT_EQ(read_whole(runs), "run\n");
    for (const char* stem : {"J_RG", "ANN", "BOB"}) {
        SCOPED_TRACE(stem);
        std::string name = stem[0] == 'J' ? "J\u00d6RG" : stem;
        EXPECT_EQ(read_whole(std::string("out/") + stem + "-handicap.pdf").rfind("%PDF-", 0), 0u);
        EXPECT_NE(read_whole(std::string("out/") + stem + "-handicap.svg")
                      .find("<title>" + name + ": running handicap over 12 games"),
                  std::string::npos);
    }
    for (const std::string& f : {script, group_file, runs}) fs::remove(f);
}

// A helper that ran past its limit is not started again for the next player: the charts
// left are told of with the same reason, so a stuck helper costs the limit once. The wait,
// one for the run, is told of on standard error.
TEST_F(ChartExport, AHelperPastItsLimitIsNotStartedAgain) {
    seed();
    write_whole("ANN.seq", read_whole(std::string(kJorg) + ".seq"));
    wait_limits.helper_ms = 300;
    wait_limits.show_after_ms = 0;
    const std::string script = dir + ".helper", group_file = dir + ".group";
    const std::string runs = dir + ".runs";
    write_fake_helper(script, group_file, "echo run >>'" + runs + "'; sleep 60");
    pdf_helper_lookup.path = script.c_str();
    Exported ran = export_with({"--charts-only", "out"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.report,
              "varlo-export: waiting for 2 charts to be drawn\n"
              "varlo-export: J\\x99RG: chart not drawn (took longer than 0.3 s)\n"
              "varlo-export: ANN: chart not drawn (took longer than 0.3 s)\n");
    EXPECT_EQ(read_whole(runs), "run\n");
    for (const std::string& f : {script, group_file, runs}) fs::remove(f);
}

// varlo-export ended by a signal while a chart is drawn takes its helper, with the helper's
// own children, along: the copy of varlo-export below finds the fake helper beside it.
TEST_F(ChartExport, AnExporterEndedByASignalEndsItsHelper) {
    char exe[PATH_MAX];
    ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(len, 0);
    exe[len] = '\0';
    const fs::path exporter = fs::path(exe).parent_path() / "varlo-export";
    if (!fs::exists(exporter)) GTEST_SKIP() << "varlo-export is not built";
    seed();
    const std::string bin = dir + ".bin", group_file = dir + ".group";
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        fs::remove_all(bin);
        fs::create_directory(bin);
        fs::copy_file(exporter, bin + "/varlo-export");
        write_fake_helper(bin + "/varlo-pdf", group_file, "sleep 60 & cat >/dev/null; sleep 60");
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl((bin + "/varlo-export").c_str(), "varlo-export", "--charts-only", "out",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // The helper runs once it has noted its group.
        for (int tries = 0; tries < 500 && noted_group(group_file) == 0; ++tries) usleep(10000);
        pid_t group = noted_group(group_file);
        ASSERT_GT(group, 0);
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_TRUE(process_group_gone(group));
    }
    fs::remove_all(bin);
    fs::remove(group_file);
}

// The helper refuses a chart job that is not of its form and writes nothing, and
// varlo-export itself maps no drawing library.
TEST_F(ChartExport, TheHelperRefusesABadJobAndTheExporterLinksNoCairo) {
    char exe[PATH_MAX];
    ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(len, 0);
    exe[len] = '\0';
    char helper[PATH_MAX];
    ASSERT_TRUE(find_pdf_helper(exe, helper, sizeof helper));
    for (const char* job : {"", "player J\n", "player J\ngame 1x 2 d\n"}) {
        write_whole(dir + ".job", job);
        int status = -1;
        std::string out =
            run_command(quote(helper) + " --chart <" + quote(dir + ".job") + " 2>&1", &status);
        EXPECT_EQ(out, "") << job;
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, kPdfHelperFailed) << job;
    }
    fs::remove(dir + ".job");
    EXPECT_EQ(directory_names("."), std::set<std::string>{});

    const std::string exporter = fs::path(exe).parent_path() / "varlo-export";
    if (!fs::exists(exporter) || !has_tool("readelf")) GTEST_SKIP() << "no varlo-export or readelf";
    std::string needed = run_command("readelf -d " + quote(exporter) + " | grep NEEDED");
    EXPECT_NE(needed, "");
    EXPECT_EQ(needed.find("cairo"), std::string::npos) << needed;
}

// A caller that never closes the job's pipe is not waited for past a run's limit (5 s): the
// helper ends by itself, failed, with nothing drawn.
TEST_F(ChartExport, TheHelperWaitsForItsJobNoLongerThanARun) {
    const std::string helper = built_pdf_helper();
    ASSERT_NE(helper, "");
    int job[2];
    ASSERT_EQ(pipe(job), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(job[0], STDIN_FILENO);
        close(job[0]);
        close(job[1]);
        execl(helper.c_str(), "varlo-pdf", "--chart", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(job[0]);
    ASSERT_TRUE(write(job[1], "player ANN\n", 11) == 11);  // and the rest never comes
    int status = -1;
    for (int waited = 0; waited < 15000 && waitpid(pid, &status, WNOHANG) == 0; waited += 50)
        usleep(50 * 1000);
    const bool ended = WIFEXITED(status);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(job[1]);
    ASSERT_TRUE(ended) << "the helper still waits for its job";
    EXPECT_EQ(WEXITSTATUS(status), kPdfHelperFailed);
}

namespace {

// A chart answer with each PDF's creation time blanked, so two drawings compare byte for byte.
std::string without_creation_dates(std::string text) {
    const std::string key = "/CreationDate (D:";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        size_t end = text.find(')', at);
        if (end == std::string::npos) break;
        for (size_t i = at + key.size(); i < end; ++i) text[i] = '0';
    }
    return text;
}

}  // namespace

// The real helper answers each job in order: a job not of the form gets the marker, before
// the first chart drawn as after it, and the others their charts. The helper shares the jobs
// out to a process per core (up to eight): the answer is the same, byte for byte, as the one
// drawn on one core, wherever the drawn and the bad jobs fall.
TEST_F(ChartExport, TheHelperAnswersEveryJobInOrder) {
    const std::string helper = built_pdf_helper();
    ASSERT_NE(helper, "");
    const std::string bad = "player BAD\ngame 1x 2 d\n";
    const std::string ann = "player ANN\ngame 10 12 6/6/93\n";
    const std::string bob = "player BOB\ngame 11 14 6/13/93\ngame 12 9 6/20/93\n";
    struct Case {
        std::string jobs;
        std::vector<const char*> drawn;  // the player of each part, nullptr for a marker
    };
    const Case cases[] = {
        {bad + ann + bad + bob, {nullptr, "ANN", nullptr, "BOB"}},
        {ann + bad + bad, {"ANN", nullptr, nullptr}},  // the second half draws none
        {bad + bad + ann, {nullptr, nullptr, "ANN"}},  // the first half draws none
        {bad + bad + bad + bad, {}},                   // none drawn: no answer, a failure
    };
    const bool one_core_too = has_tool("taskset");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jobs);
        write_whole(dir + ".job", c.jobs);
        int status = -1;
        run_command(quote(helper) + " --chart <" + quote(dir + ".job") + " >" +
                        quote(dir + ".answer") + " 2>/dev/null",
                    &status);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                  c.drawn.empty() ? kPdfHelperFailed : kPdfHelperDrawn);
        std::string answer = read_whole(dir + ".answer");
        std::string_view rest = answer;
        std::string pdf, svg;
        for (const char* player : c.drawn) {
            ASSERT_EQ(take_chart_part(rest, pdf, svg),
                      player ? ChartPart::kDrawn : ChartPart::kNotDrawn)
                << (player ? player : "a bad job");
            if (!player) continue;
            EXPECT_TRUE(is_chart_pdf(pdf)) << player;
            EXPECT_NE(svg.find(std::string("<title>") + player + ": running handicap"),
                      std::string::npos);
        }
        EXPECT_TRUE(rest.empty());
        if (!one_core_too) continue;
        int one_status = -1;
        std::string one_core = run_command(
            "taskset -c 0 " + quote(helper) + " --chart <" + quote(dir + ".job") + " 2>/dev/null",
            &one_status);
        EXPECT_EQ(one_status, status);
        // Each PDF carries the second it was drawn in; two runs may straddle one.
        EXPECT_TRUE(without_creation_dates(one_core) == without_creation_dates(answer))
            << "the answer drawn on one core differs";
    }
    for (const char* f : {".job", ".answer"}) fs::remove(dir + f);
}
