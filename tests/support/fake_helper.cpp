// Fake PDF helpers and the check that a helper's process group is gone.
#include "tests/support/fake_helper.h"

#include <dirent.h>
#include <limits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "helper/pdf_helper.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/shell.h"

void write_fake_helper(const std::string& path, const std::string& group_file,
                       const std::string& body, mode_t mode) {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    unlink(group_file.c_str());
    write_whole(path, "#!/bin/sh\necho $$ >" + quote(group_file) + "\n" + body + "\n");
    chmod(path.c_str(), mode);
}

pid_t noted_group(const std::string& group_file) {
    return static_cast<pid_t>(atol(read_whole(group_file).c_str()));
}

namespace {

// True when a process that has not ended (no zombie) is in the group.
bool group_has_live_process(pid_t group) {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return kill(-group, 0) == 0;
    bool live = false;
    while (dirent* e = readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        std::string stat = read_whole(std::string("/proc/") + e->d_name + "/stat");
        // "pid (comm) state ppid pgrp ...": comm may hold anything, so read from its end.
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long parent = 0, pgrp = 0;
        if (sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &parent, &pgrp) != 3) continue;
        if (pgrp == group && state != 'Z') live = true;
    }
    closedir(proc);
    return live;
}

}  // namespace

bool process_group_gone(pid_t group) {
    if (group <= 0) return false;
    for (int waited = 0; waited < kProgramEndMs; waited += 10) {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (!group_has_live_process(group)) return true;
        usleep(10000);
    }
    return false;
}

std::string built_pdf_helper() {
    char exe[PATH_MAX];
    ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (len <= 0) return "";
    exe[len] = '\0';
    char path[PATH_MAX];
    return find_pdf_helper(exe, path, sizeof path) ? path : "";
}
