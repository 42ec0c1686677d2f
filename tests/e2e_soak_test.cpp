// The real program in tmux (80 x 25) over a seeded book, fed tens of thousands of random keys
// in batches: afterwards it still answers, Alt-X still leaves, and every data file has its
// exact size with no temporary file left behind. The keys are shared among parts that ctest
// runs side by side, each a test of its own with its own programs and seeds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "records/course.h"
#include "records/game.h"
#include "tests/support/data_files.h"
#include "tests/support/fields.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/shell.h"
#include "tests/support/tmux_server.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kParts = 4;
constexpr int kKeys = 30000 / kParts;               // for one part's programs together
constexpr auto kBudget = std::chrono::seconds(45);  // for sending one part's keys

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void write_file(const fs::path& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Three players, two courses, and a book of 40 games for JOHN.
void seed_files(const fs::path& dir) {
    char names[40][9];
    for (auto& n : names) set_text(n, "");
    set_text(names[0], "JOHN");
    set_text(names[1], "ann");
    set_text(names[20], "Ken");
    write_file(dir / "pl_names.seq", names, sizeof names);

    struct {
        char name[kCourses][15];
        int32_t numb[kCourses];
    } directory;
    static CourseRecord places[kCourses];
    for (int i = 0; i < kCourses; ++i) {
        set_text(directory.name[i], "");
        directory.numb[i] = 0;
        blank_course(places[i]);
    }
    const char* courses[] = {"Oak", "Pine Hills"};
    for (int i = 0; i < 2; ++i) {
        set_text(directory.name[i], courses[i]);
        directory.numb[i] = i;
        CourseRecord& c = places[i];
        set_text(c.name, courses[i]);
        c.total_par = 72;
        c.ratings[1] = 70.5f;
        for (int h = 1; h <= kHoles; ++h) {
            c.yards[h] = static_cast<int16_t>(150 + 20 * h);
            c.par[h] = 4;
            c.handicap_rank[h] = static_cast<int16_t>(h);
        }
    }
    static_assert(sizeof directory == 2280);
    write_file(dir / "co_names.seq", &directory, sizeof directory);
    write_file(dir / "places.rnd", places, sizeof places);

    static GameLine book[kGameLines];
    for (int i = 0; i < kGameLines; ++i) {
        GameLine& g = book[i];
        blank_game_line(g);
        if (i >= 40) continue;
        set_text(g.date, "12/05/92");
        set_text(g.weather, "Sunny");
        set_text(g.place, courses[i % 2]);
        g.par = 72;
        g.rating = 70.5f;
        g.holes_played = 18;
        g.strokes = static_cast<float>(80 + i % 9);
        g.running_handicap = static_cast<float>(10 + i % 4);
        for (int h = 1; h <= kHoles; ++h) g.hole[h] = static_cast<int16_t>(3 + (h + i) % 3);
    }
    write_file(dir / "JOHN.seq", book, sizeof book);
}

// Random keys as tmux names them, weighted toward what the screens read most: moves and
// typing, then answers, commands and editing keys. An Esc ends a batch, so that no key
// sent after it can join it into an Alt key or a sequence.
class KeyStream {
  public:
    explicit KeyStream(unsigned seed) : rng_(seed) {}
    std::string next() {
        static const std::vector<const char*> moves = {"Up",   "Down", "Left",  "Right",
                                                       "Home", "End",  "PPage", "NPage",
                                                       "Tab",  "BTab", "Enter", "BSpace"};
        static const std::vector<const char*> answers = {"y", "n", "Y", "N"};
        static const std::vector<const char*> commands = {"M-e", "M-r", "M-y", "M-p", "M-a",
                                                          "M-s", "M-d", "M-h", "M-k", "M-l",
                                                          "M-c", "M-1", "M-2"};
        static const std::vector<const char*> others = {"IC", "DC", "Space", "F1", "M-b"};
        static const char typed[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789./-_,";
        int roll = pick(100);
        if (roll < 35) return moves[pick(moves.size())];
        if (roll < 70) return std::string(1, typed[pick(sizeof typed - 1)]);
        if (roll < 80) return answers[pick(answers.size())];
        if (roll < 88) return commands[pick(commands.size())];
        if (roll < 95) return others[pick(others.size())];
        return "Escape";
    }

  private:
    int pick(size_t n) { return static_cast<int>(rng_() % n); }
    std::mt19937 rng_;
};

// One program in a tmux session of its own, over its own seeded directory.
struct Session {
    std::string name;
    fs::path dir;
    std::string tty;
    KeyStream stream;
    pid_t program = -1;
    int sent = 0;
    Clock::time_point last_batch{};
};

// Several programs side by side share the keys: each spends most of its time in the tones
// and wipes the screens ask for, so together they take many more keys in the same time.
// The part is the test's parameter: part p runs the seeds seed + 4p to seed + 4p + 3.
class SoakE2E : public ::testing::TestWithParam<int> {
  protected:
    static constexpr int kSessions = 4;
    TmuxServer server;
    fs::path root;
    std::vector<Session> sessions;
    unsigned seed = 20251222u;

    void SetUp() override {
        if (std::string why = end_to_end_missing(); !why.empty()) GTEST_SKIP() << why;
        const std::string bin = program_under_test();
        if (const char* text = getenv("VARLO_SOAK_SEED")) seed = strtoul(text, nullptr, 10);
        seed += static_cast<unsigned>(GetParam() * kSessions);
        ASSERT_TRUE(server.open("varlo-soak"));
        root = server.dir();
        for (int i = 0; i < kSessions; ++i) {
            Session s{"soak" + std::to_string(i), root / ("book" + std::to_string(i)), "",
                      KeyStream(seed + i)};
            fs::create_directories(s.dir);
            seed_files(s.dir);
            // The pane's shell notes the program's pid, and its exit status once it has ended.
            ASSERT_TRUE(server.new_session(s.name, s.dir.string(),
                                           "sh -c 'echo $$ > ../" + s.name +
                                               ".pid; exec env LANG=C.UTF-8 \"$0\"' " + quote(bin) +
                                               "; echo $? > ../" + s.name + ".status; sleep 600"));
            s.program = static_cast<pid_t>(atol(noted(s, ".pid").c_str()));
            ASSERT_GT(s.program, 0) << s.name << " did not start";
            s.tty = server.pane(s.name, "#{pane_tty}");
            sessions.push_back(std::move(s));
        }
    }

    void TearDown() override { server.close(); }

    std::string screen(const Session& s) { return server.screen(s.name); }
    void send(const Session& s, const std::string& keys) { server.send_keys(s.name, keys); }
    bool ended(const Session& s, int limit_ms = 0) { return process_ended(s.program, limit_ms); }

    // What the pane's shell noted in ../<session><suffix>, waiting for it within the bound;
    // "" when nothing was noted.
    std::string noted(const Session& s, const char* suffix) {
        const std::string file = (root / (s.name + suffix)).string();
        std::string text = read_whole(file);
        for (int waited = 0; text.empty() && waited < kProgramEndMs; waited += 25) {
            sleep_ms(25);
            text = read_whole(file);
        }
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

    // Bytes typed into the pane that the program has not read yet.
    int unread(const Session& s) {
        int fd = open(s.tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return 0;
        int n = 0;
        if (ioctl(fd, TIOCINQ, &n) != 0) n = 0;
        close(fd);
        return n;
    }

    // Back to the player menu from wherever the keys left it: Esc leaves screens and fields,
    // N answers the save questions and A the printer's; at the menu Alt-X.
    bool leave(const Session& s) {
        for (int tries = 0; tries < 200 && !ended(s, 200); ++tries) {
            std::string text = screen(s);
            if (text.find("A/M") != std::string::npos) {
                send(s, "a");
            } else if (text.find("Y/N") != std::string::npos) {
                send(s, "n");
            } else if (text.find("Player names:") != std::string::npos) {
                // The menu looks the same while a name is being edited, where Alt-X means
                // nothing: an Esc first leaves the editor (and does nothing at the menu).
                send(s, "Escape");
                sleep_ms(100);
                send(s, "M-x");
            } else {
                send(s, "Escape");
            }
        }
        return ended(s, kProgramEndMs);
    }
};

}  // namespace

TEST_P(SoakE2E, RandomKeysLeaveAWorkingProgramAndWholeFiles) {
    for (Session& s : sessions) {
        ASSERT_TRUE(server.shows(s.name, "Press any key")) << screen(s);
        send(s, "Space");
        ASSERT_TRUE(server.shows(s.name, "Player names:")) << screen(s);
    }

    // A batch goes to each program as soon as it has read the one before.
    int sent = 0;
    auto start = Clock::now();
    while (sent < kKeys && Clock::now() - start < kBudget) {
        for (Session& s : sessions) {
            if (unread(s) > 0) {
                ASSERT_LT(Clock::now() - s.last_batch, std::chrono::seconds(20))
                    << s.name << " stopped reading keys after " << s.sent << " (seed " << seed
                    << ")\n"
                    << screen(s);
                continue;
            }
            if (Clock::now() - s.last_batch < std::chrono::milliseconds(30)) continue;
            ASSERT_FALSE(ended(s)) << s.name << " ended during the random keys";
            std::string batch;
            for (int i = 0; i < 40; ++i) {
                std::string k = s.stream.next();
                batch += " '" + k + "'";
                ++s.sent;
                ++sent;
                if (k == "Escape") break;  // then a pause longer than the Esc timeout
            }
            send(s, batch);
            s.last_batch = Clock::now();
        }
        sleep_ms(2);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    printf("%d random keys to %d programs in %.1f s (seed %u)\n", sent, kSessions, seconds, seed);
    EXPECT_GE(sent, kKeys / 3) << "the keys took longer than the time allowed for them";

    for (Session& s : sessions) {
        ASSERT_TRUE(leave(s)) << s.name << ": Alt-X did not end the program\n" << screen(s);
        EXPECT_EQ(noted(s, ".status"), "0") << s.name;
        for (const auto& [name, bytes] : directory_files(s.dir.string())) {
            EXPECT_FALSE(is_save_temporary(name)) << s.name << ": " << name;
            // The printer's output: the printer stream and a PDF of each job.
            if (name == "printer.prn") continue;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0) continue;
            EXPECT_EQ(bytes.size(), exact_size(name)) << s.name << ": " << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, SoakE2E, ::testing::Range(0, kParts));
