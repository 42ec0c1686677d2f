// The web pages of the export: markup that reads as HTML5 and as XML alike (every element
// closed, only the character references XML knows), with no script, no font and no address
// outside the folder.
#include "export/html_pages.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "export/csv_export.h"
#include "platform/shown_text.h"

namespace {

// A number in a printf format of one conversion.
std::string number(const char* format, double v) {
    // The format must take exactly one double. snprintf cuts at the buffer's end, but nothing
    // passed here reaches it: the lowest float in %.4f is a sign, 39 digits, a point and 4
    // decimals, 45 characters.
    char text[64];  // room for any float in %.0f (FLT_MAX has 39 digits)
    snprintf(text, sizeof text, format, v);
    return text;
}

// A stored text field as a page shows it: as the screen shows it, without leading blanks.
std::string stored(const char* text, size_t size) {
    std::string value = stored_text(text, size);
    // For a field of blanks alone find_first_not_of gives npos, and erasing npos characters from 0
    // leaves "".
    value.erase(0, value.find_first_not_of(' '));
    return value;
}

// A stored date as a page shows it: ISO when it reads as a date, else as stored, trimmed.
std::string shown_date(const GameLine& g) {
    // The field is passed with its full size, and iso_date stops at a null byte if there is one.
    // "12/05/92" shows as 1992-12-05, while "13/40/92" fails the calendar check and shows as
    // typed. That fallback is raw text, so callers put the result through markup_text.
    std::string iso = iso_date(std::string_view(g.date, sizeof g.date));
    return iso.empty() ? stored(g.date, sizeof g.date) : iso;
}

// The start of every page up to its <body>.
std::string page_head(const std::string& title) {
    // The title is escaped here, so callers pass it as plain text; escaping it before the call
    // would show the references themselves.
    return "<!DOCTYPE html>\n"
           "<html lang=\"en\">\n"
           "<head>\n"
           "<meta charset=\"utf-8\"/>\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
           "<title>" +
           markup_text(title) +
           "</title>\n"
           "<link rel=\"stylesheet\" href=\"" +
           std::string(kStylesheetName) +
           "\"/>\n"
           "</head>\n"
           "<body>\n";
}

// Closes the two elements page_head leaves open, so each page builder ends with it after its own
// </main>.
const char kPageEnd[] = "</body>\n</html>\n";

// The text goes in as markup, which lets trend_svg's drawing pass through whole; text that comes
// from a data file has to be escaped by the caller.
std::string cell(const char* cls, const std::string& text) {
    return std::string("<td class=\"") + cls + "\">" + text + "</td>";
}

// The names are not escaped, so they must be literals without markup characters. The result is a
// whole row, and callers add just the <thead> around it.
std::string header_cells(std::initializer_list<const char*> names) {
    std::string row = "<tr>";
    for (const char* n : names) row += std::string("<th scope=\"col\">") + n + "</th>";
    return row + "</tr>";
}

// The last game in use.
const GameLine& last_game(const HtmlPlayer& p) {
    // Needs at least one game, which add_player ensures by putting a player without games in
    // no_games instead. Last means last in the score file's line order, not the latest date.
    return p.games.back();
}

// A handicap to sort by: one that is no number goes last.
float sort_key(float handicap) {
    // A NaN compares false with everything, which would break the strict ordering std::stable_sort
    // relies on. Both infinities and NaN become one key that sorts behind any finite handicap.
    return std::isfinite(handicap) ? handicap : INFINITY;
}

// The lowest and highest strokes over par of the games, "" when none is a number.
std::pair<std::string, std::string> best_and_worst(const std::vector<GameLine>& games) {
    // Marks that a finite value was seen, so the first one sets both ends whatever its sign. Games
    // of 12, 5 and 20 over par give best "5" and worst "20".
    bool any = false;
    float best = 0, worst = 0;
    for (const GameLine& g : games) {
        if (!std::isfinite(g.over_par)) continue;
        if (!any || g.over_par < best) best = g.over_par;
        if (!any || g.over_par > worst) worst = g.over_par;
        any = true;
    }
    if (!any) return {"", ""};
    return {number("%.0f", best), number("%.0f", worst)};
}

// The small trend of the board: the NHC of the last ten games as a line in a box of 80 by
// 20, the lowest handicap at the bottom.
std::string trend_svg(const std::vector<GameLine>& games) {
    // The size is unsigned, so taking 10 from a shorter list would wrap round to a huge index.
    // With 14 games the line starts at index 4, with 7 at index 0.
    size_t first = games.size() > 10 ? games.size() - 10 : 0;
    std::vector<float> values;
    for (size_t i = first; i < games.size(); ++i)
        if (std::isfinite(games[i].running_handicap)) values.push_back(games[i].running_handicap);
    // Counts the values kept, not the games: ten games with one handicap that is no finite number
    // are labelled "last 9 games".
    std::string label = "Handicap of the last " + std::to_string(values.size()) +
                        (values.size() == 1 ? " game" : " games");
    // front and back must not be called on an empty vector; without values the label stops after
    // the count.
    if (!values.empty())
        label +=
            ": from " + number("%.1f", values.front()) + " to " + number("%.1f", values.back());
    std::string svg =
        "<svg class=\"spark\" viewBox=\"0 0 80 20\" width=\"80\" height=\"20\" "
        "role=\"img\" aria-label=\"" +
        markup_text(label) + "\"><title>" + markup_text(label) + "</title>";
    // Without a finite handicap the box stays empty, but its label and title still stand.
    if (!values.empty()) {
        auto [low, high] = std::minmax_element(values.begin(), values.end());
        // The subtraction is done in float before it widens to double, so two huge values of
        // opposite sign can give infinity here although each is finite.
        double span = *high - *low;
        std::string points;
        for (size_t i = 0; i < values.size(); ++i) {
            // The points spread from x = 2 to x = 78, which keeps the stroke inside the box: three
            // values land at 2, 40 and 78. A single value sits in the middle and avoids a division
            // by zero.
            double x = values.size() == 1 ? 40 : 2 + 76.0 * i / (values.size() - 1);
            // SVG's y grows downward, so the lowest value gets 18 and the highest 2: handicaps 10,
            // 15 and 20 give 18, 10 and 2. Equal values, or a span that overflowed, give a flat
            // line at 10.
            double y = span > 0 && std::isfinite(span) ? 18 - 16 * (values[i] - *low) / span : 10;
            if (!points.empty()) points += ' ';
            points += number("%.1f", x) + "," + number("%.1f", y);
        }
        // A polyline of one point has no length and draws nothing, so a lone value is a dot at the
        // same place the loop computed.
        if (values.size() == 1)
            svg += "<circle cx=\"40\" cy=\"10\" r=\"2\"/>";
        else
            svg += "<polyline points=\"" + points + "\"/>";
    }
    return svg + "</svg>";
}

// The range of the games' dates that read as dates, as two <time> elements.
std::string date_range(const HtmlBook& book) {
    // ISO dates have fixed width with the year first, so comparing them as strings orders them in
    // time; the stored month/day/year form would not.
    std::string low, high;
    for (const HtmlPlayer& p : book.players)
        for (const GameLine& g : p.games) {
            std::string iso = iso_date(std::string_view(g.date, sizeof g.date));
            if (iso.empty()) continue;
            // Two separate tests rather than an else, since the first date found has to set both
            // ends. They are therefore empty together, and checking low below is enough.
            if (low.empty() || iso < low) low = iso;
            if (high.empty() || iso > high) high = iso;
        }
    if (low.empty()) return "Games without a date";
    return "Games from <time datetime=\"" + low + "\">" + low + "</time> to <time datetime=\"" +
           high + "\">" + high + "</time>";
}

std::string made_time(time_t made) {
    struct tm t;
    // On failure t is left without usable values, so the epoch is formatted instead and the page
    // shows 1970-01-01.
    if (gmtime_r(&made, &t) == nullptr) {  // a time past any calendar year an int holds
        time_t epoch = 0;
        gmtime_r(&epoch, &t);
    }
    char iso[64], shown[64];
    // The first form is for the datetime attribute, with seconds and the Z that marks UTC; the
    // second is what readers see, to the minute.
    strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%SZ", &t);
    strftime(shown, sizeof shown, "%Y-%m-%d %H:%M UTC", &t);
    return std::string("<time datetime=\"") + iso + "\">" + shown + "</time>";
}

// The page names are spelled out here, and index.html again in player_page, while the files are
// written under kBoardPage and kCoursesPage. A rename has to reach all of these places or the
// links break.
const char kNav[] =
    "<nav><a href=\"index.html\">Handicap board</a> "
    "<a href=\"courses.html\">Courses</a></nav>\n";

}  // namespace

// Percent-encodes a file name for use as a relative link: letters, digits and "-._~" stay, a blank
// becomes %20 and a UTF-8 "é" becomes %C3%A9. Quotes, "&" and "<" are encoded too, so the result
// can stand in an attribute without markup_text.
std::string url_path(std::string_view name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : name) {
        // char may be signed; a byte from 0x80 up would then be negative, and the shift below
        // would index before kHex.
        unsigned char b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
            strchr("-._~", b) != nullptr) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

// SOURCE_DATE_EPOCH is the convention for reproducible output: with it set, the same book gives
// the same "board made" time on each run. A value that does not parse falls back to the clock
// without a message.
time_t board_time() {
    const char* epoch = getenv("SOURCE_DATE_EPOCH");
    // strtoll would accept leading blanks and a sign, so "-5" and " 5" are turned away here.
    if (epoch != nullptr && *epoch >= '0' && *epoch <= '9') {
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an older error would
        // be mistaken for one of its own. The *end test then refuses trailing text such as
        // "123abc".
        errno = 0;
        long long seconds = strtoll(epoch, &end, 10);
        if (errno == 0 && *end == '\0') return static_cast<time_t>(seconds);
    }
    return time(nullptr);
}

std::string board_page(const HtmlBook& book) {
    // Pointers are sorted rather than the players, so the book keeps its order and no game lists
    // are copied; they stay valid because book is not changed here.
    std::vector<const HtmlPlayer*> ranked;
    for (const HtmlPlayer& p : book.players) ranked.push_back(&p);
    // Handicaps are compared unrounded: 12.01 ranks before 12.04 though both show as 12.0. Equal
    // ones go by name, byte by byte, and equal names keep book order through the stable sort.
    std::stable_sort(ranked.begin(), ranked.end(), [](const HtmlPlayer* a, const HtmlPlayer* b) {
        float ka = sort_key(last_game(*a).running_handicap);
        float kb = sort_key(last_game(*b).running_handicap);
        return ka != kb ? ka < kb : a->name < b->name;
    });
    std::string page = page_head("Handicap board");
    page += "<header>\n<h1>Handicap board</h1>\n<p>" + date_range(book) + "; board made " +
            made_time(book.made) + ".</p>\n" + kNav + "</header>\n<main>\n";
    // The header cells and the row cells built in the loop below must stay in the same order. The
    // trend class is on both the heading and the cells so that the stylesheet can hide the whole
    // column in print.
    page +=
        "<div class=\"scroll\">\n<table id=\"board\">\n"
        "<caption>Players by current handicap, lowest first</caption>\n<thead>"
        "<tr><th scope=\"col\">Rank</th><th scope=\"col\">Player</th>"
        "<th scope=\"col\">Handicap</th><th scope=\"col\">Games</th>"
        "<th scope=\"col\">Best</th><th scope=\"col\">Worst</th>"
        "<th scope=\"col\">Last game</th><th scope=\"col\" class=\"trend\">Last ten</th>"
        "</tr></thead>\n<tbody>\n";
    int rank = 0;
    for (const HtmlPlayer* p : ranked) {
        auto [best, worst] = best_and_worst(p->games);
        // The rank is a plain counter, so players with equal handicaps still get different,
        // consecutive ranks.
        page += "<tr>" + cell("rank", std::to_string(++rank)) +
                "<th scope=\"row\" class=\"player\"><a href=\"" + url_path(p->page) + "\">" +
                markup_text(p->name) + "</a></th>" +
                cell("handicap", number("%.1f", last_game(*p).running_handicap)) +
                cell("games", std::to_string(p->games.size())) + cell("best", best) +
                cell("worst", worst) + cell("last", markup_text(shown_date(last_game(*p)))) +
                cell("trend", trend_svg(p->games)) + "</tr>\n";
    }
    page += "</tbody>\n</table>\n</div>\n";
    if (book.players.empty()) page += "<p>No player has games in use.</p>\n";
    if (!book.no_games.empty()) {
        page += "<section id=\"no-games\">\n<h2>Players without games</h2>\n<ul>\n";
        for (const std::string& name : book.no_games)
            page += "<li>" + markup_text(name) + "</li>\n";
        page += "</ul>\n</section>\n";
    }
    return page + "</main>\n" + kPageEnd;
}

namespace {

// The player's course of the lowest average strokes over par (the first of them in book
// order), said in a sentence.
std::string best_course(const HtmlPlayer& p) {
    struct Tally {
        double sum = 0;
        int games = 0;
        size_t first = 0;  // the first game at the course, for the order of equal averages
    };
    // Keyed by the place as shown, so padding blanks do not split a course, but a different
    // spelling or letter case does. The map iterates by name, which is why each tally has to
    // remember its first game.
    std::map<std::string, Tally> courses;
    for (size_t i = 0; i < p.games.size(); ++i) {
        const GameLine& g = p.games[i];
        std::string place = stored(g.place, sizeof g.place);
        // One NaN or infinity would spoil its course's sum and every later comparison of the
        // average.
        if (place.empty() || !std::isfinite(g.over_par)) continue;
        // try_emplace leaves an existing entry alone, so first keeps the index of the earliest
        // counted game while later games add to sum and games.
        auto [at, added] = courses.try_emplace(place, Tally{0, 0, i});
        at->second.sum += g.over_par;
        ++at->second.games;
    }
    // games is at least 1 here, as each new entry is counted right after it is made, so there is
    // no division by zero.
    auto average = [](const Tally& t) { return t.sum / t.games; };
    const std::pair<const std::string, Tally>* best = nullptr;
    // Lower average wins, and on a tie the course played earlier in the book. With A at 10 and 14
    // over par from game 3 on, and B at 12 in game 0, both average 12 and B is chosen.
    for (const auto& c : courses)
        if (best == nullptr || average(c.second) < average(best->second) ||
            (average(c.second) == average(best->second) && c.second.first < best->second.first))
            best = &c;
    if (best == nullptr) return "No game names a course.";
    int n = best->second.games;
    return "Best course by average over par: <strong>" + markup_text(best->first) + "</strong>, " +
           number("%.1f", best->second.sum / n) + " over par in " + std::to_string(n) +
           (n == 1 ? " game." : " games.");
}

std::string games_table(const HtmlPlayer& p) {
    std::string t = "<div class=\"scroll\">\n<table id=\"games\">\n<caption>Score sheet of " +
                    markup_text(p.name) + ", " + std::to_string(p.games.size()) +
                    (p.games.size() == 1 ? " game" : " games") + " in use</caption>\n<thead>" +
                    header_cells({"Date", "Weather", "Course", "Par", "Rate", "Play", "Shot",
                                  "Over", "O.P.H", "H.C.%", "+-", "NHC", "DEBP.bdto"}) +
                    "</thead>\n<tbody>\n";
    for (const GameLine& g : p.games) {
        t += "<tr><th scope=\"row\" class=\"date\">" + markup_text(shown_date(g)) + "</th>" +
             cell("text", markup_text(stored(g.weather, sizeof g.weather))) +
             cell("text", markup_text(stored(g.place, sizeof g.place)));
        // The ten figures must follow the headings from "Par" to "DEBP.bdto" in order, since
        // nothing else ties a value to its column. NHC is rounded to a whole number here, so a
        // handicap of 12.4 reads 12 in this table and 12.4 on the board.
        struct Figure {
            const char* format;
            float value;
        } figures[] = {{"%.0f", g.par},
                       {"%.1f", g.rating},
                       {"%.0f", g.holes_played},
                       {"%.0f", g.strokes},
                       {"%.0f", g.over_par},
                       {"%.3f", g.over_par_per_hole},
                       {"%.3f", g.handicap_percent},
                       {"%.0f", g.against_handicap},
                       {"%.0f", g.running_handicap},
                       {"%.4f", g.score_types}};
        for (const Figure& f : figures) t += cell("num", number(f.format, f.value));
        t += "</tr>\n";
    }
    return t + "</tbody>\n</table>\n</div>\n";
}

// What the chart shows, in words: the first and the current handicap.
std::string chart_words(const HtmlPlayer& p) {
    // Returns plain text, name included: player_page escapes it for the caption and
    // inline_chart_svg for the label. front and back need the player to have at least one game.
    size_t n = p.games.size();
    return "Running handicap of " + p.name + " over " + std::to_string(n) +
           (n == 1 ? " game" : " games") + ": first " +
           number("%.1f", p.games.front().running_handicap) + ", current " +
           number("%.1f", p.games.back().running_handicap) + ".";
}

// Removes the attribute name="..." from the tag.
void drop_attribute(std::string& tag, const char* name) {
    // The leading blank makes the match start at an attribute's name, so "width" does not hit the
    // end of stroke-width="2". Just the first match is removed, and only if its value is in double
    // quotes.
    std::string key = std::string(" ") + name + "=\"";
    size_t at = tag.find(key);
    if (at == std::string::npos) return;
    // The search starts at the value's first character, past the opening quote, so an empty value
    // ends at once.
    size_t end = tag.find('"', at + key.size());
    // Erases from the leading blank through the closing quote: <svg width="80" height="20" without
    // its width becomes <svg height="20".
    if (end != std::string::npos) tag.erase(at, end + 1 - at);
}

}  // namespace

// Turns a standalone SVG document into an element that can stand inside a page. It returns "" for
// anything it does not accept, and player_page then shows the chart as missing.
std::string inline_chart_svg(std::string_view svg, std::string_view label) {
    // An XML declaration is allowed only at the very start of a document, so it cannot be carried
    // into the page. It has to go before the search below, which refuses any "<?".
    if (svg.rfind("<?xml", 0) == 0) {
        size_t end = svg.find("?>");
        if (end == std::string_view::npos) return "";
        svg.remove_prefix(end + 2);
        while (!svg.empty() && (svg.front() == '\n' || svg.front() == '\r' || svg.front() == ' '))
            svg.remove_prefix(1);
    }
    if (svg.rfind("<svg", 0) != 0) return "";
    // These could run code, load something or bring in other document types, which the pages are
    // meant to be free of. The search is plain text over the whole drawing, so it also refuses a
    // local url(#id) or the word href in a label.
    for (const char* outside : {"<script", "href", "<foreignObject", "<?", "<!", "url("})
        if (svg.find(outside) != std::string_view::npos) return "";
    size_t close = svg.find('>');
    if (close == std::string_view::npos) return "";
    // The opening tag without its ">", so that attributes can be appended; the rest of the drawing
    // is joined on again from that character.
    std::string tag(svg.substr(0, close));
    // The font goes by the stylesheet: an HTML checker knows no font-family on <svg>.
    for (const char* name :
         {"xmlns", "version", "width", "height", "font-family", "role", "aria-label"})
        drop_attribute(tag, name);
    // The old role and aria-label were dropped above because a repeated attribute is an error in
    // XML.
    tag += " role=\"img\" aria-label=\"" + markup_text(label) + "\"";
    std::string out = tag + std::string(svg.substr(close));
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Relies on write_charts having run before, since that is what sets chart_drawn and svg;
// export_book keeps this order.
std::string player_page(const HtmlPlayer& p) {
    std::string page = page_head(p.name + ": score sheet and handicap");
    page += "<header>\n<h1>" + markup_text(p.name) + "</h1>\n<p>Current handicap " +
            number("%.1f", last_game(p).running_handicap) + ".</p>\n" + kNav +
            "</header>\n<main>\n";
    page += games_table(p);
    std::string words = chart_words(p);
    // A chart the helper did not draw and one inline_chart_svg refuses both end as "", and the
    // reader gets the same sentence for either.
    std::string svg = p.chart_drawn ? inline_chart_svg(p.svg, words) : "";
    if (!svg.empty())
        page += "<figure id=\"chart\">\n" + svg + "\n<figcaption>" + markup_text(words) +
                "</figcaption>\n</figure>\n";
    else
        page += "<p id=\"chart-missing\">The handicap chart could not be drawn.</p>\n";
    // best_course returns finished markup with the name already escaped, so it goes in as it is.
    page += "<p id=\"best-course\">" + best_course(p) + "</p>\n";
    page += "<p><a href=\"index.html\">Back to the handicap board</a></p>\n";
    return page + "</main>\n" + kPageEnd;
}

std::string courses_page(const HtmlBook& book) {
    std::string page = page_head("Courses");
    page += "<header>\n<h1>Courses</h1>\n" + std::string(kNav) + "</header>\n<main>\n";
    page += "<div class=\"scroll\">\n<table id=\"directory\">\n<caption>The course directory, " +
            std::to_string(book.courses.size()) +
            (book.courses.size() == 1 ? " course" : " courses") + "</caption>\n<thead>" +
            header_cells({"Slot", "Course", "Par", "Pro", "Men's", "Women's"}) +
            "</thead>\n<tbody>\n";
    for (const HtmlCourse& c : book.courses) {
        // Built from the slot, which is unique in the directory, whereas two courses may share a
        // name. The sections below must form their id the same way for these links to land.
        std::string id = "course-" + std::to_string(c.slot);
        page += "<tr>" + cell("num", std::to_string(c.slot)) + "<th scope=\"row\"><a href=\"#" +
                id + "\">" + markup_text(c.name) + "</a></th>";
        if (c.has_record) {
            float ratings[3];
            // Copied out for the same reason as the hole arrays further down: the packed record
            // gives no alignment for floats.
            memcpy(ratings, c.record.ratings, sizeof ratings);
            page += cell("num", std::to_string(c.record.total_par));
            for (float r : ratings) page += cell("num", number("%.1f", r));
        } else {
            // Four empty cells, for par and the three ratings, keep the row as wide as the
            // heading.
            for (int i = 0; i < 4; ++i) page += cell("num", "");
        }
        page += "</tr>\n";
    }
    page += "</tbody>\n</table>\n</div>\n";
    for (const HtmlCourse& c : book.courses) {
        std::string name = markup_text(c.name);
        page += "<section id=\"course-" + std::to_string(c.slot) + "\">\n<h2>" + name + "</h2>\n";
        if (!c.has_record) {
            page += "<p>The course records could not be read: no card.</p>\n";
        } else {
            // The packed record's arrays are not aligned: copy them out before reading.
            int16_t yards[19], par[19], rank[19];
            memcpy(yards, c.record.yards, sizeof yards);
            memcpy(par, c.record.par, sizeof par);
            memcpy(rank, c.record.handicap_rank, sizeof rank);
            page += "<div class=\"scroll\">\n<table class=\"card\">\n<caption>Card of " + name +
                    "</caption>\n<thead>" + header_cells({"Hole", "Yards", "Par", "Handicap"}) +
                    "</thead>\n<tbody>\n";
            // Summed from the holes, while the directory table shows the record's own total_par,
            // so the two can differ for a record that does not add up. Index 0 of the arrays
            // belongs to no hole and is left out.
            long total_yards = 0, total_par = 0;
            for (int h = 1; h <= kHoles; ++h) {
                total_yards += yards[h];
                total_par += par[h];
                page += "<tr><th scope=\"row\" class=\"num\">" + std::to_string(h) + "</th>" +
                        cell("num", std::to_string(yards[h])) +
                        cell("num", std::to_string(par[h])) + cell("num", std::to_string(rank[h])) +
                        "</tr>\n";
            }
            // A sum of handicap ranks would mean nothing, so the last cell is empty and just fills
            // the column.
            page += "</tbody>\n<tfoot><tr><th scope=\"row\">Total</th>" +
                    cell("num", std::to_string(total_yards)) +
                    cell("num", std::to_string(total_par)) + cell("num", "") +
                    "</tr></tfoot>\n</table>\n</div>\n";
        }
        page += "<p><a href=\"#directory\">Back to the directory</a></p>\n</section>\n";
    }
    return page + "</main>\n" + kPageEnd;
}

// The class names here have to match those given to cell and those written into the markup, such
// as scroll, spark and trend; a class renamed on one side loses its style without any error. The
// sheet is the same for each export and is written under kStylesheetName, which page_head links
// to.
std::string stylesheet() {
    return "/* The handicap board's pages: system fonts only, dark text on white (contrast\n"
           "   above 7:1), wide tables scrolled in their own box at phone widths. */\n"
           "html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }\n"
           "body { margin: 0 auto; max-width: 72rem; padding: 0.5rem; color: #1a1a1a;\n"
           "  background: #ffffff; font: 1rem/1.4 \"DejaVu Sans\", system-ui, sans-serif; }\n"
           "a { color: #0b4f9c; }\n"
           "a:focus { outline: 2px solid #0b4f9c; outline-offset: 1px; }\n"
           "h1 { font-size: 1.5rem; margin: 0.5rem 0; }\n"
           "h2 { font-size: 1.2rem; margin: 1.2rem 0 0.4rem; }\n"
           "nav a { margin-right: 1rem; }\n"
           ".scroll { overflow-x: auto; max-width: 100%; }\n"
           "table { border-collapse: collapse; margin: 0.5rem 0; }\n"
           "caption { text-align: left; font-weight: bold; padding: 0.2rem 0; }\n"
           "/* A caption stays in sight while its table scrolls sideways. */\n"
           ".scroll caption { position: sticky; left: 0; max-width: calc(100vw - 1rem); }\n"
           "th, td { padding: 0.2rem 0.5rem; border-bottom: 1px solid #c8c8c8;\n"
           "  text-align: left; white-space: nowrap; }\n"
           "thead th { background: #e8eef6; color: #1a1a1a; }\n"
           ".num, .rank, .handicap, .games, .best, .worst, .last {\n"
           "  text-align: right; font-family: \"DejaVu Sans Mono\", monospace;\n"
           "  font-variant-numeric: tabular-nums; }\n"
           ".spark { display: block; fill: #0b4f9c; }\n"
           ".spark polyline { fill: none; stroke: #0b4f9c; stroke-width: 1.5; }\n"
           "figure { margin: 1rem 0; }\n"
           "figure svg { display: block; width: 100%; height: auto; max-width: 48rem;\n"
           "  font-family: \"DejaVu Sans Mono\", monospace; }\n"
           "figcaption { color: #444444; }\n"
           "@media (max-width: 30rem) {\n"
           "  body { font-size: 0.9rem; padding: 0.25rem; }\n"
           "  th, td { padding: 0.2rem 0.3rem; }\n"
           "}\n"
           "@media print {\n"
           "  @page { margin: 12mm; }\n"
           "  body { max-width: none; padding: 0; font-size: 9pt; line-height: 1.15; }\n"
           "  nav, .trend { display: none; }\n"
           "  .scroll { overflow: visible; }\n"
           "  th, td { padding: 0.05rem 0.4rem; }\n"
           "  a { color: #000000; text-decoration: none; }\n"
           "  section { break-inside: avoid; }\n"
           "}\n";
}
