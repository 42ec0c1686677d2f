// The CSV files of a full book, written as varlo-import reads them, and a timed run.
#include "tests/support/bench_book.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/support/shell.h"

namespace {

namespace fs = std::filesystem;

// Index 0 is unused. The pars add up to 72, the total written in each course row.
constexpr int kPar[19] = {0, 4, 4, 3, 5, 4, 4, 3, 4, 5, 4, 4, 3, 5, 4, 4, 3, 4, 5};

// Binary mode keeps the \r\n line ends as given. The directory must exist, since the stream
// creates only the file.
void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A number, and a number as the row's next field. (GCC 12 at -O3 warns wrongly about a
// string literal + std::to_string.)
void add_number(std::string& row, int v) {
    row += std::to_string(v);
}
void field(std::string& row, int v) {
    row += ',';
    add_number(row, v);
}

}  // namespace

std::vector<std::string> write_csv_book(const std::string& dir_name) {
    const fs::path dir = dir_name;
    std::vector<std::string> files;
    std::string courses = "Slot,Course,Record,Par,Pro rating,Men's rating,Women's rating";
    for (const char* what : {",Yards ", ",Par ", ",HC "})
        for (int h = 1; h <= 18; ++h) courses += what, add_number(courses, h);
    courses += "\r\n";
    for (int i = 0; i < kCsvBookCourses; ++i) {
        // Slots count from 1 and records from 0, so the first row starts 1,COURSE 1,0.
        courses += std::to_string(i + 1) + ",COURSE " + std::to_string(i + 1) + "," +
                   std::to_string(i) + ",72,73.5,71.2,74";
        for (int h = 1; h <= 18; ++h) field(courses, kPar[h] * 90 + h);
        for (int h = 1; h <= 18; ++h) field(courses, kPar[h]);
        // 7 and 18 share no factor, so each rank from 1 to 18 comes up once: hole 1 gets 8, hole 2
        // gets 15 and hole 18 gets 1.
        for (int h = 1; h <= 18; ++h) field(courses, (h * 7) % 18 + 1);
        courses += "\r\n";
    }
    write(dir / "courses.csv", courses);
    files.push_back((dir / "courses.csv").string());
    for (int p = 0; p < kCsvBookPlayers; ++p) {
        std::string text = "Date,Weather,Course";
        for (int h = 1; h <= 18; ++h) text += ",Hole ", add_number(text, h);
        text += "\r\n";
        for (int g = 0; g < kCsvBookGames; ++g) {
            // Twelve games a year, one a month, keep the dates rising from 1/1/2000 to 12/8/2009.
            // Days stop at 28, so each date exists in its month.
            text += std::to_string(g % 12 + 1) + "/" + std::to_string(g % 28 + 1) + "/" +
                    std::to_string(2000 + g / 12) + ",SUNNY,COURSE " +
                    std::to_string((p + g) % kCsvBookCourses + 1);
            // Adds 0, 1 or 2 to par, each on six holes, so a round always comes to 90 strokes.
            for (int h = 1; h <= 18; ++h) field(text, kPar[h] + (h + g + p) % 3);
            text += "\r\n";
        }
        std::string name = std::to_string(p);
        name.insert(0, 1, 'P').append("-games.csv");
        write(dir / name, text);
        files.push_back((dir / name).string());
    }
    return files;
}

double timed_run(const std::vector<std::string>& args) {
    // Taken before the start, so the time includes creating the process. The steady clock is
    // unaffected by changes to the system time.
    auto start = std::chrono::steady_clock::now();
    pid_t pid = start_program(args, false);
    int status = -1;
    // A failed start skips the wait, and a program ended by a signal counts as failed too.
    bool ok = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
              WEXITSTATUS(status) == 0;
    auto end = std::chrono::steady_clock::now();
    return ok ? std::chrono::duration<double, std::milli>(end - start).count() : -1;
}
