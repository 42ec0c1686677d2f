// varlo-export --html: the handicap board, the players' pages and the courses page of a
// small book, read back from the markup: the board's rows and figures, names escaped
// everywhere, the page names, the files already there, a chart not drawn, well-formed pages
// that reach nothing outside the folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "export/html_pages.h"
#include "export/manifest.h"
#include "export/name_order.h"
#include "helper/pdf_helper.h"
#include "records/course.h"
#include "records/game.h"
#include "storage/bounded_wait.h"
#include "tests/support/data_files.h"
#include "tests/support/export_run.h"
#include "tests/support/fake_helper.h"
#include "tests/support/fields.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/shell.h"
#include "text/shown_text.h"

namespace fs = std::filesystem;

namespace {

// A scored game line: the figures as the score sheet derived them.
struct Game {
    const char* date;
    const char* weather;
    const char* place;
    float par, rating, holes, strokes, over, oph, hpc, against, nhc, types;
    std::vector<int> hole_strokes = {};  // holes 1.. in turn; none: a game of the total only
};

std::string book_of(std::vector<Game> games) {
    GameLine book[kGameLines];
    for (GameLine& g : book) blank_game_line(g);
    for (size_t i = 0; i < games.size(); ++i) {
        const Game& in = games[i];
        GameLine& g = book[i];
        set_text(g.date, in.date);
        set_text(g.weather, in.weather);
        set_text(g.place, in.place);
        g.par = in.par, g.rating = in.rating, g.holes_played = in.holes, g.strokes = in.strokes;
        g.over_par = in.over, g.over_par_per_hole = in.oph, g.handicap_percent = in.hpc;
        g.against_handicap = in.against, g.running_handicap = in.nhc, g.score_types = in.types;
        for (size_t h = 0; h < in.hole_strokes.size() && h < kHoles; ++h)
            g.hole[h + 1] = static_cast<int16_t>(in.hole_strokes[h]);
    }
    set_text(book[games.size()].date, "7/1/99");  // a line begun and never scored: not in use
    return std::string(reinterpret_cast<char*>(book), sizeof book);
}

// A name of HTML's special characters, 8 bytes as pl_names.seq holds it; its files are
// "_i______".
const char kHostile[] = "<i>&\"'<>";
const char kHostileShown[] = "&lt;i&gt;&amp;&quot;&#39;&lt;&gt;";

class HtmlExport : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        waiter = Waiter{};
        setenv("SOURCE_DATE_EPOCH", "1700000000", 1);  // 2023-11-14 22:13:20 UTC
    }
    void TearDown() override {
        unsetenv("SOURCE_DATE_EPOCH");
        pdf_helper_lookup = PdfHelperLookup{};
        ConsoleTest::TearDown();
    }
    // JOHN with the three games of the scoring's worked example, the hostile name with two
    // (the last dated by no calendar), MARY without a score file, INDEX level with JOHN,
    // "courses" under par; two courses.
    void seed() {
        write_whole("pl_names.seq", names_file({"JOHN", kHostile, "MARY", "INDEX", "courses"}));
        // The first game on Oak's par 4s: a birdie, eight pars, six bogeys, two doubles and
        // one four over.
        const std::vector<int> holes = {3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 6, 6, 8};
        write_whole("JOHN.seq",
                    book_of({{"6/6/93", "windy", "Oak", 72, 70.5f, 18, 85, 13, 0.7222222f,
                              19.333332f, -0.726666f, 13.726665f, 18.6201f, holes},
                             {"6/13/93", "rain", "Oak", 72, 70.5f, 9, 44, 16, 0.8888889f,
                              23.333334f, 2.273335f, 15.146666f, 0},
                             {"6/20/93", "sun", "Pine Hills", 70, 0, 18, 80, 10, 0.5555556f,
                              14.285715f, -5.146665f, 13.478729f, 0}}));
        write_whole(std::string(kHostile) + ".seq",
                    book_of({{"5/1/94", "<script>", "A&B", 72, 0, 18, 71, -1, -0.0555556f, -1.3888f,
                              -1, 9.2f, 0},
                             {"not a day", "x", "A&B", 72, 0, 18, 76, 4, 0.2222222f, 5.5555f, -5.2f,
                              8.04f, 0}}));
        write_whole("INDEX.seq", book_of({{"7/4/95", "", "Oak", 72, 70.5f, 18, 94, 22, 1.2222f,
                                           31.9f, 8.5f, 13.478729f, 0}}));
        write_whole("courses.seq", book_of({{"1/2/03", "", "Oak", 72, 70.5f, 18, 70, -2, -0.1111f,
                                             -2.1f, -0.5f, -1.5f, 0}}));

        std::string dir(2280, '\0');
        for (int i = 0; i < kCourses; ++i) memset(&dir[i * 15], ' ', 14);
        memcpy(&dir[0], "Oak", 3);
        memcpy(&dir[15], "Pine Hills", 10);
        int32_t numbers[kCourses] = {1, 0};
        memcpy(&dir[1800], numbers, sizeof numbers);
        write_whole("co_names.seq", dir);
        CourseRecord places[kCourses] = {};
        places[1].total_par = 72;
        places[1].ratings[0] = 71.5f;
        places[1].ratings[1] = 70.5f;
        places[1].ratings[2] = 69;
        for (int h = 1; h <= kHoles; ++h) {
            places[1].yards[h] = static_cast<int16_t>(300 + h);
            places[1].par[h] = 4;
            places[1].handicap_rank[h] = static_cast<int16_t>(19 - h);
        }
        write_whole("places.rnd", std::string(reinterpret_cast<char*>(places), sizeof places));
    }
};

const std::set<std::string> kPages = {"index.html",   "JOHN.html",      "_i______.html",
                                      "INDEX-2.html", "courses-2.html", "courses.html",
                                      "varlo.css"};

// The part of the text from the first "from" on to the first "to" after it.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
    size_t start = text.find(from);
    if (start == std::string::npos) return "";
    size_t end = text.find(to, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The rows of a table's body, each its cells' markup in order ("<td class=...>...</td>").
std::vector<std::vector<std::string>> body_rows(const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    std::string body = between(table, "<tbody>", "</tbody>");
    std::regex row("<tr>(.*?)</tr>"), cell("<(td|th)[^>]*>(.*?)</\\1>");
    for (auto r = std::sregex_iterator(body.begin(), body.end(), row); r != std::sregex_iterator();
         ++r) {
        std::string text = (*r)[1];
        std::vector<std::string> cells;
        for (auto c = std::sregex_iterator(text.begin(), text.end(), cell);
             c != std::sregex_iterator(); ++c)
            cells.push_back((*c)[0]);
        rows.push_back(cells);
    }
    return rows;
}

// The text of a cell's markup, its tags left out.
std::string text_of(const std::string& markup) {
    return std::regex_replace(markup, std::regex("<[^>]*>"), "");
}

}  // namespace

// The board: a row a player with games in use, by current handicap (the NHC of the last game
// in use), level handicaps by name; the figures of each row; the players without games apart;
// the range of the games' dates and the board's time from SOURCE_DATE_EPOCH.
TEST_F(HtmlExport, TheBoardRanksThePlayersByCurrentHandicap) {
    seed();
    Exported ran = export_with({"--html", "out"});
    EXPECT_EQ(ran.status, 0) << ran.report;
    // MARY has no score file, so no CSV file; the export's list of its files beside them.
    std::set<std::string> csv = {"JOHN-games.csv",    "_i______-games.csv", "INDEX-games.csv",
                                 "courses-games.csv", "players.csv",        "courses.csv",
                                 ".varlo-export"};
    std::set<std::string> all = kPages;
    all.insert(csv.begin(), csv.end());
    EXPECT_EQ(directory_names("out"), all);  // no chart files without --charts

    std::string board = read_whole("out/index.html");
    std::string table = between(board, "<table id=\"board\">", "</table>");
    ASSERT_NE(table, "");
    // INDEX and JOHN are both shown at 13.5: one rank, by name. The hostile name's last game
    // has no date a calendar knows: its last game is its latest date.
    struct Row {
        std::string rank, page, name, handicap, games, best, worst, last;
    } expected[] = {
        {"1", "courses-2.html", "courses", "-1.5", "1", "-2", "-2", "2003-01-02"},
        {"2", "_i______.html", kHostileShown, "8.0", "2", "-1", "4", "1994-05-01"},
        {"=3", "INDEX-2.html", "INDEX", "13.5", "1", "22", "22", "1995-07-04"},
        {"=3", "JOHN.html", "JOHN", "13.5", "3", "10", "16", "1993-06-20"},
    };
    auto rows = body_rows(table);
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& e = expected[i];
        SCOPED_TRACE(e.page);
        ASSERT_EQ(rows[i].size(), 8u);
        EXPECT_EQ(rows[i][0], "<td class=\"rank\">" + e.rank + "</td>");
        EXPECT_EQ(rows[i][1], "<th scope=\"row\" class=\"player\"><a href=\"" + e.page + "\">" +
                                  e.name + "</a></th>");
        EXPECT_EQ(rows[i][2], "<td class=\"handicap\">" + e.handicap + "</td>");
        EXPECT_EQ(rows[i][3], "<td class=\"games\">" + e.games + "</td>");
        EXPECT_EQ(rows[i][4], "<td class=\"best\">" + e.best + "</td>");
        EXPECT_EQ(rows[i][5], "<td class=\"worst\">" + e.worst + "</td>");
        EXPECT_EQ(rows[i][6], "<td class=\"last\">" + e.last + "</td>");
        EXPECT_EQ(rows[i][7].rfind("<td class=\"trend\"><svg ", 0), 0u) << rows[i][7];
        EXPECT_NE(rows[i][7].find("role=\"img\""), std::string::npos);
    }
    // The trend of JOHN's three games, from his first handicap to his current one.
    EXPECT_NE(rows[3][7].find("aria-label=\"Handicap of the last 3 games: from 13.7 to 13.5\""),
              std::string::npos)
        << rows[3][7];
    EXPECT_NE(table.find("<caption>"), std::string::npos);
    EXPECT_EQ(text_of(between(table, "<thead>", "</thead>")),
              "RankPlayerHandicapGamesBestWorstLast gameLast ten");

    std::string apart = between(board, "<section id=\"no-games\">", "</section>");
    EXPECT_NE(apart.find("<ul>\n<li>MARY</li>\n</ul>"), std::string::npos) << apart;
    std::string heading = between(board, "<h1>", "</p>");
    EXPECT_NE(heading.find("<time datetime=\"1993-06-06\">"), std::string::npos) << heading;
    EXPECT_NE(heading.find("<time datetime=\"2003-01-02\">"), std::string::npos) << heading;
    EXPECT_NE(heading.find("<time datetime=\"2023-11-14T22:13:20Z\">"), std::string::npos)
        << heading;
}

// On a screen of 768 or 1280 px no chart text is under 12 CSS px: the screen shows the
// chart's phone form, every text of it at least 12 units of its 360, no narrower than 360 px
// (up to 30rem, 480 px); its page form, whose smallest text is 7 units of 792 (6.8 px in a
// box 768 px wide), is for paper alone.
TEST_F(HtmlExport, TheChartOnAScreenHasNoTextUnder12Pixels) {
    seed();
    ASSERT_EQ(export_with({"--html", "out"}).status, 0);
    std::string figure = between(read_whole("out/JOHN.html"), "<figure id=\"chart\">", "</figure>");
    std::string phone = figure.substr(figure.find("<svg class=\"phone\""));
    std::regex size("font-size=\"([0-9.]+)\"");
    int texts = 0;
    for (auto m = std::sregex_iterator(phone.begin(), phone.end(), size);
         m != std::sregex_iterator(); ++m, ++texts)
        EXPECT_GE(std::stod((*m)[1]), 12.0) << (*m)[0];
    EXPECT_GT(texts, 5);
    std::string css = read_whole("out/varlo.css");
    std::string screen = css.substr(0, css.find("@media print"));
    std::string paper = css.substr(css.find("@media print"));
    EXPECT_NE(screen.find("figure svg.wide { display: none; }"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("svg.wide { display: block"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("svg.phone { display: none"), std::string::npos) << screen;
    EXPECT_NE(screen.find("figure svg.phone { max-width: 30rem; }"), std::string::npos) << screen;
    EXPECT_NE(paper.find("figure svg.wide { display: block; }"), std::string::npos) << paper;
}

// A player's page: the score sheet of the games in use in the screen's formats, the chart
// inline with its text alternative, the best course by average over par, the way back. The
// courses page: the directory linking to each course's card.
TEST_F(HtmlExport, PlayerPagesAndTheCoursesPage) {
    seed();
    ASSERT_EQ(export_with({"--html", "out"}).status, 0);
    std::string john = read_whole("out/JOHN.html");
    auto games = body_rows(between(john, "<table id=\"games\">", "</table>"));
    ASSERT_EQ(games.size(), 3u);
    std::vector<std::string> first, third;
    for (const std::string& c : games[0]) first.push_back(text_of(c));
    for (const std::string& c : games[2]) third.push_back(text_of(c));
    // The score types counted from the hole strokes after the packed figure; none for a game
    // entered as a total only.
    EXPECT_EQ(first, (std::vector<std::string>{"1993-06-06", "windy", "Oak", "72", "70.5", "18",
                                               "85", "13", "0.722", "19.333", "-1", "13.7",
                                               "18.6201", "0", "1", "8", "6", "2", "1"}));
    EXPECT_EQ(third, (std::vector<std::string>{"1993-06-20", "sun", "Pine Hills", "70", "0.0", "18",
                                               "80", "10", "0.556", "14.286", "-5", "13.5",
                                               "0.0000", "", "", "", "", "", ""}));

    std::string figure = between(john, "<figure id=\"chart\">", "</figure>");
    ASSERT_NE(figure, "") << john;
    EXPECT_EQ(figure.find("<?xml"), std::string::npos);
    // The chart's two forms, the page's and the phone's: the screen's and the paper's.
    EXPECT_NE(figure.find("<svg class=\"wide\" viewBox=\"0 0 792 612\""), std::string::npos);
    EXPECT_NE(figure.find("<svg class=\"phone\" viewBox=\"0 0 360 470\""), std::string::npos);
    EXPECT_NE(figure.find("role=\"img\""), std::string::npos);
    EXPECT_NE(figure.find("<title>JOHN: running handicap over 3 games"), std::string::npos);
    EXPECT_NE(figure.find("<figcaption>Running handicap of JOHN over 3 games: first 13.7, "
                          "current 13.5.</figcaption>"),
              std::string::npos)
        << figure;
    EXPECT_NE(john.find("<p id=\"best-course\">Best course by average over par: <strong>Pine "
                        "Hills</strong>, 10.0 over par in 1 game.</p>"),
              std::string::npos);
    EXPECT_NE(john.find("<a href=\"index.html\">"), std::string::npos);

    std::string courses = read_whole("out/courses.html");
    auto directory = body_rows(between(courses, "<table id=\"directory\">", "</table>"));
    ASSERT_EQ(directory.size(), 2u);
    EXPECT_EQ(directory[0][1], "<th scope=\"row\"><a href=\"#course-1\">Oak</a></th>");
    std::vector<std::string> oak;
    for (const std::string& c : directory[0]) oak.push_back(text_of(c));
    // Oak: JOHN's two games, INDEX's and courses' one each, (13 + 16 + 22 - 2) / 4 over par;
    // JOHN's 44 was of 9 holes, so the record is courses' 70.
    EXPECT_EQ(oak, (std::vector<std::string>{"1", "Oak", "72", "71.5", "70.5", "69.0", "4", "3",
                                             "12.2", "70 by courses (2003-01-02)"}));
    std::string card = between(courses, "<section id=\"course-1\">", "</section>");
    auto holes = body_rows(card);
    ASSERT_EQ(holes.size(), 18u);
    EXPECT_EQ(text_of(holes[0][0] + "/" + holes[0][1] + "/" + holes[0][2] + "/" + holes[0][3]),
              "1/301/4/18");
    EXPECT_NE(card.find("<tfoot><tr><th scope=\"row\">Total</th><td class=\"num\">5571</td>"
                        "<td class=\"num\">72</td>"),
              std::string::npos)
        << card;
    EXPECT_NE(courses.find("<section id=\"course-2\">\n<h2>Pine Hills</h2>"), std::string::npos);
}

// Every page: a name of HTML's special characters and a stored "<script>" only ever as text;
// one stylesheet and nothing from outside the folder, every link to a file of the export;
// well formed for tidy (HTML5) and for xmllint (the markup is XML too).
TEST_F(HtmlExport, PagesAreWellFormedEscapedAndSelfContained) {
    seed();
    ASSERT_EQ(export_with({"--html", "out"}).status, 0);
    std::regex link("(href|src)=\"([^\"]*)\"");
    for (const std::string& name : kPages) {
        if (name == "varlo.css") continue;
        SCOPED_TRACE(name);
        std::string page = read_whole("out/" + name);
        EXPECT_EQ(
            page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>"
                       "\n<meta name=\"viewport\" content=\"width=device-width, "
                       "initial-scale=1\"/>\n<title>",
                       0),
            0u);
        EXPECT_EQ(page.find("<i>"), std::string::npos);
        EXPECT_EQ(page.find("&\"'"), std::string::npos);
        EXPECT_EQ(page.find("<script"), std::string::npos);
        EXPECT_EQ(page.find("http"), std::string::npos);
        EXPECT_EQ(page.find("url("), std::string::npos);
        std::set<std::string> styles;
        for (auto m = std::sregex_iterator(page.begin(), page.end(), link);
             m != std::sregex_iterator(); ++m) {
            std::string target = (*m)[2];
            EXPECT_EQ((*m)[1], "href") << target;
            EXPECT_EQ(target.find("//"), std::string::npos) << target;
            if (target.ends_with(".css")) styles.insert(target);
            // The empty icon is the page's own and asks nothing of the server.
            if (target == "data:,") continue;
            std::string file = target.substr(0, target.find('#'));
            std::string id =
                target.find('#') == std::string::npos ? "" : target.substr(target.find('#') + 1);
            if (!file.empty()) {
                EXPECT_EQ(kPages.count(file), 1u) << target;
            }
            if (!id.empty()) {
                EXPECT_NE(
                    read_whole("out/" + (file.empty() ? name : file)).find("id=\"" + id + "\""),
                    std::string::npos)
                    << target;
            }
        }
        EXPECT_EQ(styles, std::set<std::string>{"varlo.css"});
    }
    std::string hostile = read_whole("out/_i______.html");
    EXPECT_NE(hostile.find(std::string("<h1>") + kHostileShown + "</h1>"), std::string::npos);
    EXPECT_NE(hostile.find("&lt;script&gt;"), std::string::npos);
    EXPECT_NE(hostile.find("<strong>A&amp;B</strong>"), std::string::npos);
    std::string css = read_whole("out/varlo.css");
    for (const char* rule : {"overflow-x: auto", "font-variant-numeric: tabular-nums",
                             "@media print", "\"DejaVu Sans Mono\", monospace"})
        EXPECT_NE(css.find(rule), std::string::npos) << rule;
    EXPECT_EQ(css.find("url("), std::string::npos);
    EXPECT_EQ(css.find("@import"), std::string::npos);

    std::string missing;
    for (const char* tool : {"xmllint", "tidy"}) {
        if (!has_tool(tool)) {
            missing += std::string(missing.empty() ? "" : ", ") + tool;
            continue;
        }
        for (const std::string& name : kPages) {
            if (name == "varlo.css") continue;
            int status = -1;
            std::string path = quote("out/" + name);
            std::string said =
                run_command(std::string(tool) == "tidy" ? "tidy -q -e " + path + " 2>&1"
                                                        : "xmllint --noout " + path + " 2>&1",
                            &status);
            EXPECT_EQ(status, 0) << tool << " " << name << ":\n" << said;
        }
    }
    if (!missing.empty())
        GTEST_SKIP() << "not checked by " << missing << ", not installed (packages tidy, "
                     << "libxml2-utils)";
}

// Page names follow the CSV files' stem and number (JOHN-games.csv and john-games-2.csv give
// JOHN.html and john-2.html); a page that would be the board's or the courses' name, in any
// case, is numbered on, and no CSV name changes.
TEST_F(HtmlExport, PageNamesFollowTheCsvNamesAndNeverTakeTheBoardsOrTheCourses) {
    seed();
    std::string book = read_whole("JOHN.seq");
    write_whole("pl_names.seq", names_file({"JOHN", "john", "Index", "COURSES", "index"}));
    for (const char* name : {"john", "Index", "COURSES", "index"})
        write_whole(std::string(name) + ".seq", book);
    fs::remove("INDEX.seq");
    fs::remove("courses.seq");
    Exported ran = export_with({"--html", "out"});
    EXPECT_EQ(ran.status, 0) << ran.report;
    EXPECT_EQ(directory_names("out"),
              (std::set<std::string>{".varlo-export", "JOHN-games.csv", "john-games-2.csv",
                                     "Index-games.csv", "COURSES-games.csv", "index-games-2.csv",
                                     "players.csv", "courses.csv", "index.html", "courses.html",
                                     "varlo.css", "JOHN.html", "john-2.html", "Index-2.html",
                                     "COURSES-2.html", "index-3.html"}));
    std::string board = read_whole("out/index.html");
    for (const char* page :
         {"JOHN.html", "john-2.html", "Index-2.html", "COURSES-2.html", "index-3.html"})
        EXPECT_NE(board.find(std::string("<a href=\"") + page + "\">"), std::string::npos) << page;
}

// Pages already there are kept without --force, and a link there is never written through;
// --force replaces them with the pages themselves.
TEST_F(HtmlExport, PagesAlreadyThereAreKeptAndLinksNeverFollowed) {
    seed();
    const std::string outside = dir + "/outside";
    fs::create_directories("out");
    fs::create_directories(outside);
    write_whole(outside + "/theirs.html", "theirs");
    ASSERT_EQ(symlink((outside + "/theirs.html").c_str(), "out/index.html"), 0);
    write_whole("out/JOHN.html", "mine");

    Exported kept = export_with({"--html", "out"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_NE(kept.report.find("varlo-export: out/index.html: already there, not overwritten "
                               "(use --force)\n"),
              std::string::npos)
        << kept.report;
    EXPECT_NE(kept.report.find("varlo-export: out/JOHN.html: already there, not overwritten "
                               "(use --force)\n"),
              std::string::npos)
        << kept.report;
    EXPECT_EQ(fs::read_symlink("out/index.html"), outside + "/theirs.html");
    EXPECT_EQ(read_whole("out/JOHN.html"), "mine");
    EXPECT_TRUE(fs::exists("out/courses.html"));

    Exported forced = export_with({"--html", "--force", "out"});
    EXPECT_EQ(forced.status, 0) << forced.report;
    EXPECT_FALSE(fs::is_symlink("out/index.html"));
    EXPECT_NE(read_whole("out/index.html").find("<table id=\"board\">"), std::string::npos);
    EXPECT_NE(read_whole("out/JOHN.html").find("<table id=\"games\">"), std::string::npos);
    EXPECT_EQ(directory_files(outside),
              (std::map<std::string, std::string>{{"theirs.html", "theirs"}}));
}

// A chart the helper does not draw leaves the player's page without the figure but saying
// so, reported as with --charts; with --charts the pages carry the very SVG of the files.
TEST_F(HtmlExport, AChartNotDrawnLeavesThePageWithoutTheFigure) {
    seed();
    const std::string script = dir + ".helper", group_file = dir + ".group";
    write_fake_helper(script, group_file, "cat >/dev/null; exit 1");
    pdf_helper_lookup.path = script.c_str();
    Exported ran = export_with({"--html", "out"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.report.find("varlo-export: JOHN: chart not drawn (varlo-pdf failed)\n"),
              std::string::npos)
        << ran.report;
    std::string john = read_whole("out/JOHN.html");
    EXPECT_EQ(john.find("<figure"), std::string::npos);
    EXPECT_NE(john.find("The handicap chart could not be drawn."), std::string::npos);
    EXPECT_NE(john.find("<table id=\"games\">"), std::string::npos);
    fs::remove(script);
    fs::remove(group_file);

    pdf_helper_lookup = PdfHelperLookup{};
    Exported both = export_with({"--html", "--charts", "both"});
    EXPECT_EQ(both.status, 0) << both.report;
    std::string svg = read_whole("both/JOHN-handicap.svg");
    std::string page = read_whole("both/JOHN.html");
    std::string drawing = between(svg, "<title>", "</svg>");
    ASSERT_NE(drawing, "");
    EXPECT_NE(page.find(drawing), std::string::npos);
}

// The text of the pages: HTML's five special characters as references and nothing else
// changed; a file name as a URL with every byte but the unreserved ones percent-encoded.
TEST(HtmlText, EscapedTextAndFileNamesAsUrls) {
    struct Case {
        const char* in;
        const char* escaped;
        const char* url;
    } cases[] = {
        {"JOHN-2.html", "JOHN-2.html", "JOHN-2.html"},
        {"<b>&\"'", "&lt;b&gt;&amp;&quot;&#39;", "%3Cb%3E%26%22%27"},
        {"a b/c%d?e#f", "a b/c%d?e#f", "a%20b%2Fc%25d%3Fe%23f"},
        {"J\u00d6RG~_.", "J\u00d6RG~_.", "J%C3%96RG~_."},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(markup_text(c.in), c.escaped) << c.in;
        EXPECT_EQ(url_path(c.in), c.url) << c.in;
    }
}

// The chart's SVG in a page: the prolog and the attributes the page or the stylesheet give
// dropped, role and label added; an SVG that could reach outside the page is not taken.
TEST(HtmlText, ChartSvgInlineOnlyWhenItReachesNothingOutside) {
    const std::string drawn =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"11in\" "
        "height=\"8.5in\" viewBox=\"0 0 792 612\" font-family=\"'DejaVu Sans Mono', "
        "monospace\">\n<title>A</title>\n<rect width=\"100%\"/>\n</svg>\n";
    EXPECT_EQ(inline_chart_svg(drawn, "A & \"B\""),
              "<svg viewBox=\"0 0 792 612\" role=\"img\" aria-label=\"A &amp; &quot;B&quot;\">\n"
              "<title>A</title>\n<rect width=\"100%\"/>\n</svg>");
    for (const char* inside :
         {"<script>x</script>", "<a href=\"x\">x</a>", "<image xlink:href=\"x.png\"/>",
          "<foreignObject/>", "<rect fill=\"url(x)\"/>", "<!ENTITY x \"y\">", "<?pi?>"}) {
        std::string svg = "<svg viewBox=\"0 0 1 1\">" + std::string(inside) + "</svg>";
        EXPECT_EQ(inline_chart_svg(svg, "A"), "") << inside;
    }
    EXPECT_EQ(inline_chart_svg("%PDF-1.5", "A"), "");
    EXPECT_EQ(inline_chart_svg("<?xml version=\"1.0\"", "A"), "");
}

// The export's own files: a later export removes those of an earlier one it no longer writes
// (a removed player's page and CSV file, a renamed player's old ones), with --force, each told;
// without it, it names them and removes nothing. A file it did not write is never removed:
// one the user put there, one of the export's names the user replaced since. A run without
// the pages keeps the pages.
TEST_F(HtmlExport, AReExportRemovesOnlyTheFilesItWroteAndNoLongerWrites) {
    seed();
    ASSERT_EQ(export_with({"--html", "out"}).status, 0);
    // INDEX is removed and "courses" renamed GRETA; the user adds a page of their own and
    // puts their own file in place of INDEX's CSV file.
    write_whole("pl_names.seq", names_file({"JOHN", kHostile, "MARY", "GRETA"}));
    fs::rename("courses.seq", "GRETA.seq");
    write_whole("out/notes.html", "mine");
    write_whole("out/INDEX-games.csv.new", "mine too");
    fs::rename("out/INDEX-games.csv.new", "out/INDEX-games.csv");

    Exported kept = export_with({"--html", "out"});
    EXPECT_EQ(kept.status, 1);
    for (const char* stale : {"INDEX-2.html", "courses-2.html", "courses-games.csv"})
        EXPECT_NE(kept.report.find(std::string("varlo-export: out/") + stale +
                                   ": no longer exported, not removed (use --force)\n"),
                  std::string::npos)
            << stale << "\n"
            << kept.report;
    EXPECT_TRUE(fs::exists("out/INDEX-2.html"));

    Exported forced = export_with({"--html", "--force", "out"});
    EXPECT_EQ(forced.status, 0) << forced.report;
    EXPECT_EQ(forced.report,
              "varlo-export: out/INDEX-2.html: no longer exported, removed\n"
              "varlo-export: out/courses-2.html: no longer exported, removed\n"
              "varlo-export: out/courses-games.csv: no longer exported, removed\n");
    EXPECT_EQ(directory_names("out"),
              (std::set<std::string>{".varlo-export", "index.html", "courses.html", "varlo.css",
                                     "JOHN.html", "_i______.html", "GRETA.html", "JOHN-games.csv",
                                     "_i______-games.csv", "GRETA-games.csv", "players.csv",
                                     "courses.csv", "notes.html", "INDEX-games.csv"}));
    EXPECT_EQ(read_whole("out/notes.html"), "mine");
    EXPECT_EQ(read_whole("out/INDEX-games.csv"), "mine too");

    // GRETA removed too, by a run of the CSV files alone: her CSV file goes, her page stays.
    write_whole("pl_names.seq", names_file({"JOHN", kHostile, "MARY"}));
    Exported csv = export_with({"--force", "out"});
    EXPECT_EQ(csv.report, "varlo-export: out/GRETA-games.csv: no longer exported, removed\n");
    EXPECT_TRUE(fs::exists("out/GRETA.html"));
    Exported pages = export_with({"--force", "--html", "out"});
    EXPECT_EQ(pages.report, "varlo-export: out/GRETA.html: no longer exported, removed\n");
}

// A list of the export's files that cannot be trusted (a path outside the folder in it,
// damaged, a link) is said so and nothing of it is removed; the run writes a list of its own
// in its place, so the next run goes by that one.
TEST_F(HtmlExport, AListThatCannotBeTrustedRemovesNothing) {
    seed();
    struct Case {
        const char* what;
        const char* said;
    } cases[] = {
        {"outside", "names ../x, outside the folder"},
        {"damaged", "damaged"},
        {"link", "is a link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("out");
        write_whole("pl_names.seq", names_file({"JOHN", "INDEX"}));
        ASSERT_EQ(export_with({"--html", "out"}).status, 0);
        write_whole("x", "not the export's");
        std::string list = read_whole("out/.varlo-export");
        fs::remove("out/.varlo-export");
        if (std::string(c.what) == "outside") {
            write_whole("out/.varlo-export", list + "1 ../x\n");
        } else if (std::string(c.what) == "damaged") {
            write_whole("out/.varlo-export", list.substr(0, list.size() - 3));
        } else {
            write_whole("list", list);
            ASSERT_EQ(symlink((dir + "/list").c_str(), "out/.varlo-export"), 0);
        }
        write_whole("pl_names.seq", names_file({"JOHN"}));
        Exported ran = export_with({"--html", "--force", "out"});
        EXPECT_EQ(ran.status, 0);
        EXPECT_EQ(ran.report, std::string("varlo-export: out/.varlo-export: ") + c.said +
                                  ", not trusted; no file of an earlier export removed\n");
        EXPECT_EQ(read_whole("x"), "not the export's");
        EXPECT_TRUE(fs::exists("out/INDEX-2.html"));
        EXPECT_FALSE(fs::is_symlink("out/.varlo-export"));
        // The list is the run's own now: INDEX's files are not in it, so they stay.
        Exported next = export_with({"--html", "--force", "out"});
        EXPECT_EQ(next.report, "");
        EXPECT_TRUE(fs::exists("out/INDEX-2.html"));
    }
}

// The list read back: each entry a plain file name of the folder with its file's number; any
// other form is not taken at all.
TEST(ExportList, OnlyPlainNamesOfTheFolderAreTaken) {
    std::vector<ManifestEntry> entries = {{"index.html", 12}, {"JOHN-games.csv", 7}};
    std::string text = manifest_text(entries);
    std::vector<ManifestEntry> back;
    ASSERT_EQ(read_manifest(text, back), ManifestFault::kNone);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].name, "JOHN-games.csv");
    EXPECT_EQ(back[1].inode, 7u);
    struct Case {
        std::string added;
        ManifestFault fault;
    } cases[] = {
        {"1 ../x\n", ManifestFault::kOutside},    {"1 ..\n", ManifestFault::kOutside},
        {"1 a/b\n", ManifestFault::kOutside},     {"1 /etc/passwd\n", ManifestFault::kOutside},
        {"1 .hidden\n", ManifestFault::kDamaged}, {"1 a b\n", ManifestFault::kDamaged},
        {"x name\n", ManifestFault::kDamaged},    {" name\n", ManifestFault::kDamaged},
        {"1 name", ManifestFault::kDamaged},      {"1 \x1b[2J\n", ManifestFault::kDamaged},
        {"1\n", ManifestFault::kDamaged},         {"1 \n", ManifestFault::kDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        EXPECT_EQ(read_manifest(text + c.added, back), c.fault);
        EXPECT_TRUE(back.empty());
    }
    EXPECT_EQ(read_manifest("a list\n1 index.html\n", back), ManifestFault::kDamaged);
    EXPECT_EQ(read_manifest("", back), ManifestFault::kDamaged);
    EXPECT_EQ(export_kind("JOHN-handicap-2.svg"), ExportKind::kChart);
    EXPECT_EQ(export_kind("varlo.css"), ExportKind::kPage);
    EXPECT_EQ(export_kind("players.csv"), ExportKind::kCsv);
}

// The board's ranks: by the handicap as shown (one decimal), players shown alike sharing a
// rank and ordered by name as people sort names (case and accents ignored, the stored bytes
// last); a handicap that is no number last.
TEST(BoardRanks, SharedByTheHandicapAsShownAndOrderedByName) {
    struct In {
        const char* stored;  // code page 437
        float handicap;
    };
    struct Case {
        std::vector<In> players;
        std::vector<std::string> order;  // the stored names, and each one's rank as shown
    } cases[] = {
        // Six players alike, entered in byte order; "\x90mile" is "Émile".
        {{{"Bob", 5}, {"Eve", 5}, {"Zoe", 5}, {"adam", 5}, {"bob2", 5}, {"\x90mile", 5}},
         {"adam =1", "Bob =1", "bob2 =1", "\x90mile =1", "Eve =1", "Zoe =1"}},
        // All shown as 7.1 but for the hidden decimals; 6.9 and 7.2 apart.
        {{{"C", 7.1047f}, {"A", 7.0691f}, {"D", 7.2f}, {"B", 7.1002f}, {"E", 6.9f}},
         {"E 1", "A =2", "B =2", "C =2", "D 5"}},
        // Either side of nothing shows 0.0; a handicap of no number goes last.
        {{{"nan", NAN}, {"neg", -0.04f}, {"pos", 0.04f}, {"one", 1}},
         {"neg =1", "pos =1", "one 3", "nan 4"}},
        // Case alone: the stored bytes decide, capital first; "\x81li" (üli) folds to "uli",
        // after "ulf".
        {{{"bob", 2}, {"BOB", 2}, {"\x81li", 2}, {"Ulf", 2}},
         {"BOB =1", "bob =1", "Ulf =1", "\x81li =1"}},
    };
    for (const Case& c : cases) {
        std::vector<HtmlPlayer> players;
        for (const In& in : c.players) {
            HtmlPlayer p;
            p.stored_name = in.stored;
            p.games.resize(1);
            p.games[0].running_handicap = in.handicap;
            players.push_back(p);
        }
        std::vector<std::string> order;
        for (const BoardPlace& place : board_places(players))
            order.push_back(place.player->stored_name + (place.shared ? " =" : " ") +
                            std::to_string(place.rank));
        EXPECT_EQ(order, c.order);
    }
    EXPECT_EQ(folded_name("\x90mile \x8e\xe1\x91"),
              "emile ass"
              "ae");
}

// --title puts the club in every page's title and first heading; the board's time is local
// with its zone, SOURCE_DATE_EPOCH's in UTC, and a SOURCE_DATE_EPOCH of no number is told and
// not used.
TEST_F(HtmlExport, TheClubsNameOnEveryPageAndTheTimeInLocalTime) {
    seed();
    Exported ran = export_with({"--html", "--title", "Oak Hills & \xc3\x89tang", "out"});
    ASSERT_EQ(ran.status, 0) << ran.report;
    for (const std::string& name : kPages) {
        if (name == "varlo.css") continue;
        SCOPED_TRACE(name);
        std::string page = read_whole("out/" + name);
        EXPECT_NE(between(page, "<title>", "</title>").find("Oak Hills &amp; \xc3\x89tang: "),
                  std::string::npos);
        EXPECT_NE(between(page, "<h1>", "</h1>").find("Oak Hills &amp; \xc3\x89tang: "),
                  std::string::npos);
    }
    EXPECT_NE(read_whole("out/index.html")
                  .find("<h1>Oak Hills &amp; \xc3\x89tang: handicap "
                        "board</h1>"),
              std::string::npos);

    const char* zone = getenv("TZ");
    std::string old_zone = zone ? zone : "";
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    for (const char* epoch : {"", "garbage"}) {
        SCOPED_TRACE(epoch);
        if (*epoch)
            setenv("SOURCE_DATE_EPOCH", epoch, 1);
        else
            unsetenv("SOURCE_DATE_EPOCH");
        Exported local = export_with({"--html", "--force", "out"});
        EXPECT_EQ(local.report,
                  *epoch ? "varlo-export: SOURCE_DATE_EPOCH garbage is no number of seconds, "
                           "ignored: the board is made now\n"
                         : "");
        std::string heading = between(read_whole("out/index.html"), "<h1>", "</header>");
        EXPECT_TRUE(std::regex_search(
            heading,
            std::regex("board made <time datetime=\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:"
                       "\\d\\d\\+0[12]00\">\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d CES?T</time>")))
            << heading;
    }
    if (zone)
        setenv("TZ", old_zone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// The small ones: a page never gets a name Windows keeps for a device; every page carries an
// empty icon of its own; a dangling link named as the folder is told as one; no page says
// "-0"; the player's page says its NHC with one decimal and its last game by date.
TEST_F(HtmlExport, DeviceNamesTheIconADanglingLinkAndNoMinusZero) {
    seed();
    std::string book = read_whole("JOHN.seq");
    write_whole("pl_names.seq", names_file({"CON", "nul", "Com1", "LPT9", "COM10", "AUXx"}));
    for (const char* name : {"CON", "nul", "Com1", "LPT9", "COM10", "AUXx"})
        write_whole(std::string(name) + ".seq", book);
    Exported ran = export_with({"--html", "out"});
    EXPECT_EQ(ran.status, 0) << ran.report;
    for (const char* page :
         {"CON-2.html", "nul-2.html", "Com1-2.html", "LPT9-2.html", "COM10.html", "AUXx.html"})
        EXPECT_TRUE(fs::exists(std::string("out/") + page)) << page;
    std::string page = read_whole("out/CON-2.html");
    EXPECT_NE(page.find("<link rel=\"icon\" href=\"data:,\"/>"), std::string::npos);
    EXPECT_NE(page.find("<p id=\"summary\">Current handicap 13.5, after the last game in the "
                        "book (1993-06-20); last game played 1993-06-20.</p>"),
              std::string::npos);
    // JOHN's first game measured against its own handicap: -0.726666, shown "-1"; none shows -0.
    EXPECT_EQ(page.find(">-0<"), std::string::npos);
    EXPECT_EQ(page_number(0, -0.4), "0");
    EXPECT_EQ(page_number(1, -0.04), "0.0");
    EXPECT_EQ(page_number(3, -0.0), "0.000");
    EXPECT_EQ(page_number(1, -0.06), "-0.1");
    // Otherwise as printf has always written the pages' figures: ties, the largest float,
    // the smallest double, what is no number.
    for (int decimals : {0, 1, 3, 4})
        for (double v : {0.5, 2.5, -1.5, 0.125, 0.05, 0.35, double(13.45f), double(7.11f), 1e-7,
                         double(FLT_MAX), 5e-324, double(INFINITY), -double(INFINITY),
                         double(NAN), -double(NAN)}) {
            char printed[64];
            snprintf(printed, sizeof printed, "%.*f", decimals, v);
            EXPECT_EQ(page_number(decimals, v), printed) << v << " with " << decimals;
        }

    ASSERT_EQ(symlink((dir + "/gone").c_str(), "dangling"), 0);
    Exported dangling = export_with({"--html", "dangling"});
    EXPECT_EQ(dangling.status, 1);
    EXPECT_EQ(dangling.report, "varlo-export: dangling: is a link whose target is missing\n");
}

// Every course's games in the books: how many, by how many players, the average over par,
// and the course record of 18 holes with its holders (ties all named); each game's course on
// a player's page links to its card, a name with an accent too.
TEST_F(HtmlExport, CoursesWithTheirGamesAndRecords) {
    seed();
    std::string directory_file = read_whole("co_names.seq");
    memcpy(&directory_file[15], "Ch\x82ne     ", 10);  // "Pine Hills" becomes "Chéne"
    write_whole("co_names.seq", directory_file);
    write_whole("pl_names.seq", names_file({"ANN", "BOB"}));
    write_whole("ANN.seq",
                book_of({{"5/1/94", "", "Oak", 72, 70.5f, 18, 80, 8, 0.44f, 10, 0, 7.1f, 0},
                         {"5/9/94", "", "Nowhere", 72, 0, 18, 75, 3, 0.17f, 4, 0, 5, 0}}));
    write_whole("BOB.seq",
                book_of({{"6/2/94", "", "Oak", 72, 70.5f, 18, 80, 8, 0.44f, 10, 0, 7.1f, 0},
                         {"6/3/94", "", "Oak", 72, 70.5f, 9, 38, 4, 0.22f, 5, 0, 6, 0},
                         {"6/4/94", "", "Ch\x82ne", 70, 0, 18, 81, 11, 0.6f, 15, 0, 6.5f, 0}}));
    ASSERT_EQ(export_with({"--html", "out"}).status, 0);
    std::string courses = read_whole("out/courses.html");
    auto directory = body_rows(between(courses, "<table id=\"directory\">", "</table>"));
    ASSERT_EQ(directory.size(), 2u);
    std::vector<std::string> oak, pine;
    for (const std::string& c : directory[0]) oak.push_back(text_of(c));
    for (const std::string& c : directory[1]) pine.push_back(text_of(c));
    // Oak: (8 + 8 + 4) / 3 over par; the 38 was of 9 holes.
    EXPECT_EQ(
        std::vector<std::string>(oak.begin() + 6, oak.end()),
        (std::vector<std::string>{"3", "2", "6.7", "80 by ANN (1994-05-01), BOB (1994-06-02)"}));
    EXPECT_EQ(std::vector<std::string>(pine.begin() + 6, pine.end()),
              (std::vector<std::string>{"1", "1", "11.0", "81 by BOB (1994-06-04)"}));
    EXPECT_NE(courses.find("<p class=\"played\">3 games by 2 players, 6.7 over par on average. "
                           "Course record: 80 by <a href=\"ANN.html\">ANN</a> (1994-05-01), "
                           "<a href=\"BOB.html\">BOB</a> (1994-06-02).</p>"),
              std::string::npos)
        << courses;
    std::string ann = read_whole("out/ANN.html");
    EXPECT_NE(ann.find("<td class=\"text\"><a href=\"courses.html#course-1\">Oak</a></td>"),
              std::string::npos);
    // A course the directory does not have is named, not linked.
    EXPECT_NE(ann.find("<td class=\"text\">Nowhere</td>"), std::string::npos);
    EXPECT_NE(
        read_whole("out/BOB.html")
            .find("<td class=\"text\"><a href=\"courses.html#course-2\">Ch\xc3\xa9ne</a></td>"),
        std::string::npos);
}
