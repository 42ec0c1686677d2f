// The real terminal behind the console: raw mode and the alternate screen, frames through the
// escape-sequence writer, keys through the key parser, waits that sleep in poll, and the
// signals that end, stop or resize the program with the terminal put back each time.
#include "terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "helper/pdf_helper.h"
#include "storage/files.h"
#include "storage/rescue.h"
#include "terminal/ansi_writer.h"
#include "terminal/key_parser.h"
#include "terminal/term_caps.h"
#include "text/shown_text.h"

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr int kFlagSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
constexpr int kHandled = 11;
constexpr int kCtrlZ = 26;  // the key code of Ctrl-Z, which raw mode delivers as a character

// Set by the signal handlers and acted on at the next wait, outside the handler.
struct SignalFlags {
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t stop = 0;
    volatile sig_atomic_t continued = 0;
    volatile sig_atomic_t quit = 0;   // the signal that asks the program to end, 0 for none
    volatile sig_atomic_t woken = 0;  // a handler wrote to the self-pipe since it was read
};
SignalFlags flags;

struct TerminalState {
    bool open = false;
    termios saved{};  // the modes found at open, put back on every way out
    termios raw{};
    int wake[2] = {-1, -1};  // self-pipe: handlers write to it, waits poll it
    TermCaps caps;
    int cols = kScreenWidth, rows = kScreenHeight;
    bool too_small = false;
    TermView view;
    Screen last;  // the last screen presented, drawn again after a resize or a stop
    bool have_last = false;
    KeyParser parser;
    uint8_t input[256];
    int input_pos = 0, input_len = 0;
    int64_t last_byte_ms = 0;  // monotonic time of the last byte read
    char restore[64];
    size_t restore_len = 0;
    bool taken = false;  // the terminal holds the program's modes: enter has run, leave not
    struct sigaction previous[kHandled];
    stack_t previous_stack{};
    alignas(16) char alt_stack[64 * 1024];  // crash handlers run here, even on stack overflow
    char frame[kFrameBytesMax];
    bool printer_failed = false;  // bytes of this print job did not reach "printer.prn"
};
TerminalState tty;

int64_t monotonic_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void write_all(const char* bytes, size_t n) {
    while (n > 0) {
        ssize_t done = write(STDOUT_FILENO, bytes, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return;  // the terminal is gone; the next read finds out
        bytes += done;
        n -= size_t(done);
    }
}

// Async-signal-safe: a fixed string and the saved modes.
void put_back_now() {
    ssize_t r = write(STDOUT_FILENO, tty.restore, tty.restore_len);
    (void)r;
    tcsetattr(STDIN_FILENO, TCSANOW, &tty.saved);
}

void wake_up() {
    int saved_errno = errno;
    flags.woken = 1;
    char c = 1;
    ssize_t r = write(tty.wake[1], &c, 1);
    (void)r;
    errno = saved_errno;
}

void on_crash(int sig) {
    put_back_now();
    signal(sig, SIG_DFL);
    raise(sig);
}

void on_quit(int sig) {
    // A hang-up adds nothing to an end already asked for, and must not cut its rescue short:
    // a shell passes its own hang-up on to its jobs, a session's end follows SIGTERM with one.
    if (flags.quit && sig == SIGHUP) return;
    if (flags.quit) {  // asked twice: the program is not reaching a wait, end it here
        on_crash(sig);
        return;
    }
    flags.quit = sig;
    wake_up();
}

void on_winch(int) {
    flags.resized = 1;
    wake_up();
}
void on_tstp(int) {
    flags.stop = 1;
    wake_up();
}
void on_cont(int) {
    flags.continued = 1;
    wake_up();
}

void handle(int index, int sig, void (*handler)(int), int extra_flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = extra_flags;
    sigaction(sig, &sa, &tty.previous[index]);
}

void install_handlers() {
    stack_t stack{};
    stack.ss_sp = tty.alt_stack;
    stack.ss_size = sizeof tty.alt_stack;
    sigaltstack(&stack, &tty.previous_stack);
    int i = 0;
    for (int sig : kQuitSignals) handle(i++, sig, on_quit, SA_RESTART);
    for (int sig : kCrashSignals) handle(i++, sig, on_crash, SA_ONSTACK);
    handle(i++, SIGWINCH, on_winch, SA_RESTART);
    handle(i++, SIGTSTP, on_tstp, SA_RESTART);
    handle(i++, SIGCONT, on_cont, SA_RESTART);
}

void remove_handlers() {
    int i = 0;
    for (int sig : kQuitSignals) sigaction(sig, &tty.previous[i++], nullptr);
    for (int sig : kCrashSignals) sigaction(sig, &tty.previous[i++], nullptr);
    for (int sig : kFlagSignals) sigaction(sig, &tty.previous[i++], nullptr);
    sigaltstack(&tty.previous_stack, nullptr);
}

void read_size() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        tty.cols = ws.ws_col;
        tty.rows = ws.ws_row;
    }
    tty.too_small = tty.cols < kScreenWidth || tty.rows < kScreenHeight;
}

// Everything again: after a resize, a stop, or when the screen may be stale.
void redraw() {
    tty.view = TermView{};
    size_t n = 0;
    if (tty.too_small)
        n = ansi_too_small(tty.cols, tty.rows, tty.frame, sizeof tty.frame);
    else if (tty.have_last)
        n = ansi_frame(tty.view, tty.last, tty.caps, tty.frame, sizeof tty.frame);
    write_all(tty.frame, n);
}

void enter() {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &tty.raw);
    char bytes[64];
    // The user's form of Alt keys is saved only while the terminal holds it: not when the
    // terminal is taken again after a stop the program did not see, with no leave between.
    write_all(bytes, ansi_enter(!tty.taken, bytes, sizeof bytes));
    tty.taken = true;
    read_size();
    redraw();
}

void leave() {
    write_all(tty.restore, tty.restore_len);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &tty.saved);
    tty.taken = false;
}

[[noreturn]] void end_on_signal(int sig) {
    // A hang-up or a request to end keeps what was typed (storage/rescue.h), before anything
    // else: whoever ends the program may kill it soon after. A second signal meanwhile ends
    // the program at once, in its handler.
    if (sig == SIGHUP || sig == SIGTERM) run_rescue_hook();
    end_running_helper();  // a PDF being drawn ends with the program, its whole family too
    leave();
    tell_rescue_failures();  // on standard error, where one is still open
    signal(sig, SIG_DFL);
    raise(sig);
    _exit(128 + sig);
}

void suspend() {
    leave();
    raise(SIGSTOP);
    flags.continued = 0;
    enter();
}

// Raw mode turns the terminal's own Ctrl-Z off, so it comes as a byte: the terminal is put
// back and the program's job stopped with SIGTSTP, as the terminal would have stopped it. The
// signal takes its default action here, which the system ignores where no shell could
// continue the job (an orphaned process group, as under `xterm -e varlo`): the screen then
// just comes back.
void stop_at_ctrl_z() {
    leave();
    struct sigaction stop {};
    struct sigaction ours {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    kill(0, SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    flags.continued = 0;
    enter();
}

void drain_wake() {
    char buf[64];
    while (read(tty.wake[0], buf, sizeof buf) > 0) {
    }
}

// The pipe holds a byte only after a handler ran: it is read then, not at every wait, so a
// key's update waits on no system call of its own.
void service_signals() {
    if (!flags.woken) return;
    flags.woken = 0;
    drain_wake();
    if (flags.quit) end_on_signal(flags.quit);
    if (flags.stop) {
        flags.stop = 0;
        suspend();
    }
    if (flags.continued) {  // continued after a stop we did not see: take the terminal again
        flags.continued = 0;
        enter();
    }
    if (flags.resized) {
        flags.resized = 0;
        read_size();
        redraw();
    }
}

// True when a decoded key is ready after the bytes already read. Ctrl-Z is no key: it stops.
bool key_waiting() {
    KeyParser& p = tty.parser;
    for (;;) {
        while (!key_ready(p) && tty.input_pos < tty.input_len)
            key_feed(p, tty.input[tty.input_pos++]);
        if (key_partial(p) && tty.input_pos == tty.input_len)
            key_quiet(p, int(monotonic_ms() - tty.last_byte_ms));
        if (key_peek(p) != kCtrlZ) break;
        key_take(p);
        stop_at_ctrl_z();
    }
    // Keys typed at a window too small to show the screen would act unseen: they are dropped.
    if (tty.too_small)
        while (key_ready(p)) key_take(p);
    return key_ready(p);
}

// Sleeps in poll up to timeout ms for a byte or a signal, and reads what came.
void wait_for_input(int timeout) {
    pollfd fds[2] = {{tty.wake[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    bool want_input = tty.input_pos == tty.input_len;
    if (poll(fds, want_input ? 2 : 1, timeout) <= 0 || !want_input) return;
    if (fds[1].revents & POLLIN) {
        ssize_t n = read(STDIN_FILENO, tty.input, sizeof tty.input);
        if (n > 0) {
            tty.input_pos = 0;
            tty.input_len = int(n);
            tty.last_byte_ms = monotonic_ms();
            return;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    } else if (!(fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))) {
        return;
    }
    end_on_signal(SIGHUP);  // the terminal has gone away
}

class TerminalDevice final : public Device {
  public:
    void present(const Screen& screen) override {
        tty.last = screen;
        tty.have_last = true;
        if (tty.too_small) return;
        write_all(tty.frame, ansi_frame(tty.view, screen, tty.caps, tty.frame, sizeof tty.frame));
    }

    bool wait_key(int ms) override {
        int64_t deadline = monotonic_ms() + (ms > 0 ? ms : 0);
        bool polled = false;
        for (;;) {
            service_signals();
            if (key_waiting()) return true;
            int64_t now = monotonic_ms();
            int64_t left = deadline - now;
            if (left <= 0 && polled) return false;
            int64_t timeout = left > 0 ? left : 0;
            if (key_partial(tty.parser)) {
                int64_t to_give_up = kKeyTimeoutMs - (now - tty.last_byte_ms);
                if (to_give_up < timeout) timeout = to_give_up > 0 ? to_give_up : 0;
            }
            polled = true;
            wait_for_input(int(timeout));
        }
    }

    int read_key() override {
        while (!wait_key(1000)) {
        }
        return key_take(tty.parser);
    }

    void tone(int hz) override {
        if (hz > 0) write_all("\a", 1);
    }

    void sleep_ms(int ms) override {
        int64_t deadline = monotonic_ms() + ms;
        for (;;) {
            service_signals();
            int64_t left = deadline - monotonic_ms();
            if (left <= 0) return;
            pollfd fd = {tty.wake[0], POLLIN, 0};
            poll(&fd, 1, int(left));
        }
    }

    int64_t now_ms() override {
        timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        tm local;
        localtime_r(&t.tv_sec, &local);
        return (int64_t(t.tv_sec) + local.tm_gmtoff) * 1000 + t.tv_nsec / 1000000;
    }

    int64_t clock_ms() override {
        timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    }

    void print(const char* bytes, size_t n) override {
        if (!file_append("printer.prn", bytes, n).ok()) tty.printer_failed = true;
    }

    // A job whose bytes did not all reach "printer.prn" is reported as that file, before
    // its PDF is made.
    bool finish_job(const char* job, const char* bytes, size_t n, bool condensed, char* written,
                    size_t size) override {
        bool printed = !tty.printer_failed;
        tty.printer_failed = false;
        bool pdf = Device::finish_job(job, bytes, n, condensed, written, size);
        if (!printed) snprintf(written, size, "printer.prn");
        return printed && pdf;
    }

    bool monochrome() override { return tty.caps.colours == kColourNone; }
};

TerminalDevice terminal_device;

}  // namespace

Device* open_terminal(TerminalMiss* miss) {
    TerminalMiss unused;
    if (miss == nullptr) miss = &unused;
    *miss = TerminalMiss::kNone;
    if (tty.open) return &terminal_device;
    *miss = TerminalMiss::kNotATerminal;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return nullptr;
    if (tcgetattr(STDIN_FILENO, &tty.saved) != 0) return nullptr;
    // Every screen is drawn by moving the cursor: a terminal that cannot would show the
    // escape sequences as text.
    const char* name = getenv("TERM");
    TerminfoFacts facts = terminfo_facts();
    *miss = name == nullptr || *name == '\0' ? TerminalMiss::kTermUnset
            : facts.colours == -2            ? TerminalMiss::kTermUnknown
            : !facts.moves_cursor            ? TerminalMiss::kNoCursorMoves
                                             : TerminalMiss::kNone;
    if (*miss != TerminalMiss::kNone) return nullptr;
    if (pipe2(tty.wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        *miss = TerminalMiss::kNotATerminal;
        return nullptr;
    }
    tty.caps.utf8 = locale_is_utf8();
    tty.caps.colours = colour_mode(name, facts.colours, getenv("NO_COLOR"), getenv("COLORTERM"));
    tty.caps.alternate_screen = facts.alternate_screen;
    tty.caps.cursor_shapes = has_cursor_shapes(name);
    tty.restore_len = ansi_restore(tty.caps, tty.restore, sizeof tty.restore);
    key_parser_reset(tty.parser, tty.caps.utf8);
    tty.input_pos = tty.input_len = 0;
    tty.have_last = false;
    flags.resized = 0;
    flags.stop = 0;
    flags.continued = 0;
    flags.quit = 0;
    flags.woken = 0;
    install_handlers();
    tty.raw = tty.saved;
    cfmakeraw(&tty.raw);
    tty.raw.c_cc[VMIN] = 1;
    tty.raw.c_cc[VTIME] = 0;
    tty.open = true;
    enter();
    return &terminal_device;
}

std::string terminal_miss_text(TerminalMiss miss, const char* term) {
    std::string name = "'" + shown_bytes(term ? term : "") + "'";
    switch (miss) {
        case TerminalMiss::kNone: return "";
        case TerminalMiss::kNotATerminal: return "standard input and output must be a terminal";
        case TerminalMiss::kTermUnset:
            return "TERM is not set: VARLO needs a terminal that can move its cursor";
        case TerminalMiss::kTermUnknown:
            return "the terminal type " + name +
                   " is unknown to terminfo: set TERM to the terminal's own type";
        case TerminalMiss::kNoCursorMoves:
            return "the terminal type " + name +
                   " cannot move its cursor: VARLO needs one that can";
    }
    return "";
}

void close_terminal() {
    if (!tty.open) return;
    leave();
    remove_handlers();
    close(tty.wake[0]);
    close(tty.wake[1]);
    tty.wake[0] = tty.wake[1] = -1;
    tty.open = false;
    if (&device() == &terminal_device) install_device(nullptr);
}
