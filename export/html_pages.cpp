// The web pages of the export: markup that reads as HTML5 and as XML alike (every element
// closed, only the character references XML knows), with no script, no font and no address
// outside the folder.
#include "export/html_pages.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "export/csv_export.h"
#include "export/name_order.h"
#include "text/shown_text.h"

std::string page_number(int decimals, double v) {
    char text[DBL_MAX_10_EXP + 32];  // room for any double with up to 20 decimals
    auto written = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
    if (written.ec != std::errc{}) return "";
    std::string_view shown(text, static_cast<size_t>(written.ptr - text));
    // A figure that rounds to nothing is 0 whichever side it came from.
    if (shown[0] == '-' && shown.find_first_not_of("0.", 1) == std::string_view::npos)
        shown.remove_prefix(1);
    return std::string(shown);
}

namespace {

std::string number(int decimals, double v) {
    return page_number(decimals, v);
}

// A stored text field as a page shows it: as the screen shows it, without leading blanks.
std::string stored(const char* text, size_t size) {
    std::string value = stored_text(text, size);
    // For a field of blanks alone find_first_not_of gives npos, and erasing npos characters from 0
    // leaves "".
    value.erase(0, value.find_first_not_of(' '));
    return value;
}

// A course's name as a page shows a game's place: its name (already UTF-8) without leading
// blanks.
std::string shown_name(const HtmlCourse& c) {
    return c.name.substr(std::min(c.name.size(), c.name.find_first_not_of(' ')));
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
           // An empty icon of the page's own, so no browser asks the server for /favicon.ico.
           "<link rel=\"icon\" href=\"data:,\"/>\n"
           "</head>\n"
           "<body>\n";
}

// Closes the two elements page_head leaves open, so each page builder ends with it after its own
// </main>.
const char kPageEnd[] = "</body>\n</html>\n";

// Appends a cell of the class cls holding text, in place: a table of 120 rows of 20 cells
// is built without a string for each cell.
void add_cell(std::string& out, const char* cls, std::string_view text) {
    out += "<td class=\"";
    out += cls;
    out += "\">";
    out += text;
    out += "</td>";
}

std::string cell(const char* cls, const std::string& text) {
    std::string out;
    add_cell(out, cls, text);
    return out;
}

// The names are not escaped, so they must be literals without markup characters. The result is a
// whole row, and callers add just the <thead> around it.
std::string header_cells(std::initializer_list<const char*> names) {
    std::string row = "<tr>";
    for (const char* n : names) row += std::string("<th scope=\"col\">") + n + "</th>";
    return row + "</tr>";
}

// A box that scrolls a wide table sideways: a region of its own that the keyboard reaches
// and a screen reader names.
std::string scroll_box(const std::string& label) {
    return "<div class=\"scroll\" role=\"region\" tabindex=\"0\" aria-label=\"" +
           markup_text(label) + "\">\n";
}

// The last game in use.
const GameLine& last_game(const HtmlPlayer& p) {
    // Needs at least one game, which add_player ensures by putting a player without games in
    // no_games instead. Last means last in the score file's line order, not the latest date.
    return p.games.back();
}

// A page's title and heading: what it shows, with the club's name before it when there is one.
std::string club_title(const HtmlBook& book, const std::string& what) {
    return book.club.empty() ? what : book.club + ": " + what;
}

// The lowest and highest strokes over par of the games, "" when none is a number.
std::pair<std::string, std::string> best_and_worst(const std::vector<GameLine>& games) {
    bool any = false;
    float best = 0, worst = 0;
    for (const GameLine& g : games) {
        if (!std::isfinite(g.over_par)) continue;
        if (!any || g.over_par < best) best = g.over_par;
        if (!any || g.over_par > worst) worst = g.over_par;
        any = true;
    }
    if (!any) return {"", ""};
    return {number(0, best), number(0, worst)};
}

// The small trend of the board: the NHC of the last ten games as a line in a box of 80 by
// 20, the lowest handicap at the bottom.
std::string trend_svg(const std::vector<GameLine>& games) {
    size_t first = games.size() > 10 ? games.size() - 10 : 0;
    std::vector<float> values;
    for (size_t i = first; i < games.size(); ++i)
        if (std::isfinite(games[i].running_handicap)) values.push_back(games[i].running_handicap);
    std::string label = "Handicap of the last " + std::to_string(values.size()) +
                        (values.size() == 1 ? " game" : " games");
    if (!values.empty())
        label +=
            ": from " + number(1, values.front()) + " to " + number(1, values.back());
    std::string svg =
        "<svg class=\"spark\" viewBox=\"0 0 80 20\" width=\"80\" height=\"20\" "
        "role=\"img\" aria-label=\"" +
        markup_text(label) + "\"><title>" + markup_text(label) + "</title>";
    if (!values.empty()) {
        auto [low, high] = std::minmax_element(values.begin(), values.end());
        double span = *high - *low;
        std::string points;
        for (size_t i = 0; i < values.size(); ++i) {
            double x = values.size() == 1 ? 40 : 2 + 76.0 * i / (values.size() - 1);
            double y = span > 0 && std::isfinite(span) ? 18 - 16 * (values[i] - *low) / span : 10;
            if (!points.empty()) points += ' ';
            points += number(1, x) + "," + number(1, y);
        }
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

// The board's time: in UTC for SOURCE_DATE_EPOCH, else in local time with its zone.
std::string made_time(time_t made, bool utc) {
    struct tm t;
    bool known = utc ? gmtime_r(&made, &t) != nullptr : localtime_r(&made, &t) != nullptr;
    if (!known) {  // a time past any calendar year an int holds
        time_t epoch = 0;
        gmtime_r(&epoch, &t);
        utc = true;
    }
    char iso[64], shown[64];
    if (utc) {
        strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%SZ", &t);
        strftime(shown, sizeof shown, "%Y-%m-%d %H:%M UTC", &t);
    } else {
        strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%S%z", &t);
        // A zone without a name is shown as its offset.
        strftime(shown, sizeof shown,
                 t.tm_zone && *t.tm_zone ? "%Y-%m-%d %H:%M %Z" : "%Y-%m-%d %H:%M UTC%z", &t);
    }
    return std::string("<time datetime=\"") + iso + "\">" + markup_text(shown) + "</time>";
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

time_t board_time(FILE* report, bool* utc) {
    *utc = false;
    const char* epoch = getenv("SOURCE_DATE_EPOCH");
    if (epoch == nullptr) return time(nullptr);
    if (*epoch >= '0' && *epoch <= '9') {
        char* end = nullptr;
        errno = 0;
        long long seconds = strtoll(epoch, &end, 10);
        if (errno == 0 && *end == '\0') {
            *utc = true;
            return static_cast<time_t>(seconds);
        }
    }
    fprintf(report,
            "varlo-export: SOURCE_DATE_EPOCH %s is no number of seconds, ignored: the board "
            "is made now\n",
            shown_bytes(epoch).c_str());
    return time(nullptr);
}

std::vector<BoardPlace> board_places(const std::vector<HtmlPlayer>& players) {
    struct Shown {
        const HtmlPlayer* player;
        std::string text;  // the handicap as the board shows it
        double key;        // its value, one that is no number last
    };
    std::vector<Shown> shown;
    for (const HtmlPlayer& p : players) {
        std::string text = page_number(1, last_game(p).running_handicap);
        double key = strtod(text.c_str(), nullptr);
        shown.push_back({&p, text, std::isfinite(key) ? key : INFINITY});
    }
    std::sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
        if (a.key != b.key) return a.key < b.key;
        if (a.text != b.text) return a.text < b.text;
        return name_before(a.player->stored_name, b.player->stored_name);
    });
    std::vector<BoardPlace> places;
    for (size_t i = 0; i < shown.size(); ++i) {
        bool level_before = i > 0 && shown[i].text == shown[i - 1].text;
        bool level_after = i + 1 < shown.size() && shown[i].text == shown[i + 1].text;
        int rank = level_before ? places.back().rank : static_cast<int>(i) + 1;
        places.push_back({shown[i].player, rank, level_before || level_after});
    }
    return places;
}

std::string last_played(const HtmlPlayer& p) {
    std::string latest;
    for (const GameLine& g : p.games) {
        std::string iso = iso_date(std::string_view(g.date, sizeof g.date));
        if (!iso.empty() && iso > latest) latest = iso;
    }
    return latest.empty() ? shown_date(last_game(p)) : latest;
}

std::string board_page(const HtmlBook& book) {
    std::string title = club_title(book, book.club.empty() ? "Handicap board" : "handicap board");
    std::string page = page_head(title);
    page += "<header>\n<h1>" + markup_text(title) + "</h1>\n<p>" + date_range(book) +
            "; board made " + made_time(book.made, book.made_in_utc) + ".</p>\n" + kNav +
            "</header>\n<main>\n";
    page += scroll_box("Players by current handicap") +
            "<table id=\"board\">\n"
            "<caption>Players by current handicap, lowest first</caption>\n<thead>"
            "<tr><th scope=\"col\">Rank</th><th scope=\"col\">Player</th>"
            "<th scope=\"col\">Handicap</th><th scope=\"col\">Games</th>"
            "<th scope=\"col\">Best</th><th scope=\"col\">Worst</th>"
            "<th scope=\"col\">Last game</th><th scope=\"col\" class=\"trend\">Last ten</th>"
            "</tr></thead>\n<tbody>\n";
    for (const BoardPlace& place : board_places(book.players)) {
        const HtmlPlayer* p = place.player;
        auto [best, worst] = best_and_worst(p->games);
        std::string rank = (place.shared ? "=" : "") + std::to_string(place.rank);
        page += "<tr>" + cell("rank", rank) + "<th scope=\"row\" class=\"player\"><a href=\"" +
                url_path(p->page) + "\">" + markup_text(p->name) + "</a></th>" +
                cell("handicap", number(1, last_game(*p).running_handicap)) +
                cell("games", std::to_string(p->games.size())) + cell("best", best) +
                cell("worst", worst) + cell("last", markup_text(last_played(*p))) +
                cell("trend", trend_svg(p->games)) + "</tr>\n";
    }
    page += "</tbody>\n</table>\n</div>\n";
    page +=
        "<p id=\"rule\">Ranked by the handicap as shown, lowest first; players shown alike "
        "share a rank (=2) and are listed by name. Handicap: the running handicap (NHC) after "
        "the last game in the book; last game: the latest date played.</p>\n";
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
    std::map<std::string, Tally> courses;
    for (size_t i = 0; i < p.games.size(); ++i) {
        const GameLine& g = p.games[i];
        std::string place = stored(g.place, sizeof g.place);
        if (place.empty() || !std::isfinite(g.over_par)) continue;
        auto [at, added] = courses.try_emplace(place, Tally{0, 0, i});
        at->second.sum += g.over_par;
        ++at->second.games;
    }
    auto average = [](const Tally& t) { return t.sum / t.games; };
    const std::pair<const std::string, Tally>* best = nullptr;
    for (const auto& c : courses)
        if (best == nullptr || average(c.second) < average(best->second) ||
            (average(c.second) == average(best->second) && c.second.first < best->second.first))
            best = &c;
    if (best == nullptr) return "No game names a course.";
    int n = best->second.games;
    return "Best course by average over par: <strong>" + markup_text(best->first) + "</strong>, " +
           number(1, best->second.sum / n) + " over par in " + std::to_string(n) +
           (n == 1 ? " game." : " games.");
}

// The score sheet's column headings, as the screen has them, and what each one means.
struct Heading {
    const char* name;
    const char* meaning;  // nullptr where the heading says it in words
};
const Heading kSheetHeadings[] = {
    {"Date", nullptr},
    {"Weather", nullptr},
    {"Course", nullptr},
    {"Par", "par of the course for 18 holes"},
    {"Rate", "course rating (0.0: none)"},
    {"Play", "holes played"},
    {"Shot", "strokes for the game"},
    {"Over", "strokes over par for 18 holes"},
    {"O.P.H", "strokes over par per hole played"},
    {"H.C.%", "handicap percentage of the game"},
    {"+-", "the game against the handicap before it, in strokes"},
    {"NHC", "running handicap after the game: the last ten games' handicap percentage"},
    {"DEBP.bdto",
     "holes by score, one digit each: Double eagles, Eagles, Birdies, Pars . bogeys, "
     "double bogeys, triple bogeys, others; a count of ten carries into the digit before"},
    {"Eagles", "holes two or more under par"},
    {"Birdies", "holes one under par"},
    {"Pars", "holes at par"},
    {"Bogeys", "holes one over par"},
    {"Doubles", "holes two over par"},
    {"Worse", "holes three or more over par"},
};

// The directory's slot of each course name as the pages show it: the first slot of that
// name. Made once for a page, so a game's course is one look-up, not a walk of the directory.
using CourseSlots = std::map<std::string, int>;

CourseSlots course_slots(const HtmlBook& book) {
    CourseSlots slots;
    for (const HtmlCourse& c : book.courses) slots.try_emplace(shown_name(c), c.slot);
    return slots;
}

// The course the game names, as a link to its card on the courses page when the directory
// has it.
void add_course_cell(std::string& out, const GameLine& g, const CourseSlots& slots) {
    std::string place = stored(g.place, sizeof g.place);
    auto at = place.empty() ? slots.end() : slots.find(place);
    if (at == slots.end()) return add_cell(out, "text", markup_text(place));
    add_cell(out, "text",
             "<a href=\"" + std::string(kCoursesPage) + "#course-" + std::to_string(at->second) +
                 "\">" + markup_text(place) + "</a>");
}

std::string games_table(const HtmlPlayer& p, const HtmlBook& book) {
    const CourseSlots slots = course_slots(book);
    std::string t = scroll_box("Score sheet of " + p.name) + "<table id=\"games\">\n" +
                    "<caption>Score sheet of " + markup_text(p.name) + ", " +
                    std::to_string(p.games.size()) + (p.games.size() == 1 ? " game" : " games") +
                    " in use</caption>\n<thead><tr>";
    for (const Heading& h : kSheetHeadings) {
        t += "<th scope=\"col\">";
        t += h.meaning == nullptr ? std::string(h.name)
                                  : "<abbr title=\"" + markup_text(h.meaning) + "\">" +
                                        markup_text(h.name) + "</abbr>";
        t += "</th>";
    }
    t += "</tr></thead>\n<tbody>\n";
    t.reserve(t.size() + p.games.size() * 1024);  // a row is some 800 bytes
    for (size_t i = 0; i < p.games.size(); ++i) {
        const GameLine& g = p.games[i];
        t += "<tr><th scope=\"row\" class=\"date\">";
        t += markup_text(shown_date(g));
        t += "</th>";
        add_cell(t, "text", markup_text(stored(g.weather, sizeof g.weather)));
        add_course_cell(t, g, slots);
        struct Figure {
            int decimals;
            float value;
        } figures[] = {{0, g.par},
                       {1, g.rating},
                       {0, g.holes_played},
                       {0, g.strokes},
                       {0, g.over_par},
                       {3, g.over_par_per_hole},
                       {3, g.handicap_percent},
                       {0, g.against_handicap},
                       {1, g.running_handicap},
                       {4, g.score_types}};
        for (const Figure& f : figures) add_cell(t, "num", number(f.decimals, f.value));
        // The counts of the score types, empty for a game without hole strokes.
        ScoreTypeCounts n = i < p.score_types.size() ? p.score_types[i] : ScoreTypeCounts{};
        for (int count : {n.eagles_or_better, n.birdies, n.pars, n.bogeys, n.doubles, n.worse})
            add_cell(t, "num", n.holes > 0 ? std::to_string(count) : "");
        t += "</tr>\n";
    }
    t += "</tbody>\n</table>\n</div>\n<dl class=\"legend\">\n";
    for (const Heading& h : kSheetHeadings)
        if (h.meaning != nullptr)
            t += "<dt>" + markup_text(h.name) + "</dt><dd>" + markup_text(h.meaning) + "</dd>\n";
    return t + "</dl>\n";
}

// What the chart shows, in words: the first and the current handicap.
std::string chart_words(const HtmlPlayer& p) {
    size_t n = p.games.size();
    return "Running handicap of " + p.name + " over " + std::to_string(n) +
           (n == 1 ? " game" : " games") + ": first " +
           number(1, p.games.front().running_handicap) + ", current " +
           number(1, p.games.back().running_handicap) + ".";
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

PlayerPageParts player_page_parts(const HtmlPlayer& p, const HtmlBook& book) {
    PlayerPageParts parts;
    std::string& page = parts.head;
    page = page_head(club_title(book, p.name + ": score sheet and handicap"));
    page += "<header>\n<h1>" + markup_text(club_title(book, p.name)) +
            "</h1>\n<p id=\"summary\">Current handicap " +
            number(1, last_game(p).running_handicap) + ", after the last game in the book (" +
            markup_text(shown_date(last_game(p))) + "); last game played " +
            markup_text(last_played(p)) + ".</p>\n" + kNav + "</header>\n<main>\n";
    // The summary and the chart come first, so a phone shows them before the wide table.
    page += "<p id=\"best-course\">" + best_course(p) + "</p>\n";
    parts.tail = games_table(p, book);
    parts.tail += "<p><a href=\"index.html\">Back to the handicap board</a></p>\n";
    parts.tail += "</main>\n";
    parts.tail += kPageEnd;
    return parts;
}

std::string player_page(const HtmlPlayer& p, const PlayerPageParts& parts) {
    std::string words = chart_words(p);
    std::string svg = p.chart_drawn ? inline_chart_svg(p.svg, words) : "";
    // The phone's form beside the page's: the stylesheet shows one by the screen's width.
    std::string phone = p.chart_drawn ? inline_chart_svg(p.phone_svg, words) : "";
    if (!phone.empty()) {
        svg.insert(4, " class=\"wide\"");
        phone.insert(4, " class=\"phone\"");
        svg += "\n" + phone;
    }
    std::string page;
    page.reserve(parts.head.size() + svg.size() + parts.tail.size() + 256);
    page += parts.head;
    if (!svg.empty()) {
        page += "<figure id=\"chart\">\n";
        page += svg;
        page += "\n<figcaption>" + markup_text(words) + "</figcaption>\n</figure>\n";
    } else {
        page += "<p id=\"chart-missing\">The handicap chart could not be drawn.</p>\n";
    }
    page += parts.tail;
    return page;
}

std::string player_page(const HtmlPlayer& p, const HtmlBook& book) {
    return player_page(p, player_page_parts(p, book));
}

namespace {

// What the book's games say of one course.
struct CourseTally {
    int games = 0;
    std::vector<const HtmlPlayer*> players;  // each player who played there, once
    double over_sum = 0;                     // strokes over par for 18 holes, summed
    int over_games = 0;                      // the games of over_sum (a figure that is a number)
    float record = 0;                        // the fewest strokes of a game of 18 holes
    std::vector<std::pair<const HtmlPlayer*, std::string>> holders;  // who did it, and when
};

// One game of player p at the course of tally t.
void count_game(CourseTally& t, const HtmlPlayer& p, const GameLine& g) {
    ++t.games;
    if (t.players.empty() || t.players.back() != &p) t.players.push_back(&p);
    if (std::isfinite(g.over_par)) t.over_sum += g.over_par, ++t.over_games;
    if (g.holes_played != 18 || !std::isfinite(g.strokes) || g.strokes <= 0) return;
    if (t.holders.empty() || g.strokes < t.record) {
        t.record = g.strokes;
        t.holders.clear();
    }
    if (g.strokes == t.record) t.holders.emplace_back(&p, shown_date(g));
}

// What every player's games say of each course of the directory, in its order, in one pass
// over the games: a game counts for the course it names as the pages show it (every slot of
// that name), player by player in roster order and each book in its order.
std::vector<CourseTally> course_tallies(const HtmlBook& book) {
    std::map<std::string, size_t> by_name;  // a name's tally, shared by its slots
    std::vector<size_t> tally_of;           // the directory's courses' tallies
    std::vector<CourseTally> named;
    for (const HtmlCourse& c : book.courses) {
        std::string name = shown_name(c);
        auto [at, added] = by_name.try_emplace(name, named.size());
        if (added) named.emplace_back();
        tally_of.push_back(name.empty() ? size_t(-1) : at->second);
    }
    by_name.erase("");
    for (const HtmlPlayer& p : book.players)
        for (const GameLine& g : p.games) {
            auto at = by_name.find(stored(g.place, sizeof g.place));
            if (at != by_name.end()) count_game(named[at->second], p, g);
        }
    std::vector<CourseTally> tallies;
    for (size_t i : tally_of) tallies.push_back(i == size_t(-1) ? CourseTally{} : named[i]);
    return tallies;
}

// The course record in words: "72 by JOHN (1993-06-06), MARY (1994-01-02)", "" when no game
// of 18 holes was played there.
std::string record_words(const CourseTally& t) {
    if (t.holders.empty()) return "";
    std::string words = number(0, t.record) + " by ";
    for (size_t i = 0; i < t.holders.size(); ++i) {
        if (i > 0) words += ", ";
        words += "<a href=\"" + url_path(t.holders[i].first->page) + "\">" +
                 markup_text(t.holders[i].first->name) + "</a> (" +
                 markup_text(t.holders[i].second) + ")";
    }
    return words;
}

std::string average_words(const CourseTally& t) {
    return t.over_games == 0 ? "" : number(1, t.over_sum / t.over_games);
}

// The directory's table: a row per course, its name linking to its section below.
std::string directory_table(const HtmlBook& book, const std::vector<CourseTally>& tallies) {
    std::string table = scroll_box("The course directory") +
                        "<table id=\"directory\">\n<caption>The course directory, " +
                        std::to_string(book.courses.size()) +
                        (book.courses.size() == 1 ? " course" : " courses") +
                        "</caption>\n<thead>" +
                        header_cells({"Slot", "Course", "Par", "Pro", "Men's", "Women's", "Games",
                                      "Players", "Average over par", "Course record"}) +
                        "</thead>\n<tbody>\n";
    for (size_t k = 0; k < book.courses.size(); ++k) {
        const HtmlCourse& c = book.courses[k];
        const CourseTally& t = tallies[k];
        std::string id = "course-" + std::to_string(c.slot);
        table += "<tr>" + cell("num", std::to_string(c.slot)) + "<th scope=\"row\"><a href=\"#" +
                 id + "\">" + markup_text(c.name) + "</a></th>";
        if (c.has_record) {
            float ratings[3];
            memcpy(ratings, c.record.ratings, sizeof ratings);
            table += cell("num", std::to_string(c.record.total_par));
            for (float r : ratings) table += cell("num", number(1, r));
        } else {
            for (int i = 0; i < 4; ++i) table += cell("num", "");
        }
        table += cell("num", std::to_string(t.games)) +
                 cell("num", std::to_string(t.players.size())) + cell("num", average_words(t)) +
                 cell("record", record_words(t)) + "</tr>\n";
    }
    return table + "</tbody>\n</table>\n</div>\n";
}

// A course's play in a paragraph: its games, players, average and record.
std::string played_paragraph(const CourseTally& t) {
    std::string words = "<p class=\"played\">";
    if (t.games == 0) {
        words += "No game in the books was played here.";
    } else {
        words += std::to_string(t.games) + (t.games == 1 ? " game" : " games") + " by " +
                 std::to_string(t.players.size()) +
                 (t.players.size() == 1 ? " player" : " players");
        if (t.over_games > 0) words += ", " + average_words(t) + " over par on average";
        words += ". ";
        words += t.holders.empty() ? "No game of 18 holes, so no course record."
                                   : "Course record: " + record_words(t) + ".";
    }
    return words + "</p>\n";
}

// A course's card: yards, par and handicap of each hole, and the totals.
std::string card_table(const HtmlCourse& c) {
    // The packed record's arrays are not aligned: copy them out before reading.
    int16_t yards[19], par[19], rank[19];
    memcpy(yards, c.record.yards, sizeof yards);
    memcpy(par, c.record.par, sizeof par);
    memcpy(rank, c.record.handicap_rank, sizeof rank);
    std::string table = scroll_box("Card of " + c.name) +
                        "<table class=\"card\">\n<caption>Card of " + markup_text(c.name) +
                        "</caption>\n<thead>" + header_cells({"Hole", "Yards", "Par", "Handicap"}) +
                        "</thead>\n<tbody>\n";
    long total_yards = 0, total_par = 0;
    for (int h = 1; h <= kHoles; ++h) {
        total_yards += yards[h];
        total_par += par[h];
        table += "<tr><th scope=\"row\" class=\"num\">" + std::to_string(h) + "</th>" +
                 cell("num", std::to_string(yards[h])) + cell("num", std::to_string(par[h])) +
                 cell("num", std::to_string(rank[h])) + "</tr>\n";
    }
    return table + "</tbody>\n<tfoot><tr><th scope=\"row\">Total</th>" +
           cell("num", std::to_string(total_yards)) + cell("num", std::to_string(total_par)) +
           cell("num", "") + "</tr></tfoot>\n</table>\n</div>\n";
}

// A course's section: its name, its play and its card, or why there is no card.
std::string course_section(const HtmlCourse& c, const CourseTally& t) {
    std::string section = "<section id=\"course-" + std::to_string(c.slot) + "\">\n<h2>" +
                          markup_text(c.name) + "</h2>\n" + played_paragraph(t);
    section +=
        c.has_record ? card_table(c) : "<p>The course records could not be read: no card.</p>\n";
    return section + "<p><a href=\"#directory\">Back to the directory</a></p>\n</section>\n";
}

}  // namespace

std::string courses_page(const HtmlBook& book) {
    std::string title = club_title(book, book.club.empty() ? "Courses" : "courses");
    std::string page = page_head(title);
    page += "<header>\n<h1>" + markup_text(title) + "</h1>\n" + std::string(kNav) +
            "</header>\n<main>\n";
    const std::vector<CourseTally> tallies = course_tallies(book);
    page += directory_table(book, tallies);
    for (size_t k = 0; k < book.courses.size(); ++k)
        page += course_section(book.courses[k], tallies[k]);
    return page + "</main>\n" + kPageEnd;
}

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
           ".scroll:focus { outline: 2px solid #0b4f9c; }\n"
           "/* The date stays in view while the score sheet scrolls sideways. */\n"
           "#games th.date { position: sticky; left: 0; background: #ffffff; }\n"
           "abbr[title] { text-decoration: underline dotted; }\n"
           ".legend { display: grid; grid-template-columns: max-content 1fr; gap: 0.1rem 0.6rem;\n"
           "  margin: 0.5rem 0; font-size: 0.9rem; }\n"
           ".legend dt { font-weight: bold; }\n"
           ".legend dd { margin: 0; }\n"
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
           "/* On a screen the chart's phone form, whose text is 12 units at the least, shown\n"
           "   360 to 480 px wide; its page form, whose smallest text is 7 units of 792, on\n"
           "   paper only. */\n"
           "figure svg.wide { display: none; }\n"
           "figure svg.phone { max-width: 30rem; }\n"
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
           "  figure svg.wide { display: block; }\n"
           "  figure svg.phone { display: none; }\n"
           "}\n";
}
