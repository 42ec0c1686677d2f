// The program's side of the PDF helper: finding varlo-pdf, starting it on a print job with
// nothing of the program's but two pipes, feeding it the job and reading its answer within a
// time limit and a cap, and killing its whole process group when either passes.
#include "helper/pdf_helper.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "helper/pdf_name.h"
#include "storage/bounded_wait.h"
#include "storage/files.h"
#include "storage/system_files.h"

#ifndef VARLO_LIBEXEC_DIR
#define VARLO_LIBEXEC_DIR "/usr/local/libexec/varlo"
#endif

PdfHelperLookup pdf_helper_lookup;

LastJobPdf last_job_pdf;

namespace {

// The signals that end the program and, through their handler, its helper.
constexpr int kHelperStopSignals[] = {SIGHUP, SIGTERM, SIGINT};

// Why the file at path, which is no executable file, is no helper.
HelperMiss why_no_helper(const char* path) {
    return nothing_at(path) ? HelperMiss::kNotFound : HelperMiss::kNotExecutable;
}

// The process group of the helper that runs now (its process id, as it leads the group of
// its own session); 0 when none runs. Read by kill_running_helper from a signal handler.
struct RunningHelper {
    volatile sig_atomic_t group = 0;
};
RunningHelper running_helper;

// A started helper: its process and the program's ends of its two pipes. However the run
// ends (a scripted test's waiter may even throw), the whole group is killed, the pipes are
// closed and the process is reaped.
struct Helper {
    pid_t pid = -1;
    int input = -1;   // the helper's standard input
    int answer = -1;  // the helper's standard output
    int exited = -1;  // a descriptor that becomes readable when the helper ends, or -1
    Helper() = default;
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;
    ~Helper() {
        close_input();
        close_answer();
        if (exited >= 0) close(exited);
        if (pid > 0) reap();
    }
    void close_input() {
        if (input >= 0) close(input);
        input = -1;
    }
    void close_answer() {
        if (answer >= 0) close(answer);
        answer = -1;
    }
    // True when the helper has exited; it stays a zombie, so its group's id is not reused.
    bool has_exited() const {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid;
    }
    // Kills whatever is left of the group and reaps the helper; its wait status, or -1. A
    // killed process ends at once unless the system holds it (a hung network mount), so the
    // reap is bounded by wait_limits.reap_ms; it asks no one, since it also runs while a run is
    // unwound. One not reaped by then is left to end by itself.
    int reap() {
        kill(-pid, SIGKILL);
        const int status = reap_within(pid, wait_limits.reap_ms);
        running_helper.group = 0;
        pid = -1;
        return status;
    }
};

// The program's own children, found in /proc by their parent: the helper's descendants that
// left its process group (setsid) come to the program when their parents end, since it is
// their reaper while a helper runs.
struct Children {
    pid_t pids[64];
    int count = 0;
    bool holds(pid_t pid) const { return std::find(pids, pids + count, pid) != pids + count; }
};

Children own_children() {
    Children found;
    long pids[64];
    found.count = child_processes(static_cast<long>(getpid()), pids, 64);
    for (int i = 0; i < found.count; ++i) found.pids[i] = static_cast<pid_t>(pids[i]);
    return found;
}

// Makes the program the reaper of the helper's descendants for one run, and ends every one of
// them with the helper: those that left its group are found as the program's children that
// were not there before, killed with their groups and reaped, until none is left (each one
// killed may leave children of its own), bounded by wait_limits.reap_ms.
class HelperFamily;
HelperFamily* running_family = nullptr;  // the family of the helper that runs now

class HelperFamily {
  public:
    HelperFamily() {
        prctl(PR_GET_CHILD_SUBREAPER, &was_reaper_);
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        before_ = own_children();
        running_family = this;
    }
    ~HelperFamily() {
        end_all();
        if (was_reaper_ == 0) prctl(PR_SET_CHILD_SUBREAPER, 0);
        running_family = nullptr;
    }
    // Kills and reaps every descendant that came to the program since the helper started.
    void end_all() {
        const int64_t until = wait_clock_ms() + wait_limits.reap_ms;
        for (;;) {
            Children now = own_children();
            int left = 0;
            for (int i = 0; i < now.count; ++i) {
                pid_t pid = now.pids[i];
                if (before_.holds(pid)) continue;
                ++left;
                kill(-pid, SIGKILL);  // a child that called setsid leads a group of its own
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, WNOHANG);
            }
            if (left == 0 || wait_clock_ms() >= until) break;
            timespec pause{0, 2 * 1000000L};
            nanosleep(&pause, nullptr);
        }
    }
    HelperFamily(const HelperFamily&) = delete;
    HelperFamily& operator=(const HelperFamily&) = delete;

  private:
    int was_reaper_ = 0;
    Children before_;
};

// Starts the helper with only its pipes on standard input and output, /dev/null as standard
// error, every other descriptor closed (the folder's lock and the terminal stay here), in a
// session of its own (no controlling terminal, and a process group that can be killed whole)
// and with every signal at its default. 0, or the errno value of what failed.
int start_helper(const char* path, char* const argv[], Helper& helper) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return errno;
    if (pipe2(out, O_CLOEXEC) != 0) {
        int error = errno;
        close(in[0]);
        close(in[1]);
        return error;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
    // Also a descriptor someone left without close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    // The signals that end the program wait until the helper's group is noted, so their
    // handler never misses a helper that has just started.
    sigset_t stops, before;
    sigemptyset(&stops);
    for (int sig : kHelperStopSignals) sigaddset(&stops, sig);
    pthread_sigmask(SIG_BLOCK, &stops, &before);
    int failed = posix_spawn(&helper.pid, path, &actions, &attr, argv, environ);
    if (!failed) running_helper.group = helper.pid;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (failed) {
        helper.pid = -1;
        close(in[1]);
        close(out[0]);
        return failed;
    }
    helper.input = in[1];
    helper.answer = out[0];
    // Room for all of a large input at once, and for much of an answer while the caller is
    // busy (HelperMeanwhile), so neither side waits for the other while the helper starts
    // and draws; the system's default where it allows no more.
    fcntl(helper.input, F_SETPIPE_SZ, 1 << 20);
    fcntl(helper.answer, F_SETPIPE_SZ, 1 << 20);
    fcntl(helper.input, F_SETFL, fcntl(helper.input, F_GETFL) | O_NONBLOCK);
    fcntl(helper.answer, F_SETFL, fcntl(helper.answer, F_GETFL) | O_NONBLOCK);
#ifdef SYS_pidfd_open
    // Where the system has them, a descriptor for the helper's end wakes the wait at once.
    helper.exited = static_cast<int>(syscall(SYS_pidfd_open, helper.pid, 0));
#endif
    return 0;
}

// SIGPIPE held back while the helper is fed, so that a helper that ends before it has read
// everything cannot end the program; one that a write raised is taken back before it is let
// through. SIGCHLD at its default meanwhile: one ignored by whoever started the program would
// reap the helper before its status could be seen.
class QuietPipes {
  public:
    QuietPipes() {
        sigemptyset(&pipe_signal_);
        sigaddset(&pipe_signal_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_signal_, &before_);
        struct sigaction reap = {};
        reap.sa_handler = SIG_DFL;
        sigaction(SIGCHLD, &reap, &child_before_);
    }
    ~QuietPipes() {
        if (!sigismember(&before_, SIGPIPE)) {
            timespec now{};
            while (sigtimedwait(&pipe_signal_, nullptr, &now) > 0 || errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
        sigaction(SIGCHLD, &child_before_, nullptr);
    }
    QuietPipes(const QuietPipes&) = delete;
    QuietPipes& operator=(const QuietPipes&) = delete;

  private:
    sigset_t pipe_signal_, before_;
    struct sigaction child_before_;
};

// The bytes going both ways: the input not yet sent, the output taken so far.
struct Exchange {
    const char* bytes;
    size_t n;
    HelperOutput output;
    size_t cap;
    size_t sent = 0;
    size_t taken = 0;  // output bytes read, also past the cap
};

// Sends what the helper's input takes now; closes it when all is sent or it takes no more.
void feed(Helper& helper, Exchange& x) {
    ssize_t w = write(helper.input, x.bytes + x.sent, std::min<size_t>(x.n - x.sent, 1 << 16));
    if (w > 0) x.sent += static_cast<size_t>(w);
    if ((w < 0 && errno != EAGAIN && errno != EINTR) || x.sent == x.n) helper.close_input();
}

// Takes what the helper's output holds now, up to the cap; closes it at its end, or past
// the cap. False when the output has passed the cap.
bool take(Helper& helper, Exchange& x) {
    char buffer[1 << 16];
    for (;;) {
        ssize_t r = read(helper.answer, buffer, sizeof buffer);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            if (r == 0 || errno != EAGAIN) helper.close_answer();
            return true;
        }
        size_t got = static_cast<size_t>(r);
        if (x.taken < x.cap)
            x.output.take(x.output.context, buffer, std::min(got, x.cap - x.taken));
        x.taken += got;
        if (x.taken > x.cap) {
            helper.close_answer();
            return false;
        }
    }
}

// Lets up to step_ms pass in poll on the pipes (and the helper's end), feeding and taking
// what comes. False when the output has passed the cap.
bool exchange_step(Helper& helper, Exchange& x, int step_ms) {
    if (x.n == 0) helper.close_input();
    pollfd fds[3] = {{helper.input, POLLOUT, 0},
                     {helper.answer, POLLIN, 0},
                     {helper.exited, POLLIN, 0}};  // poll skips a -1
    if (poll(fds, 3, step_ms) <= 0) return true;
    if (helper.input >= 0 && fds[0].revents != 0) feed(helper, x);
    if (helper.answer >= 0 && fds[1].revents != 0) return take(helper, x);
    return true;
}

// The first line of an answer, as much of it as fits; the rest is read and dropped.
struct FirstLine {
    char* text;
    size_t size;
    size_t got = 0;
    static void take(void* context, const char* bytes, size_t n) {
        FirstLine& line = *static_cast<FirstLine*>(context);
        size_t room = line.size - 1 - line.got;
        size_t kept = n < room ? n : room;
        memcpy(line.text + line.got, bytes, kept);
        line.got += kept;
        line.text[line.got] = '\0';
    }
    // True when the answer held a line end: the text is then cut there.
    bool ended() {
        char* end = static_cast<char*>(memchr(text, '\n', got));
        if (end == nullptr) return false;
        *end = '\0';
        return true;
    }
};

// True when name is one of the names the job's PDF may get.
bool names_a_copy(const char* stem, const char* name) {
    char copy[kMaxFileName + 32];
    for (int k = 1; k <= kMaxPdfCopies; ++k) {
        pdf_job_name(stem, k, copy, sizeof copy);
        if (strcmp(copy, name) == 0) return true;
    }
    return false;
}

// The name the job's PDF would get now: the first copy that is not there; the first copy
// when every one is.
void next_copy(const char* stem, char* name, size_t size) {
    for (int k = 1; k <= kMaxPdfCopies; ++k) {
        pdf_job_name(stem, k, name, size);
        if (name_free(name)) return;
    }
    pdf_job_name(stem, 1, name, size);
}

// True when the file named exactly name is a regular file of the folder (no link) that
// begins with "%PDF-".
bool holds_a_pdf(const char* name) {
    int error = 0;
    int fd = file_open(name, O_RDONLY, &error, NameMatch::kExact);
    if (fd < 0) return false;
    char head[5];
    ssize_t r = read(fd, head, sizeof head);
    close(fd);
    return r == static_cast<ssize_t>(sizeof head) && memcmp(head, "%PDF-", 5) == 0;
}

void on_end_signal(int sig) {
    kill_running_helper();
    raise(sig);  // the handler was reset: the signal ends the program once this returns
}

}  // namespace

void helper_miss_text(HelperMiss miss, char* text, size_t size) {
    const int limit = wait_limits.helper_ms;
    switch (miss) {
        case HelperMiss::kNone: snprintf(text, size, "drawn"); break;
        case HelperMiss::kNotFound: snprintf(text, size, "%s not found", kPdfHelperName); break;
        case HelperMiss::kNotExecutable:
            snprintf(text, size, "%s not executable", kPdfHelperName);
            break;
        case HelperMiss::kFailed: snprintf(text, size, "%s failed", kPdfHelperName); break;
        case HelperMiss::kCrashed: snprintf(text, size, "%s crashed", kPdfHelperName); break;
        case HelperMiss::kTimedOut:
            if (limit % 1000 == 0)
                snprintf(text, size, "took longer than %d s", limit / 1000);
            else
                snprintf(text, size, "took longer than %d.%d s", limit / 1000, limit % 1000 / 100);
            break;
        case HelperMiss::kGaveUp: snprintf(text, size, "gave up"); break;
        case HelperMiss::kNoPdf: snprintf(text, size, "%s gave no PDF", kPdfHelperName); break;
        case HelperMiss::kNoSvg: snprintf(text, size, "%s gave no SVG", kPdfHelperName); break;
    }
}

bool find_pdf_helper(const char* exe, char* path, size_t size) {
    // The directory of exe, as the first dir bytes of near.
    const char* slash = strrchr(exe, '/');
    const char* near = slash ? exe : ".";
    int dir = slash ? static_cast<int>(slash - exe) : 1;
    char candidates[3][PATH_MAX];
    snprintf(candidates[0], PATH_MAX, "%.*s/%s", dir, near, kPdfHelperName);
    snprintf(candidates[1], PATH_MAX, "%.*s/../libexec/varlo/%s", dir, near, kPdfHelperName);
    snprintf(candidates[2], PATH_MAX, "%s/%s", VARLO_LIBEXEC_DIR, kPdfHelperName);
    for (const char* candidate : candidates) {
        if (!is_executable_file(candidate)) continue;
        if (snprintf(path, size, "%s", candidate) >= static_cast<int>(size)) continue;
        return true;
    }
    return false;
}

HelperMiss locate_pdf_helper(char* path, size_t size) {
    if (pdf_helper_lookup.path) {
        if (!is_executable_file(pdf_helper_lookup.path))
            return why_no_helper(pdf_helper_lookup.path);
        return snprintf(path, size, "%s", pdf_helper_lookup.path) < static_cast<int>(size)
                   ? HelperMiss::kNone
                   : HelperMiss::kNotFound;
    }
    char exe[PATH_MAX];
    if (!own_program_file(exe, sizeof exe)) return HelperMiss::kNotFound;
    if (find_pdf_helper(exe, path, size)) return HelperMiss::kNone;
    // A varlo-pdf beside the program that cannot be run says more than "not found".
    char beside[PATH_MAX];
    snprintf(beside, sizeof beside, "%.*s/%s", static_cast<int>(strrchr(exe, '/') - exe), exe,
             kPdfHelperName);
    return why_no_helper(beside);
}

// What a started helper holds: destroyed in the reverse order, so the helper is reaped first,
// then its descendants end, then the signals are as they were.
struct StartedHelper::State {
    QuietPipes quiet;
    HelperFamily family;
    Helper helper;
    int failed = ECHILD;  // what start_helper gave: 0, or the errno value of what failed
    bool ran = false;
};

StartedHelper::StartedHelper() = default;
StartedHelper::~StartedHelper() = default;

int StartedHelper::start(const char* path, char* const argv[]) {
    state_ = std::make_unique<State>();
    state_->failed = start_helper(path, argv, state_->helper);
    return state_->failed;
}

bool StartedHelper::started() const {
    return state_ != nullptr && state_->failed == 0 && !state_->ran;
}

HelperRun StartedHelper::run(const char* input, size_t n, HelperOutput output, size_t cap,
                             const char* what, HelperMeanwhile meanwhile) {
    HelperRun run;
    if (state_ == nullptr || state_->ran) return run;
    state_->ran = true;
    Helper& helper = state_->helper;
    if (int failed = state_->failed) {
        run.miss = failed == ENOENT ? HelperMiss::kNotFound
                   : failed == EACCES || failed == ENOEXEC || failed == EPERM || failed == EISDIR ||
                           failed == ENOTDIR
                       ? HelperMiss::kNotExecutable
                       : HelperMiss::kFailed;
        return run;
    }
    Exchange x{input, n, output, cap};
    BoundedWait wait(what, wait_limits.helper_ms);
    bool exited = false;
    for (;;) {
        if (!exchange_step(helper, x, wait_limits.step_ms)) {
            run.miss = HelperMiss::kNoPdf;  // an answer past its cap is none
            break;
        }
        if (meanwhile.work != nullptr && x.sent == x.n) {
            meanwhile.work(meanwhile.context);
            meanwhile.work = nullptr;
        }
        if (helper.has_exited()) {
            // What it wrote before it ended is in the pipe; a child of its own that still
            // holds the pipe is killed first, so that nothing more comes.
            kill(-helper.pid, SIGKILL);
            exited = helper.answer < 0 || take(helper, x);
            if (!exited) run.miss = HelperMiss::kNoPdf;
            break;
        }
        if (!wait.go_on(0)) {
            run.miss = wait.end() == WaitEnd::kGaveUp ? HelperMiss::kGaveUp : HelperMiss::kTimedOut;
            break;
        }
    }
    run.fed = x.sent == x.n;
    helper.close_input();
    helper.close_answer();
    int status = helper.reap();
    if (exited) {
        bool by_itself = status >= 0 && WIFEXITED(status);
        run.miss = by_itself ? HelperMiss::kNone : HelperMiss::kCrashed;
        run.status = by_itself ? WEXITSTATUS(status) : -1;
    }
    // A helper killed or crashed in the middle of its PDF leaves the PDF's temporary behind.
    if (run.miss != HelperMiss::kNone) remove_stale_temporaries();
    return run;
}

HelperRun run_pdf_helper(const char* path, char* const argv[], const char* input, size_t n,
                         HelperOutput output, size_t cap, const char* what,
                         HelperMeanwhile meanwhile) {
    StartedHelper helper;
    helper.start(path, argv);
    return helper.run(input, n, output, cap, what, meanwhile);
}

int reap_within(pid_t pid, int limit_ms) {
    const int64_t until = wait_clock_ms() + limit_ms;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if ((done < 0 && errno != EINTR) || wait_clock_ms() >= until) return -1;
        timespec pause{0, 2 * 1000000L};
        nanosleep(&pause, nullptr);
    }
}

void kill_running_helper() {
    pid_t group = running_helper.group;
    if (group > 0) kill(-group, SIGKILL);
}

void end_running_helper() {
    kill_running_helper();
    if (running_family != nullptr) running_family->end_all();
}

void kill_helper_on_signals() {
    struct sigaction end = {};
    end.sa_handler = on_end_signal;
    sigemptyset(&end.sa_mask);
    end.sa_flags = SA_RESETHAND;
    for (int sig : kHelperStopSignals) sigaction(sig, &end, nullptr);
}

namespace {

HelperMiss draw_pdf(const char* job, const char* bytes, size_t n, bool condensed, int64_t now_ms,
                    char* written, size_t size) {
    char stem[96];
    pdf_job_stem(job, now_ms, stem, sizeof stem);
    next_copy(stem, written, size);

    char path[PATH_MAX];
    HelperMiss found = locate_pdf_helper(path, sizeof path);
    if (found != HelperMiss::kNone) return found;
    char clock[24];
    snprintf(clock, sizeof clock, "%lld", static_cast<long long>(now_ms));
    char flag[] = {condensed ? '1' : '0', '\0'};
    char* argv[] = {const_cast<char*>(kPdfHelperName), const_cast<char*>(job), flag, clock,
                    nullptr};

    char what[kMaxFileName + 48];
    snprintf(what, sizeof what, "%s to be drawn", written);
    char answer[kMaxFileName + 32] = "";
    FirstLine line{answer, sizeof answer};
    HelperRun run =
        run_pdf_helper(path, argv, bytes, n, {FirstLine::take, &line}, kMaxJobAnswer, what);
    if (run.miss != HelperMiss::kNone) return run.miss;
    if (run.status != kPdfHelperDrawn) return HelperMiss::kFailed;
    if (!run.fed || !line.ended() || !names_a_copy(stem, answer) || !holds_a_pdf(answer))
        return HelperMiss::kNoPdf;
    snprintf(written, size, "%s", answer);
    return HelperMiss::kNone;
}

}  // namespace

HelperMiss draw_job_pdf(const char* job, const char* bytes, size_t n, bool condensed,
                        int64_t now_ms, char* written, size_t size) {
    last_job_pdf.miss = draw_pdf(job, bytes, n, condensed, now_ms, written, size);
    return last_job_pdf.miss;
}
