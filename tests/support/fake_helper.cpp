// Fake PDF helpers and the check that a helper's process group is gone.
#include "tests/support/fake_helper.h"

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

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

bool process_group_gone(pid_t group) {
    if (group <= 0) return false;
    for (int tries = 0; tries < 500; ++tries) {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (kill(-group, 0) != 0 && errno == ESRCH) return true;
        usleep(10000);
    }
    return false;
}
