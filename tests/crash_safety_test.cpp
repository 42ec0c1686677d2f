// Saves killed midway: a child process saves the score file, the two directory files and a
// raw whole-file save over and over, alternating two known versions, and is killed with
// SIGKILL at random moments. Every file must then be one version or the other, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "records/book_state.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "storage/files.h"
#include "tests/support/data_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int kKills = 150;

// Fills the tables with version v (0 or 1) of everything: the player JOHN keeps slot 0 so
// his score file keeps its name.
void set_tables(int v) {
    for (int i = 0; i < kPlayers; ++i) {
        snprintf(player_directory.names[i], sizeof player_directory.names[i], "%c-%-6d",
                 v ? 'B' : 'A', i);
    }
    memcpy(player_directory.names[0], "JOHN    ", 9);
    for (int i = 0; i < kGameLines; ++i)
        memset(&open_book.lines[i], v ? 0x5B : 0x3A, sizeof open_book.lines[i]);
    for (int i = 0; i < kCourses; ++i) {
        snprintf(course_directory.names[i], sizeof course_directory.names[i], "%c Course %-5d",
                 v ? 'b' : 'a', i);
        course_directory.numbers[i] = v ? kCourses - 1 - i : i;
    }
}

std::string raw_version(int v) {
    return std::string(20000, v ? 'y' : 'x');
}

// The two images of each file, built from the tables of each version.
std::map<std::string, std::string> versions[2];

void build_versions() {
    for (int v = 0; v < 2; ++v) {
        set_tables(v);
        versions[v]["pl_names.seq"] =
            std::string(&player_directory.names[0][0], sizeof player_directory.names);
        versions[v]["co_names.seq"] =
            std::string(&course_directory.names[0][0], sizeof course_directory.names) +
            std::string(reinterpret_cast<char*>(course_directory.numbers),
                        sizeof course_directory.numbers);
        versions[v]["JOHN.seq"] =
            std::string(reinterpret_cast<char*>(open_book.lines), sizeof open_book.lines);
        versions[v]["raw.dat"] = raw_version(v);
    }
}

// The child: saves forever, one version after the other, until it is killed.
[[noreturn]] void save_forever() {
    // A save replaces only what this copy read: each file is read once first.
    static char scratch[sizeof open_book.lines];
    for (const char* name : {"raw.dat", "JOHN.seq", "co_names.seq", "pl_names.seq"})
        file_read(name, scratch, sizeof scratch);
    for (int i = 0;; ++i) {
        int v = i % 2;
        set_tables(v);
        std::string raw = raw_version(v);
        file_save("raw.dat", raw.data(), raw.size());
        save_file(0);
        save_course_names();
        save_player_names();
    }
}

class CrashSafety : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = make_scratch_dir(false);  // a disk: its syncs make the saves take a while
        fs::current_path(dir_);
        build_versions();
        for (const auto& [name, bytes] : versions[0]) {
            FILE* f = fopen(name.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    fs::path old_;
    std::string dir_;
};

}  // namespace

TEST_F(CrashSafety, EveryFileIsTheOldOrTheNewVersionAfterAKill) {
    std::mt19937 rng(4242);
    std::set<pid_t> children;
    int changes = 0;
    std::map<std::string, std::string> before = directory_files(".");
    for (int kill_no = 0; kill_no < kKills; ++kill_no) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) save_forever();
        children.insert(pid);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 40000));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        std::map<std::string, std::string> now = directory_files(".");
        for (const auto& [name, old_bytes] : versions[0]) {
            ASSERT_TRUE(now.count(name)) << name << " is gone after kill " << kill_no;
            const std::string& bytes = now[name];
            EXPECT_TRUE(bytes == versions[0].at(name) || bytes == versions[1].at(name))
                << name << " is neither version after kill " << kill_no << " (" << bytes.size()
                << " bytes)";
            changes += bytes != before[name];
        }
        before = now;
    }
    // The kills must have landed while files were being replaced, or nothing was tested.
    EXPECT_GT(changes, kKills / 4);

    // What a kill can leave behind: at most the one temporary file of the save it cut short,
    // named after the file, this machine and the process that was killed.
    char own[kMaxTempName];
    ASSERT_TRUE(temp_file_name("x", 0, own, sizeof own));
    const std::string host = std::string(own).substr(3, 8);
    int temporaries = 0;
    for (const auto& [name, bytes] : directory_files(".")) {
        if (versions[0].count(name)) continue;
        ASSERT_TRUE(is_save_temporary(name)) << "unexpected file " << name;
        ++temporaries;
        bool explained = false;
        for (const auto& [file, unused] : versions[0]) {
            for (pid_t pid : children) {
                std::string prefix = "." + file + "." + host + "." + std::to_string(pid) + ".";
                explained = explained || name.compare(0, prefix.size(), prefix) == 0;
            }
        }
        EXPECT_TRUE(explained) << name;
    }
    EXPECT_LE(temporaries, kKills);
    printf("%d kills: %d files replaced, %d temporary files left behind\n", kKills, changes,
           temporaries);

    // The saves still work beside what was left, over the file as read now.
    set_tables(1);
    ASSERT_TRUE(reload_player_names().ok());
    set_tables(1);
    EXPECT_TRUE(save_player_names().ok());
    EXPECT_EQ(directory_files(".")["pl_names.seq"], versions[1]["pl_names.seq"]);

    // The next start removes every temporary the killed saves left, and nothing else.
    remove_stale_temporaries();
    std::set<std::string> files;
    for (const auto& [name, unused] : versions[0]) files.insert(name);
    EXPECT_EQ(directory_names("."), files);
}
