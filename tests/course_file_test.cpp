// Course records in "places.rnd" and the directory in "co_names.seq", checked byte for byte
// against files built here; the sort of the directory.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "conio/conio.h"
#include "courses/card.h"
#include "records/book_state.h"
#include "records/course.h"
#include "tests/support/data_files.h"
#include "tests/support/fields.h"
#include "tests/support/scripted_terminal.h"

namespace {

// Size of one course record in the file and of the part of CourseRecord compared with it. The
// offsets used below add up to it: the last table starts at 147 and holds 9 rows of 19 two-byte
// values, 147 + 342 = 489.
constexpr size_t kRecord = 489;

// Stores the low byte first, whatever the byte order of the machine running the test, so 0x1234
// becomes 34 12. The caller must have sized the string to reach offset + 1.
void put16(std::string& bytes, size_t offset, int value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// The record a new "places.rnd" holds in every slot: 14 blanks, NUL, low 250, all else 0.
std::string blank_record() {
    std::string rec(kRecord, '\0');
    // This overload overwrites 14 bytes with 14 blanks and leaves the length alone; byte 14 stays
    // the zero that ends the name.
    rec.replace(0, 14, 14, ' ');
    put16(rec, 17, 250);
    return rec;
}

// A record whose every part holds something of its own.
std::string oak_ridge() {
    std::string rec(kRecord, '\0');
    // The literal is exactly 14 characters, so with the added zero it fills bytes 0 to 14 and the
    // total par starts at the odd offset 15.
    rec.replace(0, 15, std::string("Oak Ridge     ") + '\0');
    put16(rec, 15, 72);                           // total_par
    put16(rec, 17, 0x1234);                       // low
    put16(rec, 19, 0x00FF);                       // high
    // The length has to be given: the literal begins with zero bytes, and without a count nothing
    // would be copied. The four bytes are the float 0x428D0000, low byte first.
    rec.replace(25, 4, "\x00\x00\x8D\x42", 4);    // ratings[1] = 70.5
    put16(rec, 33 + 2 * 1, 410);                  // yards[1]
    put16(rec, 71 + 2 * 1, 4);                    // par[1]
    put16(rec, 109 + 2 * 1, 7);                   // handicap_rank[1]
    put16(rec, 147, 1);                           // score_types[0][0]
    // The last element of the last row, at 147 + 170 * 2 = 487, fills the record's final two
    // bytes. A load or save that stops short of the end shows up here.
    put16(rec, 147 + (8 * 19 + 18) * 2, 0x7777);  // score_types[8][18]
    return rec;
}

// "places.rnd" of blank records with Oak Ridge as record 4.
std::string places_fixture() {
    std::string places;
    // Record 4 has blank neighbours on both sides, so an access at a wrong offset gives bytes that
    // differ from Oak Ridge.
    for (int k = 0; k < kCourses; ++k) places += k == 4 ? oak_ridge() : blank_record();
    return places;
}

// Compares the structure as raw memory, which works only while CourseRecord has the file's layout
// with no padding between its fields.
std::string bytes_of(const CourseRecord& c) {
    return std::string(reinterpret_cast<const char*>(&c), kRecord);
}

std::string name_of(int slot) {
    return std::string(course_directory.names[slot], 14);
}

}  // namespace

class CourseFileTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        memset(&open_course.record, 0, sizeof open_course.record);
        open_course.number = kCourses;
        for (int i = 0; i < kCourses; ++i) {
            set_text(course_directory.names[i], "");
            course_directory.numbers[i] = 0;
        }
    }
};

TEST_F(CourseFileTest, FirstLoadCreatesACourseFileOfBlankRecords) {
    open_course.number = 3;
    memset(&open_course.record, 0xAB, sizeof open_course.record);
    load_course_record();
    std::string expected;
    for (int k = 0; k < kCourses; ++k) expected += blank_record();
    EXPECT_EQ(read_whole("places.rnd").size(), 58680u);
    EXPECT_EQ(read_whole("places.rnd"), expected);
    EXPECT_EQ(bytes_of(open_course.record), blank_record());
}

TEST_F(CourseFileTest, CourseFileThatExistsButDoesNotOpenIsNotReplaced) {
    mkdir("places.rnd", 0755);
    write_whole("places.rnd/inside", "kept");
    open_course.number = 3;
    memset(&open_course.record, 0xAB, sizeof open_course.record);
    load_course_record();
    EXPECT_EQ(bytes_of(open_course.record), blank_record());
    EXPECT_EQ(read_whole("places.rnd/inside"), "kept");
    EXPECT_EQ(directory_names("."), std::set<std::string>{"places.rnd"});
}

TEST_F(CourseFileTest, LoadReadsOneRecordAndNothingOutOfRange) {
    const std::string places = places_fixture();
    write_whole("places.rnd", places);
    open_course.number = 4;
    load_course_record();
    EXPECT_EQ(bytes_of(open_course.record), oak_ridge());
    EXPECT_EQ(std::string(open_course.record.name), "Oak Ridge     ");
    EXPECT_EQ(int{open_course.record.total_par}, 72);
    EXPECT_EQ(float{open_course.record.ratings[1]}, 70.5f);
    EXPECT_EQ(int{open_course.record.yards[1]}, 410);
    EXPECT_EQ(int{open_course.record.score_types[8][18]}, 0x7777);

    for (int32_t out_of_range : {120, 500, -1}) {
        open_course.number = out_of_range;
        load_course_record();
        EXPECT_EQ(bytes_of(open_course.record), oak_ridge()) << out_of_range;
    }
    EXPECT_EQ(read_whole("places.rnd"), places);
}

// A record read without loading it: the loaded course stays as it is, no file is made, and
// what the file does not hold (no file, a number out of range, the end of a short file) reads
// as the blank record; a file that is there but cannot be read says so.
TEST_F(CourseFileTest, ReadingARecordLeavesTheLoadedCourseAlone) {
    open_course.number = 7;
    memset(&open_course.record, 0xAB, sizeof open_course.record);
    const std::string held = bytes_of(open_course.record);
    CourseRecord c;
    EXPECT_TRUE(read_course_record(4, c).ok());
    EXPECT_EQ(bytes_of(c), blank_record());
    EXPECT_FALSE(std::filesystem::exists("places.rnd"));

    std::string places = places_fixture();
    write_whole("places.rnd", places);
    EXPECT_TRUE(read_course_record(4, c).ok());
    EXPECT_EQ(bytes_of(c), oak_ridge());
    for (int32_t out_of_range : {120, -1}) {
        EXPECT_TRUE(read_course_record(out_of_range, c).ok());
        EXPECT_EQ(bytes_of(c), blank_record()) << out_of_range;
    }
    places.resize(4 * kRecord + 100);
    write_whole("places.rnd", places);
    EXPECT_TRUE(read_course_record(4, c).ok());
    EXPECT_EQ(bytes_of(c), oak_ridge().substr(0, 100) + blank_record().substr(100));

    std::filesystem::remove("places.rnd");
    mkdir("places.rnd", 0755);
    FileResult read = read_course_record(4, c);
    EXPECT_FALSE(read.ok());
    EXPECT_STREQ(read.file, "places.rnd");
    EXPECT_EQ(bytes_of(c), blank_record());

    EXPECT_EQ(open_course.number, 7);
    EXPECT_EQ(bytes_of(open_course.record), held);
}

TEST_F(CourseFileTest, ShortReadKeepsTheBytesThatWereNotRead) {
    std::string places = places_fixture();
    places.resize(119 * kRecord + 100);
    write_whole("places.rnd", places);
    open_course.number = 4;
    load_course_record();
    open_course.number = 119;
    load_course_record();
    EXPECT_EQ(bytes_of(open_course.record),
              blank_record().substr(0, 100) + oak_ridge().substr(100));
}

TEST_F(CourseFileTest, SaveWritesTheRecordBackWithItsOtherBytesUnchanged) {
    write_whole("places.rnd", places_fixture());
    open_course.number = 4;
    load_course_record();
    open_course.record.yards[1] = 420;
    save_course_record();
    std::string expected = places_fixture();
    put16(expected, 4 * kRecord + 35, 420);
    EXPECT_EQ(read_whole("places.rnd"), expected);
}

TEST_F(CourseFileTest, SaveOutOfRangeWritesNothing) {
    write_whole("places.rnd", places_fixture());
    memset(&open_course.record, 0x55, sizeof open_course.record);
    open_course.number = 120;
    save_course_record();
    open_course.number = -1;
    save_course_record();
    EXPECT_EQ(read_whole("places.rnd"), places_fixture());
    EXPECT_EQ(screen_row(1), std::string(80, ' '));
}

TEST_F(CourseFileTest, SaveWithoutACourseFileSaysCantPrintAtTheCursor) {
    open_course.number = 2;
    gotoxy(10, 5);
    textattr(0x1E);
    FileResult saved = save_course_record();
    EXPECT_FALSE(saved.ok());
    EXPECT_FALSE(saved.opened);
    EXPECT_STREQ(saved.file, "places.rnd");
    EXPECT_EQ(term.error_tones(), 0);  // the records report nothing themselves
    // The course card's save says so at the cursor and on row 25.
    term.key('x');  // closes the report of the failed save
    EXPECT_FALSE(save_course());
    EXPECT_EQ(term.error_tones(), 1);
    EXPECT_NE(snapshot_row(term.snapshots.at(0), 25).find("places.rnd"), std::string::npos);
    EXPECT_EQ(screen_text(10, 5, 11), "Can't print");
    EXPECT_EQ(screen_attr(10, 5), 0x1E);
    EXPECT_EQ(screen_attr(20, 5), 0x1E);
    EXPECT_EQ(wherex(), 21);
    // The record and the directory are one change: without the record nothing was saved.
    EXPECT_EQ(directory_names("."), std::set<std::string>{});
}

TEST_F(CourseFileTest, DirectorySavesAsNamesThenLittleEndianNumbers) {
    set_text(course_directory.names[0], "Oak");
    set_text(course_directory.names[1], "Pine Hills");
    course_directory.numbers[0] = 1;
    course_directory.numbers[1] = 0x01020304;
    course_directory.numbers[119] = 119;
    ASSERT_TRUE(save_course_names().ok());

    std::string expected;
    for (int i = 0; i < kCourses; ++i) {
        std::string slot = i == 0 ? "Oak" : i == 1 ? "Pine Hills" : "";
        expected += padded(slot, 14) + '\0';
    }
    std::string numbers(480, '\0');
    numbers[0] = 1;
    numbers.replace(4, 4, "\x04\x03\x02\x01");
    numbers[119 * 4] = 119;
    expected += numbers;
    EXPECT_EQ(read_whole("co_names.seq"), expected);
    EXPECT_EQ(expected.size(), 2280u);
}

TEST_F(CourseFileTest, FilesWithUpperCaseNamesAreUsedUnderTheirOwnNames) {
    write_whole("PLACES.RND", places_fixture());
    write_whole("CO_NAMES.SEQ", "old");
    ASSERT_TRUE(reload_course_names().ok());
    open_course.number = 4;
    load_course_record();
    EXPECT_EQ(bytes_of(open_course.record), oak_ridge());
    open_course.record.total_par = 71;
    save_course_record();
    ASSERT_TRUE(save_course_names().ok());
    EXPECT_EQ(directory_names("."), (std::set<std::string>{"CO_NAMES.SEQ", "PLACES.RND"}));
    EXPECT_EQ(read_whole("PLACES.RND")[4 * kRecord + 15], 71);
    EXPECT_EQ(read_whole("CO_NAMES.SEQ").size(), 2280u);
}

TEST_F(CourseFileTest, DirectoryThatCannotBeSavedIsReturnedAndKept) {
    mkdir("co_names.seq", 0755);
    FileResult saved = save_course_names();
    EXPECT_FALSE(saved.ok());
    // The reason is the system's own error code, and the file name in the result says which file
    // it concerns.
    EXPECT_EQ(saved.error, EISDIR);
    EXPECT_STREQ(saved.file, "co_names.seq");
    struct stat st;
    ASSERT_EQ(stat("co_names.seq", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(directory_names("."), std::set<std::string>{"co_names.seq"});
}

// The card's save is one change: a directory that cannot be saved leaves the record as it
// was, whatever stops it (here a directory under its name, or a short course file).
TEST_F(CourseFileTest, CardSaveWritesTheRecordAndTheDirectoryBothOrNeither) {
    for (size_t size : {places_fixture().size(), 4 * kRecord + 100}) {
        SCOPED_TRACE(size);
        std::filesystem::remove_all("co_names.seq");
        const std::string places = places_fixture().substr(0, size);
        write_whole("places.rnd", places);
        mkdir("co_names.seq", 0755);
        open_course.number = 4;
        load_course_record();
        open_course.record.total_par = 99;
        FileResult saved = save_course_and_names();
        EXPECT_EQ(saved.error, EISDIR);
        EXPECT_STREQ(saved.file, "co_names.seq");
        EXPECT_EQ(read_whole("places.rnd"), places);

        // Both when both can be saved.
        rmdir("co_names.seq");
        ASSERT_TRUE(save_course_and_names().ok());
        EXPECT_EQ(read_whole("places.rnd")[4 * kRecord + 15], 99);
        EXPECT_EQ(read_whole("co_names.seq").size(), 2280u);
    }
}

// A course file of another user that this one may not write (made under umask 022 in a
// shared folder) is named with its reason, and the directory is not saved either.
TEST_F(CourseFileTest, CourseFileOfAnotherUserSaysPermissionDenied) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the save as another user";
    ASSERT_EQ(chmod(".", 0777), 0);
    write_whole("places.rnd", places_fixture());
    ASSERT_EQ(chmod("places.rnd", 0644), 0);
    write_whole("co_names.seq", "old");
    ASSERT_EQ(chmod("co_names.seq", 0666), 0);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(2);
        open_course.number = 4;
        open_course.record.total_par = 99;
        term.key('x');
        bool saved = save_course();
        std::string row = term.snapshots.empty() ? "" : snapshot_row(term.snapshots[0], 25);
        if (write(report[1], row.data(), row.size()) < 0) _exit(3);
        _exit(saved ? 1 : 0);
    }
    close(report[1]);
    char row[128] = "";
    ssize_t n = read(report[0], row, sizeof row - 1);
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(std::string(row, n > 0 ? size_t(n) : 0)
                  .find(" Can't save places.rnd: permission denied - press a key "),
              std::string::npos)
        << row;
    EXPECT_EQ(read_whole("places.rnd"), places_fixture());
    EXPECT_EQ(read_whole("co_names.seq"), "old");
}

TEST_F(CourseFileTest, SortOrdersTheNamesInUseAndCarriesTheirNumbers) {
    struct Case {
        std::vector<std::string> names;  // slots from 0; "" is a blank slot
        std::vector<std::string> sorted;
        std::vector<int>
            numbers;  // course_directory.numbers after the sort; before it, slot i holds 10 + i
    } cases[] = {
        {{}, {}, {}},
        {{"Pine"}, {"Pine"}, {10}},
        {{"Pine Hills", "Oak", "Pine"}, {"Oak", "Pine", "Pine Hills"}, {11, 12, 10}},
        {{"oak", "Zebra", "Alder"}, {"Alder", "Zebra", "oak"}, {12, 11, 10}},
        // Three names in use, counted over all slots: slots 0..2 are sorted, slot 3 stays.
        {{"Pine", "Oak", "", "Birch"}, {"", "Oak", "Pine", "Birch"}, {12, 11, 10, 13}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < kCourses; ++i) {
            set_text(course_directory.names[i], "");
            course_directory.numbers[i] = 10 + i;
        }
        for (size_t i = 0; i < c.names.size(); ++i)
            set_text(course_directory.names[static_cast<int>(i)], c.names[i].c_str());
        sort_course_names();
        for (size_t i = 0; i < c.sorted.size(); ++i) {
            std::string want = padded(c.sorted[i], 14);
            EXPECT_EQ(name_of(static_cast<int>(i)), want) << i;
            EXPECT_EQ(course_directory.numbers[i], c.numbers[i]) << i;
        }
        for (size_t i = c.sorted.size(); i < kCourses; ++i)
            EXPECT_EQ(course_directory.numbers[i], 10 + static_cast<int>(i));
    }
}

TEST_F(CourseFileTest, SortStaysWithinNamesThatLackTheirZero) {
    // A damaged directory: fifteen letters and no terminating zero.
    memset(course_directory.names[0], 'b', 15);
    memset(course_directory.names[1], 'a', 15);
    course_directory.numbers[0] = 5;
    course_directory.numbers[1] = 6;
    sort_course_names();
    EXPECT_EQ(std::string(course_directory.names[0], 15), std::string(15, 'a'));
    EXPECT_EQ(std::string(course_directory.names[1], 15), std::string(15, 'b'));
    EXPECT_EQ(course_directory.numbers[0], 6);
}

// A record is written in place only over what this copy read or last wrote there: another
// record changed meanwhile is kept, the same record changed meanwhile is not replaced, and a
// record never read is not written.
TEST_F(CourseFileTest, ARecordChangedSinceItWasReadIsNotReplaced) {
    struct Case {
        const char* what;
        bool read_first;
        int changed_record;  // the record someone else changed after the read, or -1
        bool written;
    } cases[] = {
        {"nothing changed", true, -1, true},
        {"another record changed", true, 7, true},
        {"the same record changed", true, 4, false},
        {"never read", false, -1, false},
    };
    for (bool with_names : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (with_names ? ", with the directory" : ""));
            forget_course_stamps();
            forget_read_files();
            write_whole("places.rnd", places_fixture());
            write_whole("co_names.seq", std::string(2280, ' '));
            ASSERT_TRUE(reload_course_names().ok());
            open_course.number = 4;
            if (c.read_first) {
                ASSERT_TRUE(load_course_record().ok());
            }
            if (c.changed_record >= 0) {
                std::string other = read_whole("places.rnd");
                other[c.changed_record * kRecord + 15] = 99;  // its total par
                write_whole("places.rnd", other);
            }
            const std::string before = read_whole("places.rnd");
            EXPECT_EQ(course_record_unchanged(), c.written);
            open_course.record.total_par = 71;
            FileResult saved = with_names ? save_course_and_names() : save_course_record();
            if (c.written) {
                EXPECT_TRUE(saved.ok()) << saved.error;
                std::string after = read_whole("places.rnd");
                EXPECT_EQ(after[4 * kRecord + 15], 71);
                if (c.changed_record >= 0) {
                    EXPECT_EQ(after[c.changed_record * kRecord + 15], 99);
                }
                // Written by this copy, the record is its own to write again.
                EXPECT_TRUE(save_course_record().ok());
            } else {
                EXPECT_EQ(saved.error, kChangedSinceRead);
                EXPECT_EQ(std::string(saved.file), "places.rnd");
                EXPECT_EQ(read_whole("places.rnd"), before);
            }
        }
}

// A card saved with nothing changed writes neither file: their times stay, so a second
// copy's save of another course is not refused for a change that was none.
TEST_F(CourseFileTest, ACardSavedUnchangedWritesNeitherFile) {
    auto state = [](const char* name) {
        struct stat st = {};
        stat(name, &st);
        return std::to_string(st.st_ino) + "@" + std::to_string(st.st_mtim.tv_nsec);
    };
    write_whole("places.rnd", places_fixture());
    set_text(course_directory.names[4], "Oak Hills");
    course_directory.numbers[4] = 4;
    ASSERT_TRUE(save_course_names().ok());
    ASSERT_TRUE(reload_course_names().ok());
    open_course.number = 4;
    ASSERT_TRUE(load_course_record().ok());
    const std::string places = state("places.rnd"), names = state("co_names.seq");
    timespec pause = {0, 20'000'000};
    nanosleep(&pause, nullptr);
    ASSERT_TRUE(save_course_and_names().ok());
    ASSERT_TRUE(save_course_record().ok());
    EXPECT_EQ(state("places.rnd"), places);
    EXPECT_EQ(state("co_names.seq"), names);
    // A changed record is written, and only the directory's unchanged bytes stay unwritten.
    open_course.record.total_par = 71;
    ASSERT_TRUE(save_course_and_names().ok());
    EXPECT_NE(state("places.rnd"), places);
    EXPECT_EQ(state("co_names.seq"), names);
    EXPECT_EQ(read_whole("places.rnd")[4 * kRecord + 15], 71);
}
