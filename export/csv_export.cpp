// The CSV export: one file per player with every game line in use, and one for the courses.
#include "export/csv_export.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include "console/files.h"
#include "menu/players.h"
#include "records/course.h"
#include "records/game.h"

namespace {

const char kCoursesCsv[] = "courses.csv";

// The data files as read, whole.
struct DataImages {
    char names[kPlayers][9];
    ga lines[kGameLines];
    char directory[kCourses * 15 + kCourses * 4];
    co records[kCourses];
};
DataImages data;

struct Exporter {
    const ExportOptions& options;
    FILE* report;
    int problems = 0;

    void problem(const std::string& file, const char* what) {
        fprintf(report, "varlo-export: %s: %s\n", file.c_str(), what);
        ++problems;
    }

    // Reads a data file that must be exactly size bytes. Missing is not a problem (a book
    // starts without its files); a file of any other size is reported as damaged.
    enum class Read { kMissing, kDamaged, kWhole };
    Read read_exact(const char* name, void* buffer, size_t size,
                    NameMatch match = NameMatch::kAnyCase) {
        char probe;
        long n = file_read(name, buffer, size, match);
        if (n < 0) return Read::kMissing;
        FILE* f = file_open(name, "rb", match);
        bool longer =
            f && fseek(f, static_cast<long>(size), SEEK_SET) == 0 && fread(&probe, 1, 1, f) == 1;
        if (f) fclose(f);
        if (static_cast<size_t>(n) != size || longer) {
            char actual[kMaxFileName];
            if (match == NameMatch::kExact || !resolve_name(name, actual, sizeof actual))
                snprintf(actual, sizeof actual, "%s", name);
            problem(actual, "damaged or short file, skipped");
            return Read::kDamaged;
        }
        return Read::kWhole;
    }

    bool write_csv(const std::string& name, const std::string& text) {
        std::string path = std::string(options.out_dir) + "/" + name;
        struct stat st;
        if (!options.force && stat(path.c_str(), &st) == 0) {
            problem(path, "already there, not overwritten (use --force)");
            return false;
        }
        FILE* f = fopen(path.c_str(), "wb");
        bool ok = f && fwrite(text.data(), 1, text.size(), f) == text.size();
        if (f && fclose(f) != 0) ok = false;
        if (!ok) problem(path, strerror(errno ? errno : EIO));
        return ok;
    }
};

// A text field of a data file: used only within its size, trailing blanks dropped, quoted
// as RFC 4180 asks when it holds a comma, a quote or a line break. Bytes outside printable
// ASCII (a damaged file) become U+FFFD, so the file stays valid UTF-8.
void add_text(std::string& row, const char* text, size_t size) {
    size_t n = strnlen(text, size);
    while (n > 0 && text[n - 1] == ' ') --n;
    std::string value;
    bool quote = false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"') value += '"';
        if (c == '"' || c == ',' || c == '\n' || c == '\r') quote = true;
        if (c >= 32 && c <= 126)
            value += static_cast<char>(c);
        else
            value += "\xEF\xBF\xBD";
    }
    row += quote ? "\"" + value + "\"" : value;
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

std::string games_csv(const ga* lines) {
    std::string text =
        "Line,Date,Weather,Place,Par,Rate,Play,Shot,Over,O.P.H,H.C.%,+-,NHC,DEBP.bdto";
    for (int h = 1; h <= kHoles; ++h) text += ",Hole " + std::to_string(h);
    text += "\r\n";
    for (int i = 0; i < kGameLines; ++i) {
        const ga& g = lines[i];
        if (g.nh == 0) continue;
        std::string row;
        add_number(row, i + 1);
        next(row), add_text(row, g.dat, sizeof g.dat);
        next(row), add_text(row, g.wea, sizeof g.wea);
        next(row), add_text(row, g.pla, sizeof g.pla);
        for (float v : {g.par, g.rat, g.ply, g.scr, g.ovr, g.oph, g.hpc, g.p_m, g.nh, g.ebp})
            next(row), add_number(row, v);
        for (int h = 1; h <= kHoles; ++h) next(row), add_number(row, g.hole[h]);
        text += row + "\r\n";
    }
    return text;
}

void export_players(Exporter& ex) {
    if (ex.read_exact("pl_names.seq", data.names, sizeof data.names) != Exporter::Read::kWhole)
        return;
    memcpy(p_name, data.names, sizeof data.names);
    for (int mark = 0; mark < kPlayers; ++mark) {
        p_name[mark][8] = '\0';
        if (p_name[mark][0] == ' ') continue;
        char file[kMaxFileName];
        if (!score_file_on_disk(mark, file, sizeof file)) {
            ex.problem(p_name[mark], "player name cannot name a score file, skipped");
            continue;
        }
        memset(data.lines, 0, sizeof data.lines);
        if (ex.read_exact(file, data.lines, sizeof data.lines, NameMatch::kExact) ==
            Exporter::Read::kDamaged)
            continue;
        std::string base(file, strlen(file) - 4);  // without ".seq"
        ex.write_csv(base + "-games.csv", games_csv(data.lines));
    }
}

std::string course_header() {
    std::string text = "Slot,Course,Record,Par,Pro rating,Men's rating,Women's rating";
    for (const char* what : {"Yards", "Par", "HC"})
        for (int h = 1; h <= kHoles; ++h) text += std::string(",") + what + " " + std::to_string(h);
    return text + "\r\n";
}

void export_courses(Exporter& ex) {
    char names[kCourses][15];
    int32_t numbers[kCourses];
    std::string text = course_header();
    Exporter::Read dir = ex.read_exact("co_names.seq", data.directory, sizeof data.directory);
    if (dir == Exporter::Read::kDamaged) return;
    if (dir == Exporter::Read::kWhole) {
        memcpy(names, data.directory, sizeof names);
        memcpy(numbers, data.directory + sizeof names, sizeof numbers);
        const co* records = data.records;
        Exporter::Read places = ex.read_exact("places.rnd", data.records, sizeof data.records);
        for (int i = 0; i < kCourses && names[i][0] != ' '; ++i) {
            int32_t k = numbers[i];
            if (k < 0 || k >= kCourses) {
                ex.problem("co_names.seq", "damaged record number, course skipped");
                continue;
            }
            std::string row;
            add_number(row, i + 1);
            next(row), add_text(row, names[i], sizeof names[i]);
            next(row), add_number(row, k);
            if (places == Exporter::Read::kWhole) {
                const co& c = records[k];
                next(row), add_number(row, c.parc);
                for (float r : {c.rate[0], c.rate[1], c.rate[2]}) next(row), add_number(row, r);
                // The packed record's arrays are not aligned: copy them out before reading.
                int16_t holes[3][19];
                memcpy(holes[0], c.yards, sizeof holes[0]);
                memcpy(holes[1], c.par, sizeof holes[1]);
                memcpy(holes[2], c.hc, sizeof holes[2]);
                for (const auto& a : holes)
                    for (int h = 1; h <= kHoles; ++h) next(row), add_number(row, a[h]);
            }
            text += row + "\r\n";
        }
    }
    ex.write_csv(kCoursesCsv, text);
}

}  // namespace

int export_book(const ExportOptions& options, FILE* report) {
    Exporter ex{options, report};
    if (mkdir(options.out_dir, 0777) != 0 && errno != EEXIST) {
        ex.problem(options.out_dir, strerror(errno));
        return ex.problems;
    }
    export_players(ex);
    export_courses(ex);
    return ex.problems;
}
