// The whole program in a real terminal (tmux, 80 x 25): a player named and
// opened, a course made in the picker from the score sheet, a game entered on
// it, the book and the course saved, and the three files checked byte by byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/scripted_terminal.h"
#include "tests/support/shell.h"
#include "tests/support/tmux_server.h"

namespace {

template <typename T>
T at(const std::string &bytes, size_t offset) {
    T v;
    memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

class SheetEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string why = end_to_end_missing(); !why.empty()) GTEST_SKIP() << why;
        bin_ = program_under_test();
        ASSERT_TRUE(server_.open("varlo-sheet"));
        dir_ = server_.dir();
        ASSERT_TRUE(
            server_.new_session("main", dir_, "LANG=C.UTF-8 LC_ALL=C.UTF-8 exec " + quote(bin_)));
        program_ = server_.program("main");
    }
    void TearDown() override { server_.close(); }

    std::string screen() const { return server_.screen("main"); }

    // Waits until the screen shows text; false after a few seconds.
    bool wait_for(const std::string &text) { return server_.shows("main", text, 5000); }
    // One key as tmux names it, then a pause longer than the Esc timeout of the
    // key parser.
    void key(const std::string &name) {
        server_.send_keys("main", name);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    void type(const std::string &text) {
        server_.send_keys("main", "-l " + quote(text));
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    // Keys typed one by one, for screens that take one key per step.
    void each(const std::string &text) {
        for (char c : text) type(std::string(1, c));
    }
    bool ended() const { return process_ended(program_); }

    TmuxServer server_;
    std::string bin_, dir_;
    pid_t program_ = -1;  // the pane's process, the program itself
};

TEST_F(SheetEndToEnd, GameOnANewCourseReachesTheThreeFiles) {
    ASSERT_TRUE(wait_for("Press any key")) << screen();
    key("Space");
    ASSERT_TRUE(wait_for("Player names:")) << screen();
    key("M-e");
    type("JOHN");
    key("Enter");
    key("Enter");  // open the player: the changed names are saved first
    ASSERT_TRUE(wait_for("Save Names File")) << screen();
    key("y");
    ASSERT_TRUE(wait_for("Selection")) << screen();

    type("12/05/1993");
    key("Enter");
    type("Sunny");
    key("Enter");
    key("M-s");  // Place: the course picker
    ASSERT_TRUE(wait_for("Course Names:")) << screen();
    key("M-e");
    type("Oak Hills");
    key("Enter");  // named: its card opens
    ASSERT_TRUE(wait_for("Handi Cap")) << screen();
    key("M-p");
    ASSERT_TRUE(wait_for("changes for PAR")) << screen();
    for (char par : std::string("443544354443544354")) {
        type(std::string(1, par));
        key("Enter");
    }
    key("M-r");
    ASSERT_TRUE(wait_for("Pro HC :")) << screen();
    type("71.2");
    key("Enter");
    type("70.5");
    key("Enter");
    type("68.0");
    key("Enter");
    ASSERT_TRUE(wait_for("Esc to exit")) << screen();
    key("Escape");
    ASSERT_TRUE(wait_for("Save this File")) << screen();
    key("y");  // the card: record and directory
    ASSERT_TRUE(wait_for("Course Names:")) << screen();
    key("Enter");  // use the course
    ASSERT_TRUE(wait_for("Save this File")) << screen();
    key("Y");  // the picker's question takes a capital Y
    ASSERT_TRUE(wait_for("Selection")) << screen();
    ASSERT_TRUE(wait_for("Oak Hills      72 ")) << screen();

    key("Enter");  // Place to Par
    key("Enter");  // Par to Rate
    key("Enter");  // Rate to Play, which becomes 18
    key("Enter");  // Play to Shot
    key("M-s");    // Shot: hole by hole
    ASSERT_TRUE(wait_for("Shots on Hole")) << screen();
    each("343544354");
    each("554655578");
    ASSERT_TRUE(wait_for("Total 85")) << screen();
    key("y");
    ASSERT_TRUE(wait_for("Selection")) << screen();
    key("Escape");
    ASSERT_TRUE(wait_for("Save this File")) << screen();
    key("y");
    ASSERT_TRUE(wait_for("Player names:")) << screen();
    key("M-x");
    ASSERT_TRUE(ended()) << screen();

    // The score file: line 0 as entered and scored, the rest blank.
    std::string book = read_whole(dir_ + "/JOHN.seq");
    ASSERT_EQ(book.size(), 14880u);
    EXPECT_EQ(book.substr(0, 13), std::string("12/05/1993  \0", 13));
    EXPECT_EQ(book.substr(13, 16), std::string("Sunny          \0", 16));
    EXPECT_EQ(book.substr(29, 15), std::string("Oak Hills     \0", 15));
    EXPECT_FLOAT_EQ(at<float>(book, 44), 72);    // par
    EXPECT_FLOAT_EQ(at<float>(book, 48), 70.5);  // the men's rating
    EXPECT_FLOAT_EQ(at<float>(book, 52), 18);    // holes played
    EXPECT_FLOAT_EQ(at<float>(book, 56), 85);    // strokes, the sum of the holes
    EXPECT_NEAR(at<float>(book, 60), 13, 1e-5);
    EXPECT_NEAR(at<float>(book, 64), 0.7222222, 1e-6);
    EXPECT_NEAR(at<float>(book, 68), 19.333332, 1e-5);
    EXPECT_NEAR(at<float>(book, 72), -0.726666, 1e-5);
    EXPECT_NEAR(at<float>(book, 76), 13.726665, 1e-5);
    EXPECT_NEAR(at<float>(book, 80), 18.6201, 1e-4);
    const int16_t holes[19] = {0, 3, 4, 3, 5, 4, 4, 3, 5, 4, 5, 5, 4, 6, 5, 5, 5, 7, 8};
    for (int h = 0; h < 19; ++h) EXPECT_EQ(at<int16_t>(book, 84 + 2 * h), holes[h]) << h;
    EXPECT_EQ(at<float>(book, 124 + 76), 0);  // line 1 is free
    EXPECT_EQ(book.substr(124, 12), std::string(12, ' '));

    // The directory: the course in slot 0 with record number 0, the other slots
    // blank.
    std::string names = read_whole(dir_ + "/co_names.seq");
    ASSERT_EQ(names.size(), 2280u);
    EXPECT_EQ(names.substr(0, 15), std::string("Oak Hills     \0", 15));
    EXPECT_EQ(names.substr(15, 15), std::string("              \0", 15));
    EXPECT_EQ(at<int32_t>(names, 1800), 0);

    // The course file: record 0 holds the card, the others are blank records.
    std::string courses = read_whole(dir_ + "/places.rnd");
    ASSERT_EQ(courses.size(), 58680u);
    EXPECT_EQ(courses.substr(0, 15), std::string("Oak Hills     \0", 15));
    EXPECT_EQ(at<int16_t>(courses, 15), 72);   // total_par
    EXPECT_EQ(at<int16_t>(courses, 17), 250);  // low
    EXPECT_FLOAT_EQ(at<float>(courses, 21), 71.2f);
    EXPECT_FLOAT_EQ(at<float>(courses, 25), 70.5f);
    EXPECT_FLOAT_EQ(at<float>(courses, 29), 68.0f);
    const int16_t pars[19] = {0, 4, 4, 3, 5, 4, 4, 3, 5, 4, 4, 4, 3, 5, 4, 4, 3, 5, 4};
    for (int h = 0; h < 19; ++h) EXPECT_EQ(at<int16_t>(courses, 71 + 2 * h), pars[h]) << h;
    EXPECT_EQ(courses.substr(489, 15), std::string("              \0", 15));
    EXPECT_EQ(at<int16_t>(courses, 489 + 17), 250);
}

}  // namespace
