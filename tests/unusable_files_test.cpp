// Data files that are there but cannot be used: unreadable, read-only, a FIFO, a directory,
// a link to /dev/null, a dangling link, a link to a file outside the folder. Each is
// reported by name when it is read, a save never replaces it or writes through it, and the
// program never hangs on it. Run as an ordinary user (file modes do not stop root).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "conio/conio.h"
#include "courses/card.h"
#include "courses/picker.h"
#include "menu/menu.h"
#include "records/book_state.h"
#include "records/course.h"
#include "records/game.h"
#include "records/players.h"
#include "scoresheet/sheet.h"
#include "tests/support/data_files.h"
#include "tests/support/fields.h"
#include "tests/support/program_state.h"
#include "tests/support/scripted_terminal.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace fs = std::filesystem;

namespace {

const std::string kOutside = "outside file, never to be touched";

// What stands under a data file's name instead of the file, and what the user is told.
struct Kind {
    const char* what;
    bool readable;     // the program can read the books in it
    const char* read;  // the reason given when it is read ("" when it reads)
    const char* save;  // the row-25 report of a save over it
    std::function<void(const std::string& name, const std::string& bytes)> make;
};

const Kind kKinds[] = {
    {"unreadable", false, "permission denied", "%s not saved over: it could not be read",
     [](const std::string& name, const std::string& bytes) {
         write_whole(name, bytes);
         chmod(name.c_str(), 0200);
     }},
    {"read-only", true, "", "Can't save %s: permission denied",
     [](const std::string& name, const std::string& bytes) {
         write_whole(name, bytes);
         chmod(name.c_str(), 0444);
     }},
    {"FIFO", false, "it is no regular file", "Can't save %s: it is no regular file",
     [](const std::string& name, const std::string&) { mkfifo(name.c_str(), 0666); }},
    {"directory", false, "it is a directory", "Can't save %s: it is a directory",
     [](const std::string& name, const std::string&) { mkdir(name.c_str(), 0755); }},
    {"link to /dev/null", false, "it is a link", "Can't save %s: it is a link",
     [](const std::string& name, const std::string&) {
         EXPECT_EQ(symlink("/dev/null", name.c_str()), 0);
     }},
    {"dangling link", false, "it is a link", "Can't save %s: it is a link",
     [](const std::string& name, const std::string&) {
         EXPECT_EQ(symlink("../gone", name.c_str()), 0);
     }},
    {"link outside", false, "it is a link", "Can't save %s: it is a link",
     [](const std::string& name, const std::string&) {
         EXPECT_EQ(symlink("../outside", name.c_str()), 0);
     }},
};

std::string names_file() {
    std::string names = padded("JOHN", 8) + '\0';
    for (int i = 1; i < kPlayers; ++i) names += padded("", 8) + '\0';
    return names;
}

std::string directory_file() {
    std::string directory = padded("Oak", 14) + '\0';
    for (int i = 1; i < kCourses; ++i) directory += padded("", 14) + '\0';
    return directory + std::string(4 * kCourses, '\0');
}

// Oak, record 0: par 72 over 18 holes of par 4.
std::string places_file() {
    CourseRecord oak;
    blank_course(oak);
    set_text(oak.name, "Oak");
    oak.total_par = 72;
    for (int h = 1; h <= 18; ++h) oak.par[h] = 4;
    std::string record(reinterpret_cast<const char*>(&oak), sizeof oak);
    CourseRecord blank;
    blank_course(blank);
    std::string rest(reinterpret_cast<const char*>(&blank), sizeof blank);
    std::string all = record;
    for (int i = 1; i < kCourses; ++i) all += rest;
    return all;
}

std::string book_file() {
    std::string line = blank_game_line_bytes();
    line.replace(0, 8, "12/05/92");
    line.replace(76, 4, "\x00\x00\x58\x41", 4);  // handicap 13.5: in use
    std::string all = line;
    for (int i = 1; i < kGameLines; ++i) all += blank_game_line_bytes();
    return all;
}

// A data file, and the keys that read it and then try to save over it from the screens.
// readable tells whether the read went well (no report to close with a key).
struct DataFile {
    const char* name;
    std::function<void(ScriptedTerminal&, bool readable)> keys;
};

const DataFile kFiles[] = {
    {"pl_names.seq",
     [](ScriptedTerminal& t, bool readable) {
         if (!readable) t.key('x');  // the report at start
         // A name typed and saved with Alt-A: refused, then Alt-X asks again; N leaves.
         t.key(kAltE).type("ZED").keys({kEnter, kAltA, 'x', kAltX, 'N'});
     }},
    {"JOHN.seq",
     [](ScriptedTerminal& t, bool readable) {
         if (!readable) return void(t.keys({kEnter, 'x', kAltX}));  // the sheet stays shut
         // A date on the first free line, Esc, Y: refused; Esc and N leave the sheet.
         t.key(kEnter).type("01/01/93").keys({kEnter, kEsc, 'Y', 'x', kEsc, 'N', kAltX});
     }},
    {"co_names.seq",
     [](ScriptedTerminal& t, bool readable) {
         if (!readable) t.key('x');
         // The picker from the skins sheet, its Alt-A save, Esc, Auto, Esc.
         t.keys({kAltK, kEnter, kAltA, 'x', kEsc, 'A', kEsc, kAltX});
     }},
};

class UnusableFilesTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // The folder is one level down, so that "outside" is a file the test can see.
        fs::create_directories("book");
        fs::current_path("book");
        write_whole("../outside", kOutside);
    }

    void seed_except(const std::string& taken) {
        const std::map<std::string, std::string> seeds = {{"pl_names.seq", names_file()},
                                                          {"co_names.seq", directory_file()},
                                                          {"places.rnd", places_file()},
                                                          {"JOHN.seq", book_file()}};
        for (const auto& [name, bytes] : seeds)
            if (name != taken) write_whole(name, bytes);
    }

    // A new empty folder "book" beside "outside", as the current directory.
    void fresh_book() {
        fs::current_path(dir);
        fs::remove_all("book");
        fs::create_directories("book");
        fs::current_path("book");
    }

    void start_over() {
        reset_program_state();
        term.tones.clear();
        term.snapshots.clear();
    }

    // Every row 25 shown while the program waited for a key.
    std::vector<std::string> bottom_rows() const {
        std::vector<std::string> rows;
        for (const Screen& s : term.snapshots) rows.push_back(snapshot_row(s, 25));
        return rows;
    }

    // The entry under name: its type and, for a regular file, its bytes and mode.
    static std::string entry(const std::string& name) {
        struct stat st;
        if (lstat(name.c_str(), &st) != 0) return "missing";
        if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(name).string();
        if (S_ISFIFO(st.st_mode)) return "fifo";
        if (S_ISDIR(st.st_mode)) return "directory";
        chmod(name.c_str(), 0600);
        std::string bytes = read_whole(name);
        chmod(name.c_str(), st.st_mode & 0777);
        return "file " + std::to_string(st.st_mode & 0777) + " " + bytes;
    }
};

bool shows(const std::vector<std::string>& rows, const std::string& text) {
    for (const std::string& row : rows)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

std::string with_name(const char* format, const char* name) {
    char text[120];
    snprintf(text, sizeof text, format, name);
    return text;
}

}  // namespace

TEST_F(UnusableFilesTest, EachIsReportedByNameAndNeverSavedOver) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads and writes whatever the modes say";
    for (const DataFile& file : kFiles) {
        for (const Kind& kind : kKinds) {
            SCOPED_TRACE(std::string(file.name) + " as " + kind.what);
            fresh_book();
            seed_except(file.name);
            std::string bytes = file.name == std::string("JOHN.seq")       ? book_file()
                                : file.name == std::string("pl_names.seq") ? names_file()
                                                                           : directory_file();
            kind.make(file.name, bytes);
            const std::string before = entry(file.name);

            start_over();
            FileResult names_read = load_player_names();
            file.keys(term, kind.readable);
            EXPECT_TRUE(run_script([&] { player_menu(names_read); })) << "did not reach Alt-X";

            auto rows = bottom_rows();
            std::string read_report =
                std::string(" Can't read ") + file.name + ": " + kind.read + " - press a key ";
            EXPECT_EQ(shows(rows, read_report), !kind.readable) << read_report;
            // A book that could not be read is not opened, so it is never offered for saving.
            if (kind.readable || file.name != std::string("JOHN.seq")) {
                std::string save_report = " " + with_name(kind.save, file.name);
                EXPECT_TRUE(shows(rows, save_report)) << save_report;
            }
            EXPECT_EQ(entry(file.name), before);
            EXPECT_EQ(read_whole("../outside"), kOutside);
            EXPECT_FALSE(fs::exists("../gone"));
        }
    }
}

// The course file is read for the course picked, and written in place by the card's save.
TEST_F(UnusableFilesTest, CourseFileIsReportedAndNeverWrittenThrough) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads and writes whatever the modes say";
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.what);
        fresh_book();
        seed_except("places.rnd");
        kind.make("places.rnd", places_file());
        const std::string before = entry("places.rnd");

        start_over();
        load_player_names();
        open_course.number = 0;
        FileResult loaded = load_course_record();
        EXPECT_EQ(loaded.ok(), kind.readable);
        // A read-only course file still gives its courses: Oak's par, not 0.
        int par =
            open_course.record.total_par;  // a packed field: copied out before the check binds it
        EXPECT_EQ(par, kind.readable ? 72 : 0);
        if (!kind.readable) {
            EXPECT_EQ(std::string(file_problem(loaded.error)), kind.read);
        }

        open_course.record.total_par = 99;
        term.keys({'x', 'x'});
        EXPECT_TRUE(run_script([] { EXPECT_FALSE(save_course()); }));
        auto rows = bottom_rows();
        EXPECT_TRUE(shows(rows, "places.rnd")) << kind.what;
        EXPECT_EQ(entry("places.rnd"), before);
        EXPECT_EQ(read_whole("../outside"), kOutside);
        EXPECT_FALSE(fs::exists("../gone"));
    }
}

// The printer file is appended to in place by every print job.
TEST_F(UnusableFilesTest, PrinterFileIsNeverWrittenThrough) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads and writes whatever the modes say";
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.what);
        fresh_book();
        kind.make("printer.prn", "printed before");
        const std::string before = entry("printer.prn");
        FileResult printed = file_append("printer.prn", "job", 3);
        EXPECT_STREQ(printed.file, "printer.prn");
        // The printer file is only written, so one that may not be read still takes jobs.
        if (std::string(kind.what) == "unreadable") {
            EXPECT_TRUE(printed.ok());
            EXPECT_EQ(entry("printer.prn"), "file 128 printed beforejob");
        } else {
            EXPECT_FALSE(printed.ok());
            EXPECT_EQ(entry("printer.prn"), before);
        }
        EXPECT_EQ(read_whole("../outside"), kOutside);
        EXPECT_FALSE(fs::exists("../gone"));
    }
    // A missing one is made, and a plain one grows.
    fs::remove_all("printer.prn");
    EXPECT_TRUE(file_append("printer.prn", "one ", 4).ok());
    EXPECT_TRUE(file_append("printer.prn", "two", 3).ok());
    EXPECT_EQ(read_whole("printer.prn"), "one two");
}
