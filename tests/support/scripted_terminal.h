// The scripted terminal of the headless tests: a queue of keys and idle periods, a virtual
// clock that waits and delays move, a record of every tone, the printer bytes, and a snapshot
// of the screen at each key read. When the script runs out, the routine under test is ended
// by the exception ScriptEnded.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "terminal/device.h"
#include "terminal/screen.h"

struct ScriptEnded {};

struct Tone {
    int hz;
    int ms;         // how long it sounded on the virtual clock
    int64_t at_ms;  // virtual time it started
};

class ScriptedTerminal : public Device {
  public:
    // Script. Key codes are those of terminal/key_codes.h: characters, or 255 + scan code.
    ScriptedTerminal& key(int code);
    ScriptedTerminal& keys(std::initializer_list<int> codes);
    ScriptedTerminal& type(const std::string& text);  // one key per character
    ScriptedTerminal& idle(int ms);                   // no key for ms milliseconds
    // The terminal goes away here: at the wait that reaches this step the registered rescue
    // runs and the program ends, as the real terminal's way out on SIGHUP does.
    ScriptedTerminal& hang_up();
    bool script_empty() const { return script_.empty(); }

    // The virtual clock: local time of day in milliseconds since the epoch.
    int64_t clock_ms = 0;
    void set_time(int hour, int minute, int second = 0);

    // What the program did.
    std::vector<Tone> tones;
    std::string printer;
    std::vector<Screen> snapshots;  // the screen as presented at each key read
    Screen shown;                   // the screen last presented
    int presents = 0;
    bool record_frames = false;  // keep every presented screen in frames
    std::vector<Screen> frames;
    bool mono = false;        // report a monochrome display
    int error_tones() const;  // tones of 1200 Hz (the error tone)

    // Device.
    void present(const Screen& screen) override;
    bool wait_key(int ms) override;
    int read_key() override;
    void tone(int hz) override;
    void sleep_ms(int ms) override;
    int64_t now_ms() override { return clock_ms; }
    void print(const char* bytes, size_t n) override { printer.append(bytes, n); }
    // Print jobs are recorded; with make_pdfs they also become PDF files as in the program.
    bool finish_job(const char* job, const char* bytes, size_t n, bool condensed, char* written,
                    size_t size) override;
    struct Job {
        std::string name, bytes;
    };
    std::vector<Job> jobs;
    bool make_pdfs = false;
    // The script's next keys reach the wait for the PDF's helper (Esc gives up); otherwise
    // the script stands still while a PDF is drawn.
    bool keys_while_drawing = false;
    bool monochrome() override { return mono; }

  private:
    struct Step {
        int code;  // key code, -1 for an idle period, kHangUp for a hang-up
        int ms;
    };
    static constexpr int kHangUp = -2;
    std::deque<Step> script_;
    int tone_hz_ = 0;
    int64_t tone_start_ = 0;
};

// The console's screen as it stands now (not only as last presented).
std::string screen_row(int y);                   // the 80 characters of row y (1-based)
std::string screen_text(int x, int y, int len);  // len characters from column x of row y
int screen_attr(int x, int y);                   // attribute of the cell
uint8_t screen_char(int x, int y);
// Rows of a snapshot, for checking what was shown while the program waited.
std::string snapshot_row(const Screen& s, int y);

// Runs fn until it returns or the script runs out. True when it returned by itself.
template <typename Fn>
bool run_script(Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const ScriptEnded&) {
        return false;
    }
}

// Base fixture of screen tests: a fresh empty current directory, the scripted terminal
// installed, the console and the key reader at their start state and the colour table built
// (colour mode unless term.mono is set before calling build_colour_map again).
class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    ScriptedTerminal term;
    std::string dir;  // the temporary current directory
  private:
    std::string old_dir_;
};

// Test helpers for data files in the current directory.
std::string read_whole(const std::string& name);  // empty when missing; up to a read error
void write_whole(const std::string& name, const std::string& bytes);
