// The rescue hook run on a hang-up, and the rescue files an earlier run left.
#include "storage/rescue.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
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
