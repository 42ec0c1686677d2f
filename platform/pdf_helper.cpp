// The program's side of the PDF helper: finding varlo-pdf, starting it on a print job with
// nothing of the program's but two pipes, feeding it the job and reading its answer.
#include "platform/pdf_helper.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Writes the job to the helper and closes its input. A helper that ends before it has read
// everything must not end the program: SIGPIPE is held back while writing, and the one the
// write raised is taken back before it is let through.
bool send_job(int fd, const char* bytes, size_t n) {
    sigset_t pipe_signal, before;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    bool sent = file_write_all(fd, bytes, n);
    if (!sent && errno == EPIPE && !sigismember(&before, SIGPIPE)) {
        timespec now{};
        while (sigtimedwait(&pipe_signal, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    close(fd);
    return sent;
}

// Reads the helper's output to its end; line gets its first line. False when there is none.
bool read_answer(int fd, char* line, size_t size) {
    size_t got = 0;
    char rest[256];
    for (;;) {
        bool full = got + 1 >= size;
        ssize_t r = full ? read(fd, rest, sizeof rest) : read(fd, line + got, size - 1 - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        if (!full) got += static_cast<size_t>(r);
    }
    close(fd);
    line[got] = '\0';
    char* end = static_cast<char*>(memchr(line, '\n', got));
    if (end == nullptr) return false;
    *end = '\0';
    return true;
}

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
    if (pdf_helper_lookup.path) {
        snprintf(path, sizeof path, "%s", pdf_helper_lookup.path);
    } else {
        char exe[PATH_MAX];
        ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (len <= 0) return false;
        exe[len] = '\0';
        if (!find_pdf_helper(exe, path, sizeof path)) return false;
    }
    char clock[24];
    snprintf(clock, sizeof clock, "%lld", static_cast<long long>(now_ms));
    char flag[] = {condensed ? '1' : '0', '\0'};
    char* argv[] = {const_cast<char*>(kPdfHelperName), const_cast<char*>(job), flag, clock,
                    nullptr};

    // A SIGCHLD ignored by whoever started the program would reap the helper before
    // waitpid could see its status.
    struct sigaction reap = {};
    struct sigaction before;
    reap.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &reap, &before);
    Helper helper;
    bool drawn = false;
    if (start_helper(path, argv, helper)) {
        bool sent = send_job(helper.input, bytes, n);
        char answer[kMaxFileName + 32];
        bool answered = read_answer(helper.answer, answer, sizeof answer);
        int status = wait_for(helper.pid);
        drawn = sent && answered && status == kPdfHelperDrawn && names_a_copy(stem, answer);
        if (drawn) snprintf(written, size, "%s", answer);
    }
    sigaction(SIGCHLD, &before, nullptr);
    return drawn;
}
