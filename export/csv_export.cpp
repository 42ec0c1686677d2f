// The CSV export: one file per player with every game line in use, and one for the courses;
// and on demand each player's handicap chart. All of them are made in memory while the data
// folder is held for reading (the charts as jobs for the PDF helper), then written.
#include "export/csv_export.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "export/chart_export.h"
#include "export/export_folder.h"
#include "export/html_pages.h"
#include "export/owned_list.h"
#include "storage/bounded_wait.h"
#include "text/cp437.h"
#include "storage/files.h"
#include "storage/folder_lock.h"
#include "helper/pdf_helper.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "records/scoring.h"
#include "records/stored_date.h"

namespace {

const char kCoursesCsv[] = "courses.csv";

// The data files as read, whole.
struct DataImages {
    char names[kPlayers][9];
    GameLine lines[kGameLines];
    CourseDirectoryImage directory;
    CourseRecord records[kCourses];
};
DataImages data;

// A CSV file made from the data files, waiting to be written.
struct CsvFile {
    std::string name;  // in the export folder
    std::string text;
};

// A player's chart, waiting to be drawn and written.
struct PendingChart {
    std::string player;    // as the book holds it, for messages
    std::string pdf, svg;  // the two documents' names in the export folder
    ChartJob job;
    int page = -1;  // the player's index in the board's players, -1 when there is no page
};

// A player's file name: the stem, what the file holds, the number that tells it from
// another player's (none for 1), the extension: "JOHN-games.csv", "JOHN-handicap-2.pdf".
std::string file_name(const std::string& stem, const char* what, int number, const char* ext) {
    std::string name = stem + what;
    if (number > 1) name += "-" + std::to_string(number);
    return name + ext;
}

// The start of a player's CSV name, from the score file's name without ".seq".
std::string csv_stem(const char* score_file) {
    return ::csv_stem(
        std::string_view(score_file, strlen(score_file) - strlen(kScoreFileExtension)));
}

struct Exporter;
ScoreTypeCounts score_types_of(const GameLine& g, const Exporter& ex);

struct Exporter {
    Exporter(const ExportOptions& o, FILE* r) : options(o), report(r) {}
    const ExportOptions& options;
    FILE* report;
    int problems = 0;
    std::vector<CsvFile> files;
    std::vector<PendingChart> charts;
    // The file names given to players so far, as stem "/" number (a stem holds no "/"), each
    // with its player: names are compared ignoring case, as the export folder may be on a
    // file system that does.
    std::vector<std::pair<std::string, std::string>> taken;
    HtmlBook html;                         // what the web pages show, with options.html
    // The pages' texts that need no chart, made while the charts are drawn.
    struct PageTexts {
        std::string stylesheet, courses, board;
        std::vector<PlayerPageParts> players;  // by html.players
    };
    PageTexts page_texts;
    bool charts_awaited = false;           // the work done while the charts are drawn is done
    std::vector<std::string> taken_pages;  // the players' page names given so far
    OwnedFiles owned;                      // the files of the export in its folder
    bool stopped = false;                  // the folder cannot be written: no more files are tried
    bool ended = false;                    // asked to end: no more files are placed
    std::vector<ExportFolder::Staged> staged;  // files written beside their names, in order
    size_t sealed = 0;                         // how many of staged, from the first, are sealed
    std::string gap;  // why the book is not whole (files of it missing), or empty
    // The course record each directory name leads to (its last entry with a good record
    // number), filled when the directory and the records were read whole.
    std::unordered_map<std::string, const CourseRecord*> course_by_name;

    void say(const std::string& subject, const std::string& what) {
        fprintf(report, "varlo-export: %s: %s\n", shown_bytes(subject).c_str(), what.c_str());
    }
    void problem(const std::string& subject, const std::string& what) {
        say(subject, what);
        ++problems;
    }

    // The number of the player's files: 1 for the plain names (stem + "-games.csv"), or
    // when another player (of a name that maps to the same stem, or differs only in case) has
    // them, 2 for stem + "-games-2.csv" and so on; the charts are numbered alike. A plain
    // name ends in a letter before its extension and a numbered one in a digit, so no
    // player's plain name can be another's numbered one.
    int file_number(const std::string& stem, const std::string& player) {
        std::string owner;  // the player who has the plain names, when another has them
        int number = 1;
        for (;; ++number) {
            std::string key = stem + "/" + std::to_string(number);
            const std::string* other = nullptr;
            for (const auto& t : taken)
                if (strcasecmp(t.first.c_str(), key.c_str()) == 0) other = &t.second;
            if (other == nullptr) {
                taken.emplace_back(key, player);
                break;
            }
            if (number == 1) owner = *other;
        }
        if (number > 1) {
            std::string first = options.csv      ? file_name(stem, "-games", number, ".csv")
                                : options.charts ? file_name(stem, "-handicap", number, ".pdf")
                                                 : file_name(stem, "", number, ".html");
            say(player, "same file name as " + shown_bytes(owner) + ", written as " +
                            shown_bytes(std::string(options.out_dir) + "/" + first));
        }
        return number;
    }

    // Reads a data file that must be exactly size bytes. Missing is not a problem (a book
    // starts without its files); one that is there but cannot be used (unreadable, a link,
    // no regular file) is reported with its reason, one of any other size as damaged.
    enum class Read { kMissing, kSkipped, kWhole };
    Read directory_read = Read::kMissing;  // how "co_names.seq" was read into data.directory
    Read records_read = Read::kMissing;    // how "places.rnd" was read into data.records
    Read read_exact(const char* name, void* buffer, size_t size,
                    NameMatch match = NameMatch::kAnyCase) {
        FileRead r = file_read(name, buffer, size, match);
        if (r.state == FileState::kMissing) return Read::kMissing;
        if (r.state == FileState::kRead && static_cast<size_t>(r.bytes) == size && !r.longer)
            return Read::kWhole;
        char actual[kMaxFileName];
        if (match == NameMatch::kExact || !resolve_name(name, actual, sizeof actual))
            snprintf(actual, sizeof actual, "%s", name);
        if (r.state == FileState::kUnusable)
            problem(actual, std::string(file_problem(r.error)) + ", skipped");
        else
            problem(actual, "damaged or short file, skipped");
        return Read::kSkipped;
    }

    // Whether the watch asked the export to end; once asked, it stays ended.
    bool end_asked() {
        ended = ended || (options.stop_asked != nullptr && options.stop_asked());
        return ended;
    }

    // Whether the earlier export wrote files for the player of these file names: a book it
    // had, which a missing score file now would drop from the board.
    bool had_files(const std::string& stem, int number) const {
        for (std::string name :
             {file_name(stem, "-games", number, ".csv"), file_name(stem, "", number, ".html"),
              file_name(stem, "-handicap", number, ".pdf"),
              file_name(stem, "-handicap", number, ".svg")})
            if (owned.listed(name)) return true;
        return false;
    }

    void add(std::string name, std::string text) {
        files.push_back(CsvFile{std::move(name), std::move(text)});
    }

    // The player's chart, when the book has games in use for one; page is the player's
    // index in the board's players, or -1.
    void add_chart(const std::string& stem, int number, const std::string& player,
                   const GameLine* lines, int page) {
        ChartJob job = chart_job(stored_text(player.data(), player.size()), lines);
        if (job.games.empty()) {
            if (options.charts) say(player, "no games in use, no chart");
            return;
        }
        charts.push_back(PendingChart{player, file_name(stem, "-handicap", number, ".pdf"),
                                      file_name(stem, "-handicap", number, ".svg"), std::move(job),
                                      page});
    }

    // The player's page name: the CSV files' stem and number as "STEM.html" or
    // "STEM-N.html", numbered on while it is the board's, the courses' or the stylesheet's
    // name, a name Windows keeps for a device ("CON.html", which a FAT stick cannot hold),
    // or another player's page name, ignoring case.
    std::string page_name(const std::string& stem, int number) {
        for (;; ++number) {
            std::string name = file_name(stem, "", number, ".html");
            bool clash = windows_reserved(name);
            for (const char* reserved : {kBoardPage, kCoursesPage, kStylesheetName})
                clash |= strcasecmp(name.c_str(), reserved) == 0;
            for (const std::string& t : taken_pages)
                clash |= strcasecmp(name.c_str(), t.c_str()) == 0;
            if (clash) continue;
            taken_pages.push_back(name);
            return name;
        }
    }

    // The player on the board: with games in use a page of their own, else in the list of
    // players without games. Returns the player's index in the board's players, or -1.
    int add_player(const std::string& stem, int number, const std::string& player,
                   const GameLine* lines) {
        std::string name = stored_text(player.data(), player.size());
        HtmlPlayer p;
        p.name = name;
        p.stored_name = player;
        for (int i = 0; i < kGameLines; ++i)
            if (lines[i].running_handicap != 0) {
                p.games.push_back(lines[i]);
                p.score_types.push_back(score_types_of(lines[i], *this));
            }
        if (p.games.empty()) {
            html.no_games.push_back(name);
            return -1;
        }
        p.page = page_name(stem, number);
        html.players.push_back(std::move(p));
        return static_cast<int>(html.players.size()) - 1;
    }

    // Writes every CSV file made; each problem is reported under its path.
    void write_files(ExportFolder& folder) {
        for (const CsvFile& f : files) write_file(folder, f.name, f.text);
    }

    // The work that needs no chart, done while the helper draws them: the CSV files staged
    // (before the charts, so they are placed first) and the pages' texts made. Done once.
    void while_charts_drawn(ExportFolder& folder) {
        if (charts_awaited) return;
        charts_awaited = true;
        write_files(folder);
        if (!options.html) return;
        html.made = board_time(report, &html.made_in_utc);
        if (options.title != nullptr) html.club = options.title;
        page_texts.stylesheet = stylesheet();
        for (const HtmlPlayer& p : html.players)
            page_texts.players.push_back(player_page_parts(p, html));
        page_texts.courses = courses_page(html);
        page_texts.board = board_page(html);
    }
    struct Meanwhile {
        Exporter* ex;
        ExportFolder* folder;
        static void work(void* context) {
            Meanwhile& m = *static_cast<Meanwhile*>(context);
            m.ex->while_charts_drawn(*m.folder);
        }
    };

    // Stages the CSV files and draws every chart with the PDF helper in one go, the one while
    // the other: with options.charts a chart's two documents are written, and a player's page
    // gets its SVG.
    void write_charts(ExportFolder& folder) {
        if (!charts.empty() && !end_asked()) draw_and_write_charts(folder);
        while_charts_drawn(folder);
    }

    // The helper of the charts and the pages, started once the book may be read, so that it
    // loads while the book is read; where it is not, why.
    StartedHelper chart_helper;
    HelperMiss helper_found = HelperMiss::kNotFound;
    // The pages need the SVG and its phone form, no PDF; --charts the PDF and the SVG.
    ChartForms chart_forms() const { return ChartForms{options.charts, options.html}; }
    void start_helper() {
        if (!options.charts && !options.html) return;
        char helper[4096];
        helper_found = locate_pdf_helper(helper, sizeof helper);
        if (helper_found == HelperMiss::kNone)
            start_chart_helper(chart_helper, helper, chart_forms());
    }

    void draw_and_write_charts(ExportFolder& folder) {
        if (helper_found != HelperMiss::kNone) {
            problem(kPdfHelperName, std::string(helper_found == HelperMiss::kNotFound
                                                    ? "not found"
                                                    : "not executable") +
                                        ", no charts drawn");
            return;
        }
        std::vector<ChartJob> jobs;
        for (PendingChart& c : charts) jobs.push_back(std::move(c.job));
        // Every chart comes from one run of the helper, one wait with one limit.
        std::string what = charts.size() == 1
                               ? charts[0].pdf + " to be drawn"
                               : std::to_string(charts.size()) + " charts to be drawn";
        Meanwhile meanwhile{this, &folder};
        std::vector<DrawnChart> drawn = draw_charts(chart_helper, jobs, what.c_str(), chart_forms(),
                                                    {Meanwhile::work, &meanwhile});
        while_charts_drawn(folder);  // when the helper ended before it took its input
        if (end_asked()) return;     // the helper was ended with the watch
        for (size_t i = 0; i < charts.size(); ++i) {
            const PendingChart& c = charts[i];
            DrawnChart& chart = drawn[i];
            if (chart.miss != HelperMiss::kNone) {
                char why[64];
                helper_miss_text(chart.miss, why, sizeof why);
                problem(c.player, std::string("chart not drawn (") + why + ")");
                continue;
            }
            if (options.charts) {
                write_file(folder, c.pdf, chart.pdf);
                write_file(folder, c.svg, chart.svg);
            }
            if (c.page >= 0) {
                html.players[c.page].chart_drawn = true;
                html.players[c.page].svg = std::move(chart.svg);
                html.players[c.page].phone_svg = std::move(chart.phone);
            }
        }
    }

    // Writes the web pages: the stylesheet, each player's page, the courses and the board
    // last, so the board never links a page not yet there.
    void write_pages(ExportFolder& folder) {
        if (!options.html || !charts_awaited) return;
        write_file(folder, kStylesheetName, page_texts.stylesheet);
        for (size_t i = 0; i < html.players.size(); ++i)
            write_file(folder, html.players[i].page,
                       player_page(html.players[i], page_texts.players[i]));
        write_file(folder, kCoursesPage, page_texts.courses);
        write_file(folder, kBoardPage, page_texts.board);
    }

    // Writes one file of the export beside its name, to be placed with the rest
    // (place_files); a problem is reported under its path. A file of the export's own
    // earlier run is replaced with options.replace_own as with --force.
    void write_file(ExportFolder& folder, const std::string& name, const std::string& text) {
        if (stopped || end_asked()) return;
        owned.meant(name);
        int error = 0;
        bool replace = options.force || (options.replace_own && owned.owns(folder, name));
        ExportFolder::Staged file;
        ExportFolder::Outcome outcome = folder.stage(name.c_str(), text, replace, &error, file);
        if (outcome == ExportFolder::Outcome::kWritten)
            staged.push_back(file);
        else
            tell(name, outcome, error);
        if (staged.size() - sealed >= kOpenAtOnce) seal_staged(folder);
    }

    // A staged file stays open until it is sealed; this many at most, well under any limit
    // of open files.
    static constexpr size_t kOpenAtOnce = 64;

    // Seals the staged files not yet sealed, in order; one that fails is told and dropped.
    void seal_staged(ExportFolder& folder) {
        for (size_t i = sealed; i < staged.size();) {
            int error = 0;
            ExportFolder::Outcome outcome =
                stopped ? ExportFolder::Outcome::kWritten : folder.seal(staged[i], &error);
            if (outcome == ExportFolder::Outcome::kWritten) {
                ++i;
                continue;
            }
            tell(staged[i].file.name, outcome, error);
            staged.erase(staged.begin() + static_cast<long>(i));
        }
        sealed = staged.size();
    }

    // Puts every staged file under its name in the order written (the board last), once the
    // list of the export's files names them all; asked to end, it stops between two files
    // and removes the temporaries of the rest.
    void place_files(ExportFolder& folder) {
        seal_staged(folder);
        int error = 0;
        if (!staged.empty() && !stopped && !end_asked() && !owned.promise(folder, staged, &error)) {
            problem(std::string(options.out_dir) + "/" + kManifestName, strerror(error));
            stopped = true;
        }
        for (ExportFolder::Staged& file : staged) {
            if (stopped || end_asked()) {
                ExportFolder::discard(file);
                continue;
            }
            ExportFolder::Outcome outcome = folder.place(file, &error);
            if (outcome == ExportFolder::Outcome::kWritten)
                owned.wrote(file.file.name, file.file.inode);
            else
                tell(file.file.name, outcome, error);
        }
        staged.clear();
        sealed = 0;
    }

    // Reports a file that was not written, under its path.
    void tell(const std::string& name, ExportFolder::Outcome outcome, int error) {
        std::string path = std::string(options.out_dir) + "/" + name;
        switch (outcome) {
            case ExportFolder::Outcome::kWritten: break;
            case ExportFolder::Outcome::kAlreadyThere:
                problem(path, "already there, not overwritten (use --force)");
                break;
            case ExportFolder::Outcome::kFolderThere:
                problem(path, "is a folder, not replaced");
                break;
            case ExportFolder::Outcome::kFailed:
                if (folder_wide(error)) {
                    // Every other file would fail alike: told once, for the folder.
                    problem(options.out_dir, std::string("cannot be written (") + strerror(error) +
                                                 "), export stopped");
                    stopped = true;
                } else {
                    problem(path, strerror(error));
                }
                break;
        }
    }

    // After the files: the earlier export's files that this one no longer writes removed
    // (with --force or options.replace_own) or named, and the new list of the export's files.
    // A book not read whole (a data file skipped) removes nothing: the earlier export's files
    // of a player whose book is damaged stay until it is read again.
    void finish(ExportFolder& folder, bool read_whole) {
        if (stopped || ended) return;
        bool kinds[4] = {};
        kinds[static_cast<int>(ExportKind::kCsv)] = options.csv && read_whole;
        kinds[static_cast<int>(ExportKind::kChart)] = options.charts && read_whole;
        kinds[static_cast<int>(ExportKind::kPage)] = options.html && read_whole;
        OwnedFiles::Left left;
        int error = 0;
        bool listed =
            owned.finish(folder, kinds, options.force || options.replace_own, left, &error);
        std::string dir = std::string(options.out_dir) + "/";
        for (const std::string& name : left.removed) say(dir + name, "no longer exported, removed");
        for (const std::string& name : left.kept)
            problem(dir + name, "no longer exported, not removed (use --force)");
        for (const std::string& what : left.failed)
            problem(dir + what.substr(0, what.find(':')),
                    "no longer exported, not removed (" + what.substr(what.find(':') + 2) + ")");
        if (!listed) problem(dir + kManifestName, strerror(error));
    }

    // An error that no other file of the folder would escape.
    static bool folder_wide(int error) {
        return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC ||
               error == EDQUOT;
    }

    // A page name Windows keeps for a device ("CON.html", "com1.html"), in any case. (A stem
    // with a dot after a device name, "AUX.x.html", no number can help, and stays.)
    static bool windows_reserved(const std::string& name) {
        std::string base = name.substr(0, name.rfind('.'));
        for (const char* device : {"CON", "PRN", "AUX", "NUL"})
            if (strcasecmp(base.c_str(), device) == 0) return true;
        return base.size() == 4 &&
               (strncasecmp(base.c_str(), "COM", 3) == 0 ||
                strncasecmp(base.c_str(), "LPT", 3) == 0) &&
               base[3] >= '1' && base[3] <= '9';
    }
};

// A text field of a data file: used only within its size, trailing blanks dropped, quoted
// as RFC 4180 asks when it holds a comma or a quote. Each byte becomes the character the
// screen shows for it, code page 437 in UTF-8: 0x82 is "é", and a control byte is its glyph
// (ESC "←", CR "♪"), so no control byte or line break reaches the spreadsheet raw and the
// file is always valid UTF-8.
// A text that begins with "=", "+", "-", "@", a tab or a CR, which a spreadsheet would run as
// a formula, gets a leading "'", so the spreadsheet shows it as text; so does one that
// begins with "'" itself, so the importer, which takes one leading "'" away, gets back
// exactly what was stored.
void add_text(std::string& row, const char* text, size_t size) {
    std::string value = stored_text(text, size);
    if (!value.empty() && strchr("=+-@\t\r'", value[0]) != nullptr) value.insert(0, 1, '\'');
    if (value.find_first_of(",\"") == std::string::npos) {
        row += value;
        return;
    }
    row += '"';
    for (char c : value) {
        if (c == '"') row += '"';
        row += c;
    }
    row += '"';
}

// A number in its shortest form that reads back as the same value (a float as a float).
template <typename Number>
void add_number(std::string& row, Number v) {
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof buf, v);
    row.append(buf, result.ptr);
}

void next(std::string& row) {
    row += ',';
}

// The packed score types with four decimals, as the score sheet shows them: "7.1100", where
// the float's shortest form reads 7.109999.
void add_packed_types(std::string& row, float packed) {
    char buf[64];  // room for any float with four decimals (FLT_MAX has 39 digits)
    auto written = std::to_chars(buf, buf + sizeof buf, double(packed), std::chars_format::fixed, 4);
    row.append(buf, written.ptr);
}

// The course record a game's place names in the directory as read: the last entry of that
// name, as the score sheet looks a course up. Null for a blank place, a name the directory
// does not have, or course files not read whole.
const CourseRecord* course_of(const GameLine& g, const Exporter& ex) {
    if (g.place[0] == ' ') return nullptr;
    auto found = ex.course_by_name.find(std::string(g.place, strnlen(g.place, sizeof g.place)));
    return found == ex.course_by_name.end() ? nullptr : found->second;
}

// The game's score types counted from its hole strokes; no holes counted (holes 0) when the
// game has no strokes on any hole or its course is not known.
ScoreTypeCounts score_types_of(const GameLine& g, const Exporter& ex) {
    const CourseRecord* course = course_of(g, ex);
    return course != nullptr ? count_score_types(g, *course) : ScoreTypeCounts{};
}

std::string games_csv(const GameLine* lines, const Exporter& ex) {
    std::string text =
        "Line,Date,ISO date,Weather,Place,Par,Rate,Play,Shot,Over,O.P.H,H.C.%,+-,NHC,DEBP.bdto,"
        "Eagles or better,Birdies,Pars,Bogeys,Double bogeys,Triple bogeys or worse";
    for (int h = 1; h <= kHoles; ++h) text += ",Hole " + std::to_string(h);
    text += "\r\n";
    for (int i = 0; i < kGameLines; ++i) {
        const GameLine& g = lines[i];
        if (g.running_handicap == 0) continue;
        std::string row;
        add_number(row, i + 1);
        next(row), add_text(row, g.date, sizeof g.date);
        next(row), row += iso_date(std::string_view(g.date, sizeof g.date));
        next(row), add_text(row, g.weather, sizeof g.weather);
        next(row), add_text(row, g.place, sizeof g.place);
        for (float v : {g.par, g.rating, g.holes_played, g.strokes, g.over_par, g.over_par_per_hole,
                        g.handicap_percent, g.against_handicap, g.running_handicap})
            next(row), add_number(row, v);
        next(row), add_packed_types(row, g.score_types);
        ScoreTypeCounts n = score_types_of(g, ex);
        for (int count : {n.eagles_or_better, n.birdies, n.pars, n.bogeys, n.doubles, n.worse}) {
            next(row);
            if (n.holes > 0) add_number(row, count);
        }
        for (int h = 1; h <= kHoles; ++h) next(row), add_number(row, g.hole[h]);
        text += row + "\r\n";
    }
    return text;
}

// The roster's header; a row per named slot: the slot as the menu counts (1 to 40), the
// name, and the games in use that the player's CSV file holds.
constexpr char kRosterHeader[] = "Slot,Player,Games in use\r\n";

int games_in_use(const GameLine* lines) {
    int n = 0;
    for (int i = 0; i < kGameLines; ++i) n += lines[i].running_handicap != 0;
    return n;
}

void export_players(Exporter& ex) {
    if (ex.read_exact(kPlayerNamesFile, data.names, sizeof data.names) != Exporter::Read::kWhole)
        return;
    std::string roster = kRosterHeader;
    // Every name first: a player's score file is told apart from a twin's by the names of all.
    for (int player_slot = 0; player_slot < kPlayers; ++player_slot) {
        data.names[player_slot][8] = '\0';
        set_player_name(player_slot, data.names[player_slot]);
    }
    for (int player_slot = 0; player_slot < kPlayers; ++player_slot) {
        if (players().names[player_slot][0] == ' ') continue;
        char file[kMaxFileName];
        if (!score_file_on_disk(player_slot, file, sizeof file)) {
            ex.problem(std::string(player_name(player_slot)),
                       "player name cannot name a score file, skipped");
            continue;
        }
        memset(data.lines, 0, sizeof data.lines);
        // The name is taken even when the book is skipped, so every player keeps the same
        // file names from one run to the next.
        std::string stem = csv_stem(file), player(player_name(player_slot));
        int number = ex.file_number(stem, player);
        Exporter::Read read = ex.read_exact(file, data.lines, sizeof data.lines, NameMatch::kExact);
        if (read == Exporter::Read::kMissing && ex.gap.empty() && ex.had_files(stem, number))
            ex.gap = std::string(kPlayerNamesFile) + " names " + shown_bytes(player) + " but " +
                     shown_bytes(file) + " is missing";
        bool skipped = read == Exporter::Read::kSkipped;
        add_number(roster, player_slot + 1);
        next(roster),
            add_text(roster, players().names[player_slot], sizeof players().names[player_slot]);
        next(roster), add_number(roster, skipped ? 0 : games_in_use(data.lines));
        roster += "\r\n";
        if (skipped) continue;
        // A player without a score file has no games to export, and no CSV file.
        if (ex.options.csv && read == Exporter::Read::kWhole)
            ex.add(file_name(stem, "-games", number, ".csv"), games_csv(data.lines, ex));
        int page = ex.options.html ? ex.add_player(stem, number, player, data.lines) : -1;
        if (ex.options.charts || page >= 0) ex.add_chart(stem, number, player, data.lines, page);
    }
    if (ex.options.csv) ex.add("players.csv", roster);
}

std::string course_header() {
    std::string text = "Slot,Course,Record,Par,Pro rating,Men's rating,Women's rating";
    for (const char* what : {"Yards", "Par", "HC"})
        for (int h = 1; h <= kHoles; ++h) text += std::string(",") + what + " " + std::to_string(h);
    return text + "\r\n";
}

// Reads the course directory and, when it is whole, the course records. They are read before
// the players, so each game's score types are counted with its course's pars.
void read_courses(Exporter& ex) {
    ex.directory_read = ex.read_exact(kCourseDirectoryFile, &data.directory, sizeof data.directory);
    if (ex.directory_read == Exporter::Read::kWhole)
        ex.records_read = ex.read_exact(kCourseRecordsFile, data.records, sizeof data.records);
    if (ex.records_read != Exporter::Read::kWhole) return;
    const auto& names = data.directory.names;
    static_assert(sizeof names[0] == sizeof GameLine::place);
    for (int i = 0; i < kCourses; ++i) {
        int32_t k = data.directory.numbers[i];
        if (k >= 0 && k < kCourses)
            ex.course_by_name[std::string(names[i], strnlen(names[i], sizeof names[i]))] =
                &data.records[k];
    }
}

void export_courses(Exporter& ex) {
    std::string text = course_header();
    if (ex.directory_read == Exporter::Read::kSkipped) return;
    if (ex.directory_read == Exporter::Read::kWhole) {
        const auto& names = data.directory.names;
        const auto& numbers = data.directory.numbers;
        const CourseRecord* records = data.records;
        Exporter::Read places = ex.records_read;
        if (places == Exporter::Read::kMissing && names[0][0] != ' ' && ex.gap.empty())
            ex.gap = std::string(kCourseDirectoryFile) + " names courses but " +
                     kCourseRecordsFile + " is missing";
        for (int i = 0; i < kCourses && names[i][0] != ' '; ++i) {
            int32_t k = numbers[i];
            if (k < 0 || k >= kCourses) {
                ex.problem(kCourseDirectoryFile, "damaged record number, course skipped");
                continue;
            }
            std::string row;
            add_number(row, i + 1);
            next(row), add_text(row, names[i], sizeof names[i]);
            next(row), add_number(row, k);
            if (ex.options.html) {
                HtmlCourse course{i + 1, stored_text(names[i], sizeof names[i]), false, {}};
                if (places == Exporter::Read::kWhole)
                    course.has_record = true, course.record = records[k];
                ex.html.courses.push_back(course);
            }
            if (places == Exporter::Read::kWhole) {
                const CourseRecord& c = records[k];
                next(row), add_number(row, c.total_par);
                for (float r : {c.ratings[0], c.ratings[1], c.ratings[2]})
                    next(row), add_number(row, r);
                // The packed record's arrays are not aligned: copy them out before reading.
                int16_t holes[3][19];
                memcpy(holes[0], c.yards, sizeof holes[0]);
                memcpy(holes[1], c.par, sizeof holes[1]);
                memcpy(holes[2], c.handicap_rank, sizeof holes[2]);
                for (const auto& a : holes)
                    for (int h = 1; h <= kHoles; ++h) next(row), add_number(row, a[h]);
            }
            text += row + "\r\n";
        }
    }
    if (ex.options.csv) ex.add(kCoursesCsv, text);
}

}  // namespace

std::string iso_date(std::string_view stored) {
    CalendarDay d;
    if (!read_stored_date(stored, &d, clock_next_year())) return "";
    // The year in at least four digits, the month and the day (a real one) in two.
    char year[16];
    auto written = std::to_chars(year, year + sizeof year, d.year);
    std::string iso(std::max<ptrdiff_t>(0, 4 - (written.ptr - year)), '0');
    iso.append(year, written.ptr);
    iso += {'-', char('0' + d.month / 10), char('0' + d.month % 10), '-', char('0' + d.day / 10),
            char('0' + d.day % 10)};
    return iso;
}

namespace {

// The exporter's side of a bounded wait: one line on the report when a wait has lasted
// show_after_ms, and nothing more; there is no one to press Esc, so the limit ends it.
struct ReportedWait {
    FILE* report = nullptr;             // where the line goes
    bool told = false;                  // the line of the wait in progress was written
    bool (*stop_asked)() = nullptr;     // the watch's end, which ends the wait too
};
ReportedWait reported_wait;

bool report_keeps_waiting(void*, const char* what, int elapsed_ms, int) {
    if (reported_wait.stop_asked != nullptr && reported_wait.stop_asked()) return false;
    if (!reported_wait.told && elapsed_ms >= wait_limits.show_after_ms) {
        fprintf(reported_wait.report, "varlo-export: waiting for %s\n", what);
        fflush(reported_wait.report);
        reported_wait.told = true;
    }
    return true;
}

void report_wait_finished(void*) {
    reported_wait.told = false;
}

// Installs the exporter's waiter for one export and puts back the one before.
class ReportWaits {
  public:
    ReportWaits(FILE* report, bool (*stop_asked)()) {
        reported_wait = ReportedWait{report, false, stop_asked};
        before_ = install_waiter(Waiter{report_keeps_waiting, report_wait_finished, nullptr});
    }
    ~ReportWaits() { install_waiter(before_); }
    ReportWaits(const ReportWaits&) = delete;
    ReportWaits& operator=(const ReportWaits&) = delete;

  private:
    Waiter before_;
};

// The current directory as the waits and the reports name it.
std::string data_folder() {
    char path[4096];
    return current_folder(path, sizeof path) ? shown_bytes(path) : std::string("the data folder");
}

// True when the current directory holds the player names or the course directory, under
// either name's letter case.
bool holds_a_book() {
    return name_taken(kPlayerNamesFile) || name_taken(kCourseDirectoryFile);
}

// Why the book is not whole, seen from its files alone: the data of a file that is there
// needs another that is missing (a book being removed or copied file by file). Empty when
// there is no such gap.
std::string book_gap() {
    const char* const book_files[] = {kPlayerNamesFile, kCourseDirectoryFile, nullptr};
    if (!name_taken(kPlayerNamesFile) && name_ending_taken(kScoreFileExtension, book_files))
        return std::string("score files but no ") + kPlayerNamesFile;
    if (!name_taken(kCourseDirectoryFile) && name_taken(kCourseRecordsFile))
        return std::string(kCourseRecordsFile) + " but no " + kCourseDirectoryFile;
    return "";
}

// The end of an export's run, for the caller that asked (options.run).
int export_ended(const Exporter& ex, int book_problems) {
    if (ex.options.run != nullptr) *ex.options.run = ExportRun{book_problems, ex.ended, false};
    return ex.problems;
}

// Opens the export folder, or tells why it cannot be used. The default folder, inside the
// data folder, is never followed out of it through a link; a folder named on the command
// line is the user's choice.
bool open_export_folder(Exporter& ex, ExportFolder& folder) {
    const ExportOptions& options = ex.options;
    if (folder.open(options.out_dir, options.out_dir_given)) return true;
    if (errno == ELOOP && !options.out_dir_given)
        ex.problem(options.out_dir,
                   "is a link, not followed (name it on the command line to write there)");
    else if (errno == ENOENT && ExportFolder::dangling_link(options.out_dir))
        ex.problem(options.out_dir, "is a link whose target is missing");
    else
        ex.problem(options.out_dir, strerror(errno));
    return false;
}

// Reads every data file from one moment: a save in progress ends first, and the next waits
// until all are read. False when nothing was read: the end was asked, or a save did not end
// within the limit (told).
bool read_book(Exporter& ex) {
    std::string what = "a save in '" + data_folder() + "' to end";
    FolderRead reading(what.c_str());
    if (!reading.ok()) {
        if (ex.end_asked()) return false;
        char limit[32];
        snprintf(limit, sizeof limit, "%g s", wait_limits.lock_ms / 1000.0);
        ex.problem(data_folder(),
                   std::string("a save did not end within ") + limit + ", nothing exported");
        return false;
    }
    const ExportOptions& options = ex.options;
    ex.start_helper();
    if (options.reading != nullptr) options.reading();
    ex.gap = book_gap();
    if (ex.gap.empty() && (options.csv || options.html)) read_courses(ex);
    if (ex.gap.empty()) export_players(ex);
    if (ex.gap.empty() && (options.csv || options.html)) export_courses(ex);
    return true;
}

}  // namespace

int export_book(const ExportOptions& options, FILE* report) {
    // A folder without the names and the course directory is no book: nothing to export,
    // and no export folder is made in it.
    if (!holds_a_book()) {
        fprintf(report, "varlo-export: no VARLO book in '%s'\n", data_folder().c_str());
        if (options.run != nullptr) *options.run = ExportRun{1, false, true};
        return 1;
    }
    Exporter ex{options, report};
    ReportWaits waits(report, options.stop_asked);
    ExportFolder folder;
    if (!open_export_folder(ex, folder)) return export_ended(ex, 0);
    ex.owned.load(folder, options.out_dir, report);
    if (!read_book(ex)) return export_ended(ex, 0);
    // A book being removed or copied file by file is never exported as a smaller one.
    if (!ex.gap.empty()) {
        ex.problem(data_folder(), ex.gap + ": the book is not whole, the export is kept as it is");
        return export_ended(ex, ex.problems);
    }
    bool read_whole = ex.problems == 0;
    int book_problems = ex.problems;
    ex.write_charts(folder);  // the CSV files and the pages' texts made meanwhile
    ex.write_pages(folder);
    ex.place_files(folder);
    ex.finish(folder, read_whole);
    folder.sync();  // every rename of the run reaches the disk
    return export_ended(ex, book_problems);
}
