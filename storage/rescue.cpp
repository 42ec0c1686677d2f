// The rescue hook run on a hang-up, and the rescue files an earlier run left.
#include "storage/rescue.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "storage/bounded_wait.h"
#include "storage/files.h"

RescueHook rescue_hook;

void install_rescue(void (*rescue)()) {
    rescue_hook.rescue = rescue;
}

void run_rescue_hook() {
    if (rescue_hook.ran || rescue_hook.rescue == nullptr) return;
    rescue_hook.ran = true;
    Waiter screen = install_waiter(Waiter{});
    rescue_hook.rescue();
    install_waiter(screen);
}

bool is_rescue_file(const char* name) {
    const char* mark = strstr(name, ".save");
    // The last ".save" of the name counts, so a file's own name may hold one.
    for (const char* next = mark; next != nullptr; next = strstr(next + 1, ".save")) mark = next;
    // Only the program's own files are rescued: score files, the two directories, the courses.
    if (mark == nullptr || !data_file_name(name, size_t(mark - name))) return false;
    const char* tail = mark + 5;
    if (*tail == '\0') return true;
    if (*tail != '.' || tail[1] == '\0') return false;
    for (const char* c = tail + 1; *c != '\0'; ++c)
        if (!isdigit(static_cast<unsigned char>(*c))) return false;
    return true;
}

namespace {

// The rescue files found, sorted; the list shows at most this many names.
struct RescueNames {
    char names[16][kMaxFileName];
    int count = 0;
};
RescueNames rescue_names;

}  // namespace

int list_rescue_files(char* list, size_t size) {
    if (size > 0) list[0] = '\0';
    rescue_names.count = 0;
    int total = 0;
    DIR* dir = opendir(".");
    if (dir == nullptr) return 0;
    constexpr int kSlots = sizeof rescue_names.names / sizeof rescue_names.names[0];
    while (const dirent* e = readdir(dir)) {
        struct stat st;
        if (!is_rescue_file(e->d_name) || strlen(e->d_name) >= kMaxFileName ||
            lstat(e->d_name, &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        ++total;
        // Kept in byte order, the smallest names when there are more than the slots.
        int at = rescue_names.count;
        while (at > 0 && strcmp(rescue_names.names[at - 1], e->d_name) > 0) --at;
        if (at == kSlots) continue;
        int last = rescue_names.count < kSlots ? rescue_names.count++ : kSlots - 1;
        memmove(rescue_names.names[at + 1], rescue_names.names[at],
                (last - at) * sizeof rescue_names.names[0]);
        memcpy(rescue_names.names[at], e->d_name, strlen(e->d_name) + 1);  // fits: checked above
    }
    closedir(dir);
    size_t used = 0;
    for (int i = 0; i < rescue_names.count && used < size; ++i) {
        // Each name but the last keeps room for the " +N" that may follow it.
        int rest = total - i - 1;
        size_t need = (i > 0 ? 2 : 0) + strlen(rescue_names.names[i]) +
                      (rest > 0 ? size_t(snprintf(nullptr, 0, " +%d", rest)) : 0);
        if (used + need >= size) {
            if (i == 0)
                snprintf(list, size, "%d files", total);
            else
                snprintf(list + used, size - used, " +%d", total - i);
            break;
        }
        used += size_t(
            snprintf(list + used, size - used, "%s%s", i > 0 ? ", " : "", rescue_names.names[i]));
    }
    return total;
}

// ---- What each rescue was made from ----

namespace {

// The rescues of this run that could not be written, for standard error at the end.
struct RescueFailures {
    char files[8][kMaxFileName];  // the files not rescued
    int errors[8];                // why: errno values
    int count = 0;
};
RescueFailures rescue_failures;

// The note as last read: at most this many bytes count.
constexpr size_t kNoteBytes = 8192;
struct RescueNote {
    char text[kNoteBytes + 1] = "";
    size_t bytes = 0;
};
RescueNote rescue_note;

// One line of the note: "made<TAB>RESCUE<TAB>FILE<TAB>SIZE<TAB>SUM" (SIZE -1 for a file that
// was missing, SUM in hex) or "failed<TAB>FILE<TAB>ERRNO".
struct NoteLine {
    bool made = false;
    char rescue[kMaxFileName] = "";
    char file[kMaxFileName] = "";
    FileStamp stamp;
    int error = 0;
};

// The file a rescue file is of: its name without ".save" or ".save.N".
void rescued_file(const char* rescue, char* file, size_t size) {
    const char* mark = strstr(rescue, ".save");
    for (const char* next = mark; next != nullptr; next = strstr(next + 1, ".save")) mark = next;
    size_t n = mark != nullptr ? size_t(mark - rescue) : strlen(rescue);
    snprintf(file, size, "%.*s", int(n), rescue);
}

// A name that a line of the note can hold: no tab, no line break.
bool notable(const char* name) {
    return strpbrk(name, "\t\n") == nullptr;
}

void read_note() {
    rescue_note = RescueNote{};
    FileRead read = file_read(kRescueNoteFile, rescue_note.text, kNoteBytes);
    rescue_note.bytes = read.state == FileState::kRead ? size_t(read.bytes) : 0;
    rescue_note.text[rescue_note.bytes] = '\0';
}

// Copies the field that starts at p up to the next tab or the line's end into out; p then
// points past it.
bool take(const char*& p, char* out, size_t size) {
    size_t n = strcspn(p, "\t\n");
    if (n == 0 || n >= size) return false;
    memcpy(out, p, n);
    out[n] = '\0';
    p += n;
    if (*p == '\t') ++p;
    return true;
}

// Reads the line of the note that starts at *pos and moves *pos to the next; false at the
// end. A line that reads as neither form comes back as a failure of no file (skipped).
bool next_line(size_t* pos, NoteLine* line) {
    if (*pos >= rescue_note.bytes) return false;
    const char* p = rescue_note.text + *pos;
    const char* end = strchr(p, '\n');
    *pos = end != nullptr ? size_t(end + 1 - rescue_note.text) : rescue_note.bytes;
    *line = NoteLine{};
    char kind[8], size[24], sum[24], error[12];
    if (take(p, kind, sizeof kind) && strcmp(kind, "made") == 0 &&
        take(p, line->rescue, sizeof line->rescue) && take(p, line->file, sizeof line->file) &&
        take(p, size, sizeof size) && take(p, sum, sizeof sum)) {
        line->made = true;
        long long bytes = strtoll(size, nullptr, 10);
        line->stamp = FileStamp{bytes >= 0, bytes >= 0 ? bytes : 0, strtoull(sum, nullptr, 16)};
    } else if (strcmp(kind, "failed") == 0 && take(p, line->file, sizeof line->file) &&
               take(p, error, sizeof error)) {
        line->error = atoi(error);
    } else {
        line->file[0] = '\0';
    }
    return true;
}

}  // namespace

void note_rescue(const FileResult& result) {
    char line[3 * kMaxFileName + 64];
    if (result.ok()) {
        char file[kMaxFileName];
        rescued_file(result.file, file, sizeof file);
        FileStamp then;
        // Nothing written (the file holds it already), or a file this copy never read.
        if (!result.opened || !file_stamp_as_read(file, &then) || !notable(result.file)) return;
        snprintf(line, sizeof line, "made\t%s\t%s\t%lld\t%016llx\n", result.file, file,
                 then.present ? then.size : -1LL, then.sum);
    } else {
        // A copy that never held the folder typed nothing: its refusal is no failure.
        if (result.error == kFolderHeld) return;
        RescueFailures& f = rescue_failures;
        if (f.count < int(sizeof f.errors / sizeof f.errors[0])) {
            snprintf(f.files[f.count], sizeof f.files[0], "%s", result.file);
            f.errors[f.count++] = result.error;
        }
        if (!notable(result.file)) return;
        snprintf(line, sizeof line, "failed\t%s\t%d\n", result.file, result.error);
    }
    // Where even the note cannot be written (a folder not writable) standard error says it.
    file_append(kRescueNoteFile, line, strlen(line));
}

void tell_rescue_failures() {
    for (int i = 0; i < rescue_failures.count; ++i) {
        char file[kMaxFileName];
        // A name's bytes outside printable ASCII never reach the terminal as they are.
        snprintf(file, sizeof file, "%s", rescue_failures.files[i]);
        for (char* c = file; *c; ++c)
            if (*c < 32 || *c > 126) *c = '?';
        char text[kMaxFileName + 96];
        int n = snprintf(text, sizeof text, "varlo: %s not rescued: %s\n", file,
                         file_problem(rescue_failures.errors[i]));
        if (n > 0 && write(STDERR_FILENO, text, std::min(size_t(n), sizeof text - 1)) < 0) {
            // Standard error is gone with the terminal: nothing more can say it.
        }
    }
}

void forget_rescue_failures() {
    rescue_failures = RescueFailures{};
}

bool next_older_rescue(int* at, char* rescue, char* original, size_t size) {
    if (*at == 0) read_note();
    for (; *at < rescue_names.count; ++*at) {
        const char* name = rescue_names.names[*at];
        // The last line of a name counts: an earlier rescue of that name was moved away.
        NoteLine line, made;
        for (size_t pos = 0; next_line(&pos, &line);)
            if (line.made && strcmp(line.rescue, name) == 0) made = line;
        FileStamp now;
        if (!made.made || !file_stamp_now(made.file, &now) || !now.present || now == made.stamp)
            continue;
        snprintf(rescue, size, "%s", name);
        snprintf(original, size, "%s", made.file);
        ++*at;
        return true;
    }
    return false;
}

bool next_failed_rescue(int* at, char* file, size_t size, int* error) {
    if (*at == 0) read_note();
    size_t pos = size_t(*at);
    for (NoteLine line; next_line(&pos, &line);) {
        if (line.made || line.file[0] == '\0') continue;
        *at = int(pos);
        snprintf(file, size, "%s", line.file);
        *error = line.error;
        return true;
    }
    *at = int(pos);
    return false;
}

void tidy_rescue_note() {
    read_note();
    char kept[kNoteBytes + 1];
    size_t used = 0;
    size_t pos = 0;
    for (NoteLine line; next_line(&pos, &line);) {
        struct stat st;
        if (!line.made || lstat(line.rescue, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        used += size_t(snprintf(kept + used, sizeof kept - used, "made\t%s\t%s\t%lld\t%016llx\n",
                                line.rescue, line.file, line.stamp.present ? line.stamp.size : -1LL,
                                line.stamp.sum));
        if (used >= sizeof kept) return;
    }
    if (used == rescue_note.bytes) return;
    if (used == 0) {
        unlink(kRescueNoteFile);
        return;
    }
    file_save(kRescueNoteFile, kept, used);
}
