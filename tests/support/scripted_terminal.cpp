// The scripted terminal and the base fixture of the headless screen tests.
#include "tests/support/scripted_terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "conio/conio.h"
#include "storage/bounded_wait.h"
#include "storage/rescue.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

ScriptedTerminal& ScriptedTerminal::key(int code) {
    script_.push_back({code, 0});
    return *this;
}

ScriptedTerminal& ScriptedTerminal::keys(std::initializer_list<int> codes) {
    for (int c : codes) key(c);
    return *this;
}

ScriptedTerminal& ScriptedTerminal::type(const std::string& text) {
    for (unsigned char c : text) key(c);
    return *this;
}

ScriptedTerminal& ScriptedTerminal::idle(int ms) {
    if (ms > 0) script_.push_back({-1, ms});
    return *this;
}

ScriptedTerminal& ScriptedTerminal::hang_up() {
    script_.push_back({kHangUp, 0});
    return *this;
}

void ScriptedTerminal::set_time(int hour, int minute, int second) {
    // A fixed day; only the time of day matters to the program.
    const int64_t day = 20444;  // 2025-12-22
    clock_ms = ((day * 24 + hour) * 60 + minute) * 60000LL + second * 1000LL;
}

int ScriptedTerminal::error_tones() const {
    int n = 0;
    for (const Tone& t : tones) n += t.hz == 1200;
    return n;
}

void ScriptedTerminal::present(const Screen& screen) {
    ++presents;
    shown = screen;
    if (record_frames) frames.push_back(screen);
}

bool ScriptedTerminal::wait_key(int ms) {
    for (;;) {
        if (script_.empty()) throw ScriptEnded{};
        Step& step = script_.front();
        if (step.code >= 0) return true;
        if (step.code == kHangUp) {
            script_.clear();
            run_rescue_hook();
            throw ScriptEnded{};
        }
        if (ms <= 0) {
            // A poll that finds an idle period lets a millisecond pass, so a polling loop
            // still moves through the script.
            --step.ms;
            ++clock_ms;
            if (step.ms <= 0) script_.pop_front();
            return false;
        }
        int passed = ms < step.ms ? ms : step.ms;
        clock_ms += passed;
        step.ms -= passed;
        ms -= passed;
        if (step.ms <= 0) script_.pop_front();
        if (ms <= 0) return !script_.empty() && script_.front().code >= 0;
    }
}

int ScriptedTerminal::read_key() {
    if (!wait_key(0)) throw ScriptEnded{};
    // Every key is read after the console presented its screen.
    snapshots.push_back(shown);
    int code = script_.front().code;
    script_.pop_front();
    return code;
}

void ScriptedTerminal::tone(int hz) {
    if (tone_hz_ > 0)
        tones.push_back({tone_hz_, static_cast<int>(clock_ms - tone_start_), tone_start_});
    tone_hz_ = hz;
    tone_start_ = clock_ms;
}

bool ScriptedTerminal::finish_job(const char* job, const char* bytes, size_t n, bool condensed,
                                  char* written, size_t size) {
    jobs.push_back({job, std::string(bytes, n)});
    if (!make_pdfs) {
        if (size) written[0] = '\0';
        return true;
    }
    if (keys_while_drawing) return Device::finish_job(job, bytes, n, condensed, written, size);
    // Nobody types while the PDF is drawn: the wait for the helper reads this idle time, which
    // it cannot use up, and the script's keys stay for what follows.
    script_.push_front({-1, 1 << 30});
    bool drawn = Device::finish_job(job, bytes, n, condensed, written, size);
    script_.pop_front();
    return drawn;
}

void ScriptedTerminal::sleep_ms(int ms) {
    clock_ms += ms;
}

std::string snapshot_row(const Screen& s, int y) {
    std::string row;
    for (int x = 0; x < kScreenWidth; ++x) row += static_cast<char>(s.cells[y - 1][x].ch);
    return row;
}

std::string screen_row(int y) {
    return snapshot_row(con_screen(), y);
}

std::string screen_text(int x, int y, int len) {
    return screen_row(y).substr(x - 1, len);
}

int screen_attr(int x, int y) {
    return con_screen().cells[y - 1][x - 1].attr;
}

uint8_t screen_char(int x, int y) {
    return con_screen().cells[y - 1][x - 1].ch;
}

void ConsoleTest::SetUp() {
    old_dir_ = std::filesystem::current_path().string();
    char pattern[] = "/tmp/varlo-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    std::filesystem::current_path(dir);
    install_device(&term);
    con_reset();
    reset_key_reader();
    term.set_time(10, 0);
    build_colour_map();
    wait_limits = WaitLimits{};
    install_screen_waiter();
}

void ConsoleTest::TearDown() {
    waiter = Waiter{};
    install_device(nullptr);
    std::filesystem::current_path(old_dir_);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string read_whole(const std::string& name) {
    // Read with read(2), not a stream: a read error (a process's /proc file read as the
    // process ends gives ESRCH) ends the text there instead of throwing from the stream.
    std::string text;
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return text;
}

void write_whole(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
