// The PDF helper: the job's file names both sides make, varlo-pdf's arguments, answer and exit
// status, and the program's side (finding the helper, starting it with nothing of the
// program's, telling a job that was drawn from every way it can go wrong, each run bounded).
#include "helper/pdf_helper.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "storage/bounded_wait.h"
#include "storage/folder_lock.h"
#include "helper/pdf_name.h"
#include "tests/support/fake_helper.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/shell.h"

namespace fs = std::filesystem;

namespace {

// 2025-12-22 15:30 local time, the day of the scripted terminal's clock.
const long long kAt1530 = (20444LL * 1440 + 15 * 60 + 30) * 60000;
const char kSkins1530[] = "skins-20251222-1530.pdf";

// The names of the current directory's files.
std::string listing() {
    std::string names;
    for (const auto& e : fs::directory_iterator(".")) names += e.path().filename().string() + " ";
    return names;
}

}  // namespace

TEST(PdfName, StemsMapTheJobAndDateTheFile) {
    struct Case {
        const char* job;
        long long now_ms;
        const char* stem;
    } cases[] = {
        {"JOHN-history", kAt1530, "JOHN-history-20251222-1530"},
        {"skins", kAt1530 + 59999, "skins-20251222-1530"},  // seconds do not count
        {"../a b.c/d", kAt1530, "___a_b_c_d-20251222-1530"},
        {"\xC3\xA9t\xE9", kAt1530, "__t_-20251222-1530"},  // bytes past ASCII, UTF-8 or not
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefgh", kAt1530,
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd-20251222-1530"},  // 40 bytes of the job
        {"skins", (19782LL * 1440 + 23 * 60 + 59) * 60000, "skins-20240229-2359"},  // leap day
        {"skins", 0, "skins-19700101-0000"},
    };
    for (const Case& c : cases) {
        char stem[96];
        pdf_job_stem(c.job, c.now_ms, stem, sizeof stem);
        EXPECT_STREQ(stem, c.stem) << c.job;
    }
    char name[96];
    pdf_job_name("skins-20251222-1530", 1, name, sizeof name);
    EXPECT_STREQ(name, kSkins1530);
    pdf_job_name("skins-20251222-1530", 2, name, sizeof name);
    EXPECT_STREQ(name, "skins-20251222-1530-2.pdf");
    pdf_job_name("skins-20251222-1530", kMaxPdfCopies, name, sizeof name);
    EXPECT_STREQ(name, "skins-20251222-1530-99.pdf");
}

// The helper is looked for beside the program, then in its install tree's libexec/varlo.
TEST(PdfHelperLookupTest, BesideTheProgramThenInLibexec) {
    char pattern[] = "/tmp/varlo-lookup-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path root = pattern;
    fs::create_directories(root / "bin");
    fs::create_directories(root / "libexec/varlo");
    const std::string exe = (root / "bin/varlo").string();
    auto put = [](const fs::path& p, mode_t mode) {
        int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        ASSERT_GE(fd, 0) << p;
        close(fd);
        chmod(p.c_str(), mode);
    };
    char path[PATH_MAX];
    // Nothing in the tree: whatever is found lies outside it (the configured libexec).
    if (find_pdf_helper(exe.c_str(), path, sizeof path)) {
        EXPECT_NE(std::string(path).rfind(root.string(), 0), 0u) << path;
    }

    put(root / "libexec/varlo/varlo-pdf", 0755);
    ASSERT_TRUE(find_pdf_helper(exe.c_str(), path, sizeof path));
    EXPECT_EQ(std::string(path), (root / "bin/../libexec/varlo/varlo-pdf").string());
    // A file beside the program that cannot be run, or a directory, is no helper.
    put(root / "bin/varlo-pdf", 0644);
    ASSERT_TRUE(find_pdf_helper(exe.c_str(), path, sizeof path));
    EXPECT_EQ(std::string(path), (root / "bin/../libexec/varlo/varlo-pdf").string());
    fs::remove(root / "bin/varlo-pdf");
    fs::create_directory(root / "bin/varlo-pdf");
    ASSERT_TRUE(find_pdf_helper(exe.c_str(), path, sizeof path));
    EXPECT_EQ(std::string(path), (root / "bin/../libexec/varlo/varlo-pdf").string());
    fs::remove(root / "bin/varlo-pdf");
    put(root / "bin/varlo-pdf", 0755);
    ASSERT_TRUE(find_pdf_helper(exe.c_str(), path, sizeof path));
    EXPECT_EQ(std::string(path), (root / "bin/varlo-pdf").string());
    fs::remove_all(root);
}

namespace {

// varlo-pdf run by hand on a job, in a fresh current directory.
class PdfHelperProgram : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        helper = built_pdf_helper();
        ASSERT_FALSE(helper.empty()) << "varlo-pdf is not built beside the test";
    }
    // Runs the helper with the arguments (shell words) on the job; its answer and status.
    std::string run(const std::string& arguments, const std::string& job, int* status) {
        const std::string input = dir + ".job";  // beside the directory, out of its listing
        write_whole(input, job);
        std::string out = run_command(
            quote(helper) + " " + arguments + " <" + quote(input) + " 2>/dev/null", status);
        fs::remove(input);
        *status = WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
        return out;
    }
    std::string helper;
};

}  // namespace

TEST_F(PdfHelperProgram, DrawsTheJobAndAnswersItsName) {
    const std::string at = std::to_string(kAt1530);
    int status;
    EXPECT_EQ(run("JOHN-history 1 " + at, "    JOHN\n\xC9\xCD\xBB\n", &status),
              "JOHN-history-20251222-1530.pdf\n");
    EXPECT_EQ(status, kPdfHelperDrawn);
    // The same minute again: a new file, the first one kept.
    EXPECT_EQ(run("JOHN-history 0 " + at, "again\n", &status),
              "JOHN-history-20251222-1530-2.pdf\n");
    EXPECT_EQ(status, kPdfHelperDrawn);
    // A job named like an option is a job.
    EXPECT_EQ(run("--help 0 " + at, "x\n", &status), "--help-20251222-1530.pdf\n");
    EXPECT_EQ(status, kPdfHelperDrawn);
    if (run_command("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext missing";
    std::string first = run_command("pdftotext -layout JOHN-history-20251222-1530.pdf -");
    EXPECT_NE(first.find("JOHN"), std::string::npos) << first;
    EXPECT_NE(first.find("\u2554\u2550\u2557"), std::string::npos) << first;
    std::string second = run_command("pdftotext -layout JOHN-history-20251222-1530-2.pdf -");
    EXPECT_NE(second.find("again"), std::string::npos) << second;
}

TEST_F(PdfHelperProgram, WrongArgumentsAreAUsageError) {
    for (const char* arguments :
         {"", "skins", "skins 0", "skins 0 0 extra", "'' 0 0", "skins 2 0", "skins yes 0",
          "skins 0 ''", "skins 0 12x", "skins 0 0x10", "skins 0 99999999999999999999"}) {
        int status;
        EXPECT_EQ(run(arguments, "x\n", &status), "") << arguments;
        EXPECT_EQ(status, kPdfHelperUsage) << arguments;
    }
    EXPECT_EQ(listing(), "");
}

TEST_F(PdfHelperProgram, AJobItCannotSaveFailsWithTheNameItWouldHaveHad) {
    write_whole(kSkins1530, "keep");
    for (int k = 2; k <= kMaxPdfCopies; ++k)
        write_whole("skins-20251222-1530-" + std::to_string(k) + ".pdf", "");
    int status;
    EXPECT_EQ(run("skins 0 " + std::to_string(kAt1530), "x\n", &status),
              std::string(kSkins1530) + "\n");
    EXPECT_EQ(status, kPdfHelperFailed);
    EXPECT_EQ(read_whole(kSkins1530), "keep");
}

namespace {

// The program's side, with the helper looked up as the program does unless a test points
// the lookup elsewhere. Nobody is asked while it waits (the screen's side is the printout's
// test), so a wait lasts until its limit.
class DrawJobPdf : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        waiter = Waiter{};
    }
    void TearDown() override {
        pdf_helper_lookup = PdfHelperLookup{};
        ConsoleTest::TearDown();
    }
    // A helper of the test's own, beside the directory (out of its listing).
    void fake_helper(const std::string& body, mode_t mode = 0755) {
        script = dir + ".fake-pdf";
        group_file = dir + ".group";
        write_fake_helper(script, group_file, body, mode);
        pdf_helper_lookup.path = script.c_str();
    }
    pid_t group() { return noted_group(group_file); }
    HelperMiss draw(const std::string& job) {
        written[0] = '\0';
        return draw_job_pdf("skins", job.data(), job.size(), false, kAt1530, written,
                            sizeof written);
    }
    std::string script, group_file;
    char written[96];
};

// True when the process is gone; one left behind is ended here, so no test leaves it running.
bool gone_or_ended(pid_t pid) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

// A stand-in for a PDF, enough for the program's check of the helper's answer.
const char kFakePdf[] = "printf '%%PDF-1.4\\n' >";

}  // namespace

TEST_F(DrawJobPdf, TheHelperBesideTheProgramDrawsTheJob) {
    ASSERT_EQ(draw("x\n"), HelperMiss::kNone);
    EXPECT_STREQ(written, kSkins1530);
    EXPECT_EQ(read_whole(kSkins1530).substr(0, 5), "%PDF-");
    ASSERT_EQ(draw("x\n"), HelperMiss::kNone);
    EXPECT_STREQ(written, "skins-20251222-1530-2.pdf");
}

// A full disk: no file may grow past 100 bytes, in the helper too. The helper fails, leaves
// no temporary file, and the job is reported under the name it would have had.
TEST_F(DrawJobPdf, AFullDiskIsReportedAndLeavesNothing) {
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    HelperMiss drawn = draw("x\n");
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(drawn, HelperMiss::kFailed);
    EXPECT_STREQ(written, kSkins1530);
    EXPECT_EQ(listing(), "");
}

// However the helper goes wrong, the job is not drawn, it ends (within the limit the test
// sets, with every process of its group) and says why, under the name the job would get now:
// the first copy that is not there, never an earlier job's PDF. A helper that ends before
// reading the whole job does not end the program.
TEST_F(DrawJobPdf, EveryWayAHelperGoesWrongEndsAndSaysWhy) {
    const std::string answer = std::string("echo ") + kSkins1530;
    struct Case {
        const char* what;
        std::string body;  // the helper's script; empty for no helper at all
        HelperMiss miss;
        const char* written;
        const char* there = nullptr;  // a PDF of an earlier job in the same minute
        mode_t mode = 0755;
    } cases[] = {
        {"no helper", "", HelperMiss::kNotFound, kSkins1530},
        {"no helper, second job", "", HelperMiss::kNotFound, "skins-20251222-1530-2.pdf",
         kSkins1530},
        {"not executable", "cat >/dev/null; " + answer, HelperMiss::kNotExecutable, kSkins1530,
         nullptr, 0644},
        {"ends without reading the job", "exit 0", HelperMiss::kNoPdf, kSkins1530},
        {"fails", "cat >/dev/null; echo skins-20251222-1530-3.pdf; exit 1", HelperMiss::kFailed,
         kSkins1530},
        {"answers nothing", "cat >/dev/null", HelperMiss::kNoPdf, kSkins1530},
        {"answers another file", "cat >/dev/null; echo ../book.pdf", HelperMiss::kNoPdf,
         kSkins1530},
        {"answers without a newline", "cat >/dev/null; printf %s skins-20251222-1530.pdf",
         HelperMiss::kNoPdf, kSkins1530},
        {"names a file it never wrote", "cat >/dev/null; " + answer, HelperMiss::kNoPdf,
         kSkins1530},
        {"names a file that is no PDF",
         "cat >/dev/null; echo text >skins-20251222-1530.pdf; " + answer, HelperMiss::kNoPdf,
         kSkins1530},
        {"names a link to a PDF",
         "cat >/dev/null; " + std::string(kFakePdf) + "real; ln -s real skins-20251222-1530.pdf; " +
             answer,
         HelperMiss::kNoPdf, kSkins1530},
        {"dies", "cat >/dev/null; " + answer + "; kill -9 $$", HelperMiss::kCrashed, kSkins1530},
        {"crashes", "cat >/dev/null; kill -SEGV $$", HelperMiss::kCrashed, kSkins1530},
        {"sleeps", "sleep 60", HelperMiss::kTimedOut, kSkins1530},
        {"leaves a child on its output", "cat >/dev/null; sleep 60 & exit 0", HelperMiss::kNoPdf,
         kSkins1530},
        {"answers without end", "cat >/dev/null; yes", HelperMiss::kNoPdf, kSkins1530},
        {"draws a later copy, a child left on its output",
         "cat >/dev/null; " + std::string(kFakePdf) +
             "skins-20251222-1530-7.pdf; echo skins-20251222-1530-7.pdf; sleep 60 &",
         HelperMiss::kNone, "skins-20251222-1530-7.pdf"},
    };
    signal(SIGPIPE, SIG_DFL);
    wait_limits.helper_ms = 1000;
    const std::string job(300000, 'x');  // more than a pipe holds
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
        if (c.there) write_whole(c.there, "%PDF-1.4\n");
        if (c.body.empty())
            pdf_helper_lookup.path = "/nonexistent/varlo-pdf";
        else
            fake_helper(c.body, c.mode);
        EXPECT_EQ(draw(job), c.miss);
        EXPECT_STREQ(written, c.written);
        if (c.body.empty() || c.mode != 0755) continue;
        ASSERT_GT(group(), 0);
        EXPECT_TRUE(process_group_gone(group()));
        sigset_t pending, mask;
        sigpending(&pending);
        pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        EXPECT_FALSE(sigismember(&pending, SIGPIPE));
        EXPECT_FALSE(sigismember(&mask, SIGPIPE));
    }
    fs::remove(script);
    fs::remove(group_file);
}

// A child of the helper that leaves its process group (setsid) is no escape: the program is the
// reaper of the helper's descendants, and every one of them ends with the helper, however the
// run ended.
TEST_F(DrawJobPdf, AChildThatLeftTheHelpersGroupEndsWithIt) {
    const std::string child_file = dir + ".child";
    struct Case {
        const char* what;
        std::string then;  // what the helper does after it started the child
        HelperMiss miss;
    } cases[] = {
        {"the helper fails", "cat >/dev/null; exit 1", HelperMiss::kFailed},
        {"the helper is stopped at its limit", "sleep 60", HelperMiss::kTimedOut},
    };
    wait_limits.helper_ms = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(child_file);
        fake_helper("setsid sleep 60 </dev/null >/dev/null 2>&1 & echo $! >" + quote(child_file) +
                    "; " + c.then);
        EXPECT_EQ(draw("x\n"), c.miss);
        pid_t child = static_cast<pid_t>(atol(read_whole(child_file).c_str()));
        ASSERT_GT(child, 0);
        EXPECT_TRUE(gone_or_ended(child)) << "the child that called setsid still runs";
    }
    fs::remove(child_file);
}

// A helper stopped at its limit in the middle of its PDF leaves no temporary behind.
TEST_F(DrawJobPdf, AHelperStoppedMidwayLeavesNoTemporary) {
    wait_limits.helper_ms = 300;
    fake_helper("cat >/dev/null; echo part >.skins-20251222-1530.pdf.$$.1.tmp; sleep 60");
    EXPECT_EQ(draw("x\n"), HelperMiss::kTimedOut);
    for (const auto& e : fs::directory_iterator("."))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// The reasons in words, as both programs' messages show them.
TEST(HelperMissText, SaysWhyInAFewWords) {
    struct Case {
        HelperMiss miss;
        int limit_ms;
        const char* text;
    } cases[] = {
        {HelperMiss::kNotFound, 5000, "varlo-pdf not found"},
        {HelperMiss::kNotExecutable, 5000, "varlo-pdf not executable"},
        {HelperMiss::kFailed, 5000, "varlo-pdf failed"},
        {HelperMiss::kCrashed, 5000, "varlo-pdf crashed"},
        {HelperMiss::kTimedOut, 5000, "took longer than 5 s"},
        {HelperMiss::kTimedOut, 300, "took longer than 0.3 s"},
        {HelperMiss::kGaveUp, 5000, "gave up"},
        {HelperMiss::kNoPdf, 5000, "varlo-pdf gave no PDF"},
        {HelperMiss::kNoSvg, 5000, "varlo-pdf gave no SVG"},
    };
    for (const Case& c : cases) {
        wait_limits.helper_ms = c.limit_ms;
        char text[64];
        helper_miss_text(c.miss, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    wait_limits = WaitLimits{};
}

// An answer that never ends stops at the cap: the output gets exactly cap bytes and never
// more, and the helper is stopped with its group long before its limit.
TEST_F(DrawJobPdf, AnAnswerPastItsCapStopsTheHelper) {
    fake_helper("cat >/dev/null; yes");
    size_t got = 0;
    HelperOutput count{[](void* n, const char*, size_t more) { *static_cast<size_t*>(n) += more; },
                       &got};
    char* argv[] = {const_cast<char*>("varlo-pdf"), nullptr};
    HelperRun run = run_pdf_helper(script.c_str(), argv, "x", 1, count, 1000, "a test");
    EXPECT_EQ(run.miss, HelperMiss::kNoPdf);
    EXPECT_EQ(got, 1000u);
    EXPECT_TRUE(process_group_gone(group()));
}

// The caller's work meanwhile is done once, after the helper has had all of its input (more
// than the program's pipe to it holds, 1 MiB at most) and while it still runs; its answer is
// then taken whole. A helper that ends without its input gets no such work done.
TEST_F(DrawJobPdf, TheCallersWorkMeanwhileComesOnceAfterTheInput) {
    struct Seen {
        std::string count_file, group_file;
        int calls = 0;
        std::string count;     // the input's length as the helper counted it, once it had all
        bool running = false;  // the helper's group was there during the work
    };
    Seen seen;
    seen.count_file = dir + ".count";
    seen.group_file = dir + ".group";
    HelperMeanwhile work{[](void* context) {
                             Seen& s = *static_cast<Seen*>(context);
                             ++s.calls;
                             s.running = kill(-noted_group(s.group_file), 0) == 0;
                             for (int i = 0; i < 200 && s.count.empty(); ++i) {
                                 s.count = read_whole(s.count_file);
                                 if (s.count.empty()) usleep(10000);
                             }
                         },
                         &seen};
    std::string answer;
    HelperOutput take{[](void* a, const char* bytes, size_t n) {
                          static_cast<std::string*>(a)->append(bytes, n);
                      },
                      &answer};
    const std::string input(4 << 20, 'x');
    char* argv[] = {const_cast<char*>("varlo-pdf"), nullptr};

    fake_helper("wc -c <&0 | tr -d ' ' >" + quote(seen.count_file) + "; sleep 0.3; echo drawn");
    HelperRun run = run_pdf_helper(script.c_str(), argv, input.data(), input.size(), take, 1000,
                                   "a test", work);
    EXPECT_EQ(run.miss, HelperMiss::kNone);
    EXPECT_TRUE(run.fed);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.running);
    EXPECT_EQ(seen.count, std::to_string(input.size()) + "\n");
    EXPECT_EQ(answer, "drawn\n");

    seen.calls = 0;
    fake_helper("exit 1");
    run = run_pdf_helper(script.c_str(), argv, input.data(), input.size(), take, 1000, "a test",
                         work);
    EXPECT_EQ(run.miss, HelperMiss::kNone);
    EXPECT_EQ(run.status, kPdfHelperFailed);
    EXPECT_FALSE(run.fed);
    EXPECT_EQ(seen.calls, 0);
    fs::remove(seen.count_file);
}

// A helper started before its input runs while the caller still works, and its limit counts
// from its run, not from its start; one started and never run ends with its whole group, a
// child that left the group too.
TEST_F(DrawJobPdf, AHelperStartedEarlyLoadsMeanwhileAndOneNeverRunEnds) {
    wait_limits.helper_ms = 300;
    std::string answer;
    HelperOutput take{[](void* a, const char* bytes, size_t n) {
                          static_cast<std::string*>(a)->append(bytes, n);
                      },
                      &answer};
    char* argv[] = {const_cast<char*>("varlo-pdf"), nullptr};
    fake_helper("cat >/dev/null; echo drawn");
    {
        StartedHelper helper;
        ASSERT_EQ(helper.start(script.c_str(), argv), 0);
        EXPECT_TRUE(helper.started());
        for (int i = 0; i < 100 && group() == 0; ++i) usleep(10000);
        EXPECT_GT(group(), 0) << "the helper did not run before its input";
        usleep(400 * 1000);  // longer than the limit, before the run
        HelperRun run = helper.run("x", 1, take, 1000, "a test");
        EXPECT_EQ(run.miss, HelperMiss::kNone);
        EXPECT_TRUE(run.fed);
        EXPECT_EQ(answer, "drawn\n");
        EXPECT_FALSE(helper.started());
        EXPECT_EQ(helper.run("x", 1, take, 1000, "a test").miss, HelperMiss::kFailed)
            << "a helper runs once";
    }

    const std::string child_file = dir + ".child";
    fake_helper("setsid sleep 60 </dev/null >/dev/null 2>&1 & echo $! >" + quote(child_file) +
                "; cat >/dev/null; sleep 60");
    pid_t child = 0;
    {
        StartedHelper helper;
        ASSERT_EQ(helper.start(script.c_str(), argv), 0);
        for (int i = 0; i < 100 && child <= 0; ++i, usleep(10000))
            child = static_cast<pid_t>(atol(read_whole(child_file).c_str()));
        ASSERT_GT(child, 0);
    }
    EXPECT_TRUE(process_group_gone(group()));
    EXPECT_TRUE(gone_or_ended(child)) << "the child that called setsid still runs";
    fs::remove(child_file);
    wait_limits = WaitLimits{};
}

// The helper gets its two pipes and /dev/null, and nothing else of the program's: not the
// folder's lock, not a descriptor left open without close-on-exec, not the program's standard
// error, where its own messages would reach the terminal.
TEST_F(DrawJobPdf, TheHelperHasOnlyItsPipesAndDevNull) {
    ASSERT_EQ(claim_folder(), FolderAccess::kHolder);
    int leaked = open(".", O_RDONLY);
    ASSERT_GE(leaked, 0);
    fake_helper(
        "(ls -l /proc/$$/fd/ >fds.txt)\n"
        "echo 'varlo-pdf: a message' >&2\n"
        "cat >/dev/null; printf %%PDF- >skins-20251222-1530.pdf; echo skins-20251222-1530.pdf");
    fflush(stderr);
    int saved_stderr = dup(STDERR_FILENO);
    int caught = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(caught, STDERR_FILENO);
    HelperMiss drawn = draw("x\n");
    dup2(saved_stderr, STDERR_FILENO);
    close(saved_stderr);
    close(caught);
    close(leaked);
    release_folder();
    EXPECT_EQ(drawn, HelperMiss::kNone);
    EXPECT_EQ(read_whole("stderr.txt"), "");
    // "lr-x------ 1 root root 64 ... 0 -> pipe:[123]": each descriptor and what it is.
    std::map<int, std::string> fds;
    std::istringstream lines(read_whole("fds.txt"));
    for (std::string line; std::getline(lines, line);) {
        size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        size_t number = line.rfind(' ', arrow - 1) + 1;
        std::string target = line.substr(arrow + 4);
        if (target == script) continue;  // the shell reading its script
        fds[std::stoi(line.substr(number, arrow - number))] = target;
    }
    ASSERT_EQ(fds.size(), 3u) << read_whole("fds.txt");
    EXPECT_EQ(fds[0].rfind("pipe:", 0), 0u) << fds[0];
    EXPECT_EQ(fds[1].rfind("pipe:", 0), 0u) << fds[1];
    EXPECT_EQ(fds[2], "/dev/null");
}
