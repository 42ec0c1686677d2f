// The club's handicap board as static web pages: the board of every player, a page per
// player with the score sheet and the handicap chart, the course directory with each card,
// and their one stylesheet. Pure text from the book's records; the exporter writes them.
#pragma once
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "records/course.h"
#include "records/game.h"
#include "records/scoring.h"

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
    std::string phone_svg;        // its phone form, likewise; "" when there is none
    std::string stored_name;      // the name's bytes as the book holds them, for the order

    // Each game's score types from its hole strokes (holes 0: none counted), as games.
    std::vector<ScoreTypeCounts> score_types;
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
    bool made_in_utc = false;           // made is SOURCE_DATE_EPOCH's: shown in UTC
    std::string club;                   // the club's name (UTF-8), "" for none
};

// A player's place on the board.
struct BoardPlace {
    const HtmlPlayer* player;
    int rank;     // 1 for the lowest handicap as shown; players shown alike share one
    bool shared;  // another player has the same rank
};
// The players by their current handicap as the board shows it (one decimal), lowest first
// and one that is no number last; players shown alike share a rank (1, 2, 2, 4) and are in
// the order of their names (name_before).
std::vector<BoardPlace> board_places(const std::vector<HtmlPlayer>& players);
// The latest date of the player's games that reads as a date (ISO), else the last game's
// date as stored.
std::string last_played(const HtmlPlayer& player);

// A file name as a relative URL: every byte but letters, digits and "-._~" percent-encoded.
std::string url_path(std::string_view name);
// The moment the board is made: SOURCE_DATE_EPOCH when it is set to a number of seconds
// (a reproducible run; *utc true), else now. A SOURCE_DATE_EPOCH of another form is told on
// report and not used.
time_t board_time(FILE* report, bool* utc);
// A figure with the given decimals as printf's "%.*f" writes it, never "-0" ("-0.0" is
// "0.0").
std::string page_number(int decimals, double v);

std::string board_page(const HtmlBook& book);
std::string player_page(const HtmlPlayer& player, const HtmlBook& book);
// A player's page in the two parts around its chart, which need no chart drawn, so they can
// be made while the charts are drawn; the page is put together with its chart by player_page.
struct PlayerPageParts {
    std::string head;  // up to the chart
    std::string tail;  // after it
};
PlayerPageParts player_page_parts(const HtmlPlayer& player, const HtmlBook& book);
std::string player_page(const HtmlPlayer& player, const PlayerPageParts& parts);
std::string courses_page(const HtmlBook& book);
std::string stylesheet();
// The chart's SVG as an element of a page: its XML prolog and namespace, size, version and
// font attributes dropped (the page sizes it, and the stylesheet gives the font), role="img" with
// label as its text alternative. "" when the SVG holds anything that could reach outside the page
// (a script, a link, an embedded document).
std::string inline_chart_svg(std::string_view svg, std::string_view label);
