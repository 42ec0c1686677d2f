// The import's figure: a full folder, 40 players of 120 games each and a course directory of
// 120 courses, brought from their CSV files into an empty data folder by the real
// varlo-import, timed from its start to its end (median of kRuns).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/data_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 7;
constexpr int kPar[19] = {0, 4, 4, 3, 5, 4, 4, 3, 4, 5, 4, 4, 3, 5, 4, 4, 3, 4, 5};

void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The CSV files: courses.csv with 120 courses, and PLAYERnn-games.csv of 120 games each.
std::vector<std::string> make_csv(const fs::path& dir) {
    std::vector<std::string> files;
    std::string courses = "Slot,Course,Record,Par,Pro rating,Men's rating,Women's rating";
    for (const char* what : {",Yards ", ",Par ", ",HC "})
        for (int h = 1; h <= 18; ++h) courses += what + std::to_string(h);
    courses += "\r\n";
    for (int i = 0; i < 120; ++i) {
        courses += std::to_string(i + 1) + ",COURSE " + std::to_string(i + 1) + "," +
                   std::to_string(i) + ",72,73.5,71.2,74";
        for (int h = 1; h <= 18; ++h) courses += "," + std::to_string(kPar[h] * 90 + h);
        for (int h = 1; h <= 18; ++h) courses += "," + std::to_string(kPar[h]);
        for (int h = 1; h <= 18; ++h) courses += "," + std::to_string((h * 7) % 18 + 1);
        courses += "\r\n";
    }
    write(dir / "courses.csv", courses);
    files.push_back((dir / "courses.csv").string());
    for (int p = 0; p < 40; ++p) {
        std::string text = "Date,Weather,Course";
        for (int h = 1; h <= 18; ++h) text += ",Hole " + std::to_string(h);
        text += "\r\n";
        for (int g = 0; g < 120; ++g) {
            text += std::to_string(g % 12 + 1) + "/" + std::to_string(g % 28 + 1) + "/" +
                    std::to_string(2000 + g / 12) + ",SUNNY,COURSE " +
                    std::to_string((p + g) % 120 + 1);
            for (int h = 1; h <= 18; ++h) text += "," + std::to_string(kPar[h] + (h + g + p) % 3);
            text += "\r\n";
        }
        std::string name = "P" + std::to_string(p) + "-games.csv";
        write(dir / name, text);
        files.push_back((dir / name).string());
    }
    return files;
}

// One run of varlo-import into an empty folder; its time in ms, or -1 when it failed.
double run(const std::string& program, const fs::path& data, const std::vector<std::string>& csv) {
    fs::remove_all(data);
    fs::create_directory(data);
    std::vector<std::string> args{program, "--data", data.string()};
    args.insert(args.end(), csv.begin(), csv.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int status = -1;
    bool ok = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0 &&
              waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    return ok ? std::chrono::duration<double, std::milli>(end - start).count() : -1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string program = argc > 1 ? argv[1] : VARLO_IMPORT_DEFAULT;
    fs::path scratch = make_scratch_dir(false);
    std::vector<std::string> csv = make_csv(scratch);
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        double ms = run(program, scratch / "data", csv);
        if (ms < 0) {
            fprintf(stderr, "varlo-import failed on the benchmark's files\n");
            return 1;
        }
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    printf("%-58s %9.2f ms (fastest %.2f, slowest %.2f)\n",
           "import 40 players x 120 games and 120 courses, median", times[kRuns / 2], times[0],
           times[kRuns - 1]);
    fs::remove_all(scratch);
    return 0;
}
