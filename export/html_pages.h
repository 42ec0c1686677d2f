// The club's handicap board as static web pages: the board of every player, a page per
// player with the score sheet and the handicap chart, the course directory with each card,
// and their one stylesheet. Pure text from the book's records; the exporter writes them.
#pragma once
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "records/course.h"
#include "records/game.h"

inline constexpr char kBoardPage[] = "index.html";
inline constexpr char kCoursesPage[] = "courses.html";
inline constexpr char kStylesheetName[] = "varlo.css";

// A player of the board: the games in use and, when the helper drew it, the chart.
struct HtmlPlayer {
    std::string name;             // UTF-8, as the screen shows it
    std::string page;             // the page's file name in the export folder
    std::vector<GameLine> games;  // the game lines in use (NHC not 0), in book order
    bool chart_drawn = false;     // svg holds the helper's chart
    std::string svg;              // the chart as the helper drew it, XML prolog and all
};

// A course of the directory, with its record when the course records could be read.
struct HtmlCourse {
    int slot = 0;             // the directory slot as the menu counts, 1 to 120
    std::string name;         // UTF-8, as the screen shows it
    bool has_record = false;  // record holds the course's card
    CourseRecord record{};
};

// Everything the pages show.
struct HtmlBook {
    std::vector<HtmlPlayer> players;    // with games in use, in roster order
    std::vector<std::string> no_games;  // names (UTF-8) of the players without games in use
    std::vector<HtmlCourse> courses;    // in directory order
    time_t made = 0;                    // when the board was made
};

// A file name as a relative URL: every byte but letters, digits and "-._~" percent-encoded.
std::string url_path(std::string_view name);
// The moment the board is made: SOURCE_DATE_EPOCH when it is set to a number of seconds
// (a reproducible run), else now.
time_t board_time();

std::string board_page(const HtmlBook& book);
std::string player_page(const HtmlPlayer& player);
std::string courses_page(const HtmlBook& book);
std::string stylesheet();
// The chart's SVG as an element of a page: its XML prolog and namespace, size, version and
// font attributes dropped (the page sizes it, and the stylesheet gives the font), role="img" with
// label as its text alternative. "" when the SVG holds anything that could reach outside the page
// (a script, a link, an embedded document).
std::string inline_chart_svg(std::string_view svg, std::string_view label);
