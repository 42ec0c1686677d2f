// The course directory picker: its screen, paging and its refusals, naming a new course or
// renaming one (with its record number, also after a sort), Enter on a blank slot, Esc, the
// save question, and the page and mark kept from one call to the next.
#include "courses/picker.h"

#include <cstring>
#include <string>

#include "conio/conio.h"
#include "records/book_state.h"
#include "records/course.h"
#include "records/game.h"
#include "tests/support/fields.h"
#include "tests/support/scripted_terminal.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

namespace {

const char kBar[] = " Arrows to select  Edit  Sort  sAve  Esc-Exit  Enter-Use Course";

// A course name made from its number, "Course 007".
std::string numbered(int i) {
    char text[16];
    snprintf(text, sizeof text, "Course %03d", i);
    return text;
}

class PickerTest : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        for (int i = 0; i < kCourses; ++i) {
            name(i, "");
            course_directory.numbers[i] = 0;
        }
        for (GameLine& g : open_book.lines) blank_game_line(g);
        open_book.current_line = open_book.insert_line = 0;
        blank_course(open_course.record);
        open_course.number = kCourses;
        picker = PickerState{};
    }

    static void name(int i, const std::string& text) {
        set_text(course_directory.names[i], text.c_str());
    }
    // n courses named in order, each with its slot's record number.
    static void fill(int n) {
        for (int i = 0; i < n; ++i) {
            name(i, numbered(i));
            course_directory.numbers[i] = i;
        }
    }
    // "places.rnd" of blank records told apart by their par: record k has par 60 + k.
    static void write_numbered_places() {
        CourseRecord rec;
        blank_course(rec);
        std::string places;
        for (int k = 0; k < kCourses; ++k) {
            rec.total_par = static_cast<int16_t>(60 + k);
            places.append(reinterpret_cast<const char*>(&rec), sizeof rec);
        }
        write_whole("places.rnd", places);
    }
    int run(int* result = nullptr) {
        int r = -1;
        EXPECT_TRUE(run_script([&] { r = pick_course(); }));
        if (result) *result = r;
        return r;
    }
    // The 14 characters of a list row, and the row's colour code.
    static std::string list_row(const Screen& s, int y) {
        return snapshot_row(s, y).substr(32, 14);
    }
    static int list_attr(const Screen& s, int y) { return s.cells[y - 1][32].attr; }
    void expect_page(const Screen& s, int start, int mark) {
        for (int i = start; i < start + 20; ++i) {
            int y = i - start + 3;
            EXPECT_EQ(list_row(s, y), std::string(course_directory.names[i], 14)) << "row " << y;
            EXPECT_EQ(list_attr(s, y), i == mark ? 113 : 14) << "row " << y;
        }
    }
    void expect_state(int start, int end, int mark) {
        EXPECT_EQ(picker.start, start);
        EXPECT_EQ(picker.end(), end);
        EXPECT_EQ(picker.slot, mark);
    }
};

// An empty directory: the bar, the heading, 20 blank rows with row 3 marked; Down is refused
// at once, and Esc returns kNoCourse without a save question.
TEST_F(PickerTest, EmptyDirectoryShowsBlankRowsAndRefusesDown) {
    term.keys({kDown, kEsc});
    EXPECT_EQ(run(), kNoCourse);
    EXPECT_EQ(term.error_tones(), 1);
    EXPECT_EQ(last_key(), kEnter);
    EXPECT_EQ(read_whole("co_names.seq"), "");

    const Screen& s = term.snapshots[0];
    EXPECT_EQ(snapshot_row(s, 1), kBar + std::string(80 - strlen(kBar), ' '));
    for (int x : {1, 19, 21, 64, 80}) EXPECT_EQ(s.cells[0][x - 1].attr, 113) << x;
    for (int x : {20, 26, 33, 38, 39, 40, 48, 52}) EXPECT_EQ(s.cells[0][x - 1].attr, 116) << x;
    EXPECT_EQ(s.cells[0][52].attr, 113);  // "-Use" after "Enter"
    EXPECT_EQ(snapshot_row(s, 2), "Course Names:" + std::string(67, ' '));
    EXPECT_EQ(s.cells[1][0].attr, 8);
    expect_page(s, 0, 0);
    EXPECT_EQ(snapshot_row(s, 23), std::string(80, ' '));
    EXPECT_EQ(s.cursor, kCursorHidden);
    // The picker is wiped on leaving.
    EXPECT_EQ(screen_row(3), std::string(80, ' '));
}

// 25 courses: PgDn is refused (the next page is not full), Down scrolls one row past slot 19,
// End goes to the first blank slot; the next call opens on that page and mark.
TEST_F(PickerTest, TwentyFiveCoursesScrollWithDownAndEndReachesTheFirstBlankSlot) {
    fill(25);
    term.key(kPgDn);
    for (int i = 0; i < 20; ++i) term.key(kDown);
    term.keys({kEnd, kEsc});
    EXPECT_EQ(run(), kNoCourse);
    EXPECT_EQ(term.error_tones(), 1);
    expect_page(term.snapshots[21], 1, 20);  // after the 20th Down
    expect_page(term.snapshots[22], 6, 25);  // after End
    expect_state(6, 26, 25);

    term.snapshots.clear();
    term.keys({kDown, kEnter});
    EXPECT_EQ(run(), 25);
    expect_page(term.snapshots[0], 6, 25);
    EXPECT_EQ(term.error_tones(), 2);         // Down from the first blank slot
    EXPECT_EQ(open_course.number, kCourses);  // a blank slot loads nothing
}

// 45 courses: PgDn shows slots 20-39 with 20 marked, a second PgDn is refused; PgUp and Up
// stop at the top; End and then Down stop at the first blank slot; Home goes back to slot 0.
TEST_F(PickerTest, FortyFiveCoursesPageByTwentyWithTheRefusalsAtEachEnd) {
    fill(45);
    struct Step {
        int key;
        int start, end, mark;
        bool refused;
    };
    const Step steps[] = {
        {kUp, 0, 20, 0, true},     {kPgUp, 0, 20, 0, true},    {kPgDn, 20, 40, 20, false},
        {kPgDn, 20, 40, 20, true}, {kDown, 20, 40, 21, false}, {kPgUp, 0, 20, 1, false},
        {kEnd, 26, 46, 45, false}, {kDown, 26, 46, 45, true},  {kUp, 26, 46, 44, false},
        {kHome, 0, 20, 0, false},  {kDown, 0, 20, 1, false},
    };
    for (const Step& st : steps) {
        term.snapshots.clear();
        term.tones.clear();
        SCOPED_TRACE(st.key);
        term.keys({st.key, kEsc});
        run();
        expect_state(st.start, st.end, st.mark);
        EXPECT_EQ(term.error_tones(), st.refused ? 1 : 0);
        expect_page(term.snapshots[1], st.start, st.mark);
    }
}

// Up above the first row of a page scrolls the list down by one.
TEST_F(PickerTest, UpAboveThePageScrollsOneRow) {
    fill(45);
    picker = PickerState{20, 20};
    term.keys({kUp, kEsc});
    run();
    expect_state(19, 39, 19);
    expect_page(term.snapshots[1], 19, 19);
}

// The last page of a full directory is slots 100-119; PgDn stops there and Down at slot 119.
TEST_F(PickerTest, FullDirectoryEndsAtSlot119) {
    fill(kCourses);
    picker = PickerState{80, 85};
    term.keys({kPgDn, kPgDn, kEnd});
    for (int i = 0; i < 19; ++i) term.key(kDown);
    term.keys({kDown, kEsc});
    run();
    expect_state(100, 120, 119);
    EXPECT_EQ(term.error_tones(), 2);  // the second PgDn and the Down at slot 119
    expect_page(term.snapshots.back(), 100, 119);
}

// Enter on a named slot loads the record its directory entry names.
TEST_F(PickerTest, EnterLoadsTheRecordOfTheMarkedCourse) {
    fill(3);
    course_directory.numbers[1] = 2;
    write_numbered_places();
    term.keys({kDown, kEnter});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(open_course.number, 2);
    EXPECT_EQ(int{open_course.record.total_par}, 62);
    EXPECT_EQ(last_key(), kEnter);
}

// Enter on a blank slot, and Alt-E on one left at once with Enter (the name still begins with
// a blank), end the picker with the slot's index and load nothing; Alt-E left with Esc goes
// back to the list.
TEST_F(PickerTest, BlankSlotEndsThePickerWithoutLoading) {
    fill(2);
    open_course.record.total_par = 99;
    open_course.number = 7;
    struct Case {
        std::initializer_list<int> keys;
        int result;
    };
    const Case cases[] = {
        {{kEnd, kEnter}, 2},
        {{kEnd, kAltE, kEnter}, 2},
        {{kEnd, kAltE, kEsc, kUp, kEsc}, kNoCourse},
    };
    for (const Case& c : cases) {
        picker = PickerState{};
        term.tones.clear();
        term.keys(c.keys);
        EXPECT_EQ(run(), c.result);
        EXPECT_EQ(open_course.number, 7);
        EXPECT_EQ(int{open_course.record.total_par}, 99);
        EXPECT_EQ(course_directory.names[2][0], ' ');
        EXPECT_EQ(term.tones.size(), 0u);  // no save question
        EXPECT_EQ(last_key(), kEnter);
    }
    EXPECT_EQ(read_whole("places.rnd"), "");
}

// A new course in an empty directory gets record 0, a fresh course file and the card at once;
// the card's save writes the record under the new name, and Enter then loads it. The save
// question answered with a capital Y saves the directory.
TEST_F(PickerTest, NamingTheFirstCourseOpensItsCardAndTheCapitalYSaves) {
    term.key(kAltE).type("Oak").keys({kEnter, kAltY, kEsc, kEsc, 'Y', kEnter, 'Y'});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(std::string(course_directory.names[0], 15), padded("Oak", 14) + '\0');
    EXPECT_EQ(course_directory.numbers[0], 0);
    EXPECT_EQ(open_course.number, 0);
    EXPECT_EQ(std::string(open_course.record.name), padded("Oak", 14));
    EXPECT_EQ(read_whole("places.rnd").size(), 120u * 489u);
    EXPECT_EQ(last_key(), 'Y');

    // The card came up on the new course (the snapshot at its Esc).
    const Screen& card = term.snapshots[5];
    EXPECT_EQ(snapshot_row(card, 2).substr(0, 19), "  " + padded("Oak", 14) + " 0 ");
    // The save question was on the screen when the answer was read.
    EXPECT_EQ(snapshot_row(term.snapshots.back(), 12).substr(26, 25), "   Save this File  Y/N   ");

    const std::string names = read_whole("co_names.seq");
    ASSERT_EQ(names.size(), 2280u);
    EXPECT_EQ(names.substr(0, 15), padded("Oak", 14) + '\0');
    EXPECT_EQ(names.substr(15, 15), padded("", 14) + '\0');
}

// Any answer but a capital Y, a small y included, leaves the directory file unwritten.
TEST_F(PickerTest, SaveQuestionIgnoresASmallY) {
    for (int answer : {int{'y'}, int{'N'}, int{kEsc}}) {
        picker = PickerState{};
        term.key(kAltE).type("Oak").keys({kEnter, kEsc, kEsc, answer});
        EXPECT_EQ(run(), kNoCourse);
        EXPECT_EQ(last_key(), answer);
        EXPECT_EQ(read_whole("co_names.seq"), "") << answer;
        EXPECT_EQ(std::string(course_directory.names[0], 14), padded("Oak", 14));
    }
}

// After a sort has moved the record numbers, a new course still gets its slot's number; Esc
// then leaves the new course loaded. Renaming keeps a course's record and loads it.
TEST_F(PickerTest, NewCourseAfterASortGetsItsSlotNumberAndRenameKeepsTheRecord) {
    name(0, "Pine Hills"), course_directory.numbers[0] = 0;
    name(1, "Oak"), course_directory.numbers[1] = 1;
    name(2, "Pine"), course_directory.numbers[2] = 2;
    write_numbered_places();

    term.keys({kAltS, kEnd, kAltE}).type("Elm").keys({kEnter, kEsc, kEsc, 'N'});
    EXPECT_EQ(run(), kNoCourse);
    EXPECT_EQ(std::string(course_directory.names[0], 14), padded("Oak", 14));
    EXPECT_EQ(std::string(course_directory.names[1], 14), padded("Pine", 14));
    EXPECT_EQ(std::string(course_directory.names[2], 14), padded("Pine Hills", 14));
    EXPECT_EQ(std::string(course_directory.names[3], 14), padded("Elm", 14));
    EXPECT_EQ(course_directory.numbers[0], 1);
    EXPECT_EQ(course_directory.numbers[1], 2);
    EXPECT_EQ(course_directory.numbers[2], 0);
    EXPECT_EQ(course_directory.numbers[3], 3);
    EXPECT_EQ(open_course.number, 3);
    EXPECT_EQ(std::string(open_course.record.name), padded("Elm", 14));
    // The sorted list was shown at once.
    EXPECT_EQ(list_row(term.snapshots[1], 3), padded("Oak", 14));
    EXPECT_EQ(list_row(term.snapshots[1], 5), padded("Pine Hills", 14));

    // Oak, now in slot 0 with record 1, becomes Ash: same record, loaded, with the new name.
    term.keys({kHome, kAltE}).type("Ash").keys({kEnter, kEsc, kEsc, 'N'});
    EXPECT_EQ(run(), kNoCourse);
    EXPECT_EQ(std::string(course_directory.names[0], 14), padded("Ash", 14));
    EXPECT_EQ(course_directory.numbers[0], 1);
    EXPECT_EQ(open_course.number, 1);
    EXPECT_EQ(int{open_course.record.total_par}, 61);
    EXPECT_EQ(std::string(open_course.record.name), padded("Ash", 14));
    EXPECT_EQ(read_whole("co_names.seq"), "");
}

// A name that would begin with a blank is refused: the slot keeps its text and, as the edit
// ended with Enter, the picker ends on it.
TEST_F(PickerTest, NameBeginningWithABlankIsRefused) {
    fill(1);
    term.keys({kAltE, kHome}).type(" X").key(kEnter);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(std::string(course_directory.names[0], 14), padded(numbered(0), 14));
    EXPECT_EQ(open_course.number, kCourses);
    EXPECT_EQ(term.tones.size(), 0u);
}

// Sorting alone asks nothing on leaving; Alt-A writes the sorted directory at once.
TEST_F(PickerTest, SortAndSaveWriteTheDirectoryOnlyOnAltA) {
    name(0, "b"), course_directory.numbers[0] = 0;
    name(1, "Z"), course_directory.numbers[1] = 1;
    term.keys({kAltS, kEsc});
    run();
    EXPECT_EQ(read_whole("co_names.seq"), "");
    EXPECT_EQ(std::string(course_directory.names[0], 14), padded("Z", 14));
    EXPECT_EQ(term.tones.size(), 0u);

    term.keys({kAltA, kEsc});
    run();
    const std::string names = read_whole("co_names.seq");
    ASSERT_EQ(names.size(), 2280u);
    EXPECT_EQ(names.substr(0, 30), padded("Z", 14) + '\0' + padded("b", 14) + '\0');
    int32_t numbers[2];
    memcpy(numbers, names.data() + 1800, sizeof numbers);
    EXPECT_EQ(numbers[0], 1);
    EXPECT_EQ(numbers[1], 0);
}

}  // namespace
