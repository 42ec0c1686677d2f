// The program's side of the PDF helper: finding varlo-pdf, starting it on a print job with
// nothing of the program's but two pipes, feeding it the job and reading its answer.
#include "platform/pdf_helper.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/pdf_name.h"

#ifndef VARLO_LIBEXEC_DIR
#define VARLO_LIBEXEC_DIR "/usr/local/libexec/varlo"
#endif

PdfHelperLookup pdf_helper_lookup;

namespace {

bool is_executable_file(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

// A started helper: its process and the program's ends of its two pipes.
struct Helper {
    pid_t pid = -1;
    int input = -1;   // the helper's standard input
    int answer = -1;  // the helper's standard output
};

// Starts the helper with only its pipes on standard input and output, /dev/null as standard
// error, every other descriptor closed (the folder's lock and the terminal stay here), in a
// session of its own (no controlling terminal) and with every signal at its default.
bool start_helper(const char* path, char* const argv[], Helper& helper) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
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
    int failed = posix_spawn(&helper.pid, path, &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (failed) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    helper.input = in[1];
    helper.answer = out[0];
    return true;
}

// Feeds the helper its input and takes its output at the same time, so that neither side
// ever waits on the other's full pipe; closes both. True when all the input was taken. A
// helper that ends before it has read everything must not end the program: SIGPIPE is held
// back meanwhile, and one a write raised is taken back before it is let through.
bool exchange(int input, int answer, const char* bytes, size_t n, HelperOutput output) {
    sigset_t pipe_signal, before;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    fcntl(input, F_SETFL, fcntl(input, F_GETFL) | O_NONBLOCK);
    size_t sent = 0;
    bool broken = false;  // a write failed: the helper took no more
    if (n == 0) close(input), input = -1;
    while (input >= 0 || answer >= 0) {
        pollfd fds[2] = {{input, POLLOUT, 0}, {answer, POLLIN, 0}};  // poll skips a -1
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (input >= 0 && fds[0].revents != 0) {
            ssize_t w = write(input, bytes + sent, std::min<size_t>(n - sent, 1 << 16));
            if (w > 0) sent += static_cast<size_t>(w);
            if (w < 0 && errno != EAGAIN && errno != EINTR) broken = true;
            if (broken || sent == n) close(input), input = -1;
        }
        if (answer >= 0 && fds[1].revents != 0) {
            char buffer[4096];
            ssize_t r = read(answer, buffer, sizeof buffer);
            if (r > 0) output.take(output.context, buffer, static_cast<size_t>(r));
            if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) close(answer), answer = -1;
        }
    }
    if (input >= 0) close(input);
    if (answer >= 0) close(answer);
    if (broken && !sigismember(&before, SIGPIPE)) {
        timespec now{};
        while (sigtimedwait(&pipe_signal, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return sent == n;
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

// The helper's exit status, or -1 when it did not exit by itself.
int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True when name is one of the names the job's PDF may get.
bool names_a_copy(const char* stem, const char* name) {
    char copy[kMaxFileName + 32];
    for (int k = 1; k <= kMaxPdfCopies; ++k) {
        pdf_job_name(stem, k, copy, sizeof copy);
        if (strcmp(copy, name) == 0) return true;
    }
    return false;
}

}  // namespace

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

bool draw_job_pdf(const char* job, const char* bytes, size_t n, bool condensed, int64_t now_ms,
                  char* written, size_t size) {
    char stem[96];
    pdf_job_stem(job, now_ms, stem, sizeof stem);
    pdf_job_name(stem, 1, written, size);

    char path[PATH_MAX];
    if (!locate_pdf_helper(path, sizeof path)) return false;
    char clock[24];
    snprintf(clock, sizeof clock, "%lld", static_cast<long long>(now_ms));
    char flag[] = {condensed ? '1' : '0', '\0'};
    char* argv[] = {const_cast<char*>(kPdfHelperName), const_cast<char*>(job), flag, clock,
                    nullptr};

    char answer[kMaxFileName + 32] = "";
    FirstLine line{answer, sizeof answer};
    HelperRun run = run_pdf_helper(path, argv, bytes, n, {FirstLine::take, &line});
    bool drawn =
        run.fed && run.status == kPdfHelperDrawn && line.ended() && names_a_copy(stem, answer);
    if (drawn) snprintf(written, size, "%s", answer);
    return drawn;
}

bool locate_pdf_helper(char* path, size_t size) {
    if (pdf_helper_lookup.path)
        return is_executable_file(pdf_helper_lookup.path) &&
               snprintf(path, size, "%s", pdf_helper_lookup.path) < static_cast<int>(size);
    char exe[PATH_MAX];
    ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (len <= 0) return false;
    exe[len] = '\0';
    return find_pdf_helper(exe, path, size);
}

HelperRun run_pdf_helper(const char* path, char* const argv[], const char* input, size_t n,
                         HelperOutput output) {
    // A SIGCHLD ignored by whoever started the program would reap the helper before
    // waitpid could see its status.
    struct sigaction reap = {};
    struct sigaction before;
    reap.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &reap, &before);
    Helper helper;
    HelperRun run;
    if (start_helper(path, argv, helper)) {
        run.started = true;
        run.fed = exchange(helper.input, helper.answer, input, n, output);
        run.status = wait_for(helper.pid);
    }
    sigaction(SIGCHLD, &before, nullptr);
    return run;
}
