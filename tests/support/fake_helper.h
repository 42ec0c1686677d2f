// Fake PDF helpers that tests write as small shell scripts, the check that one has gone with
// every process of its group, and the real helper built beside the test binaries.
#pragma once
#include <sys/types.h>

#include <string>

// A shell script at path that notes its process group in group_file (its own process id: a
// helper leads a session of its own) and then runs body.
void write_fake_helper(const std::string& path, const std::string& group_file,
                       const std::string& body, mode_t mode = 0755);
// The group that a fake helper noted in group_file; 0 when it did not run.
pid_t noted_group(const std::string& group_file);
// True once no process of the group is left but zombies, looking again within the kit's bound
// for an end (kProgramEndMs): a killed process ends when the system gets to it. The test process is the reaper of the orphans of
// the helpers it starts and reaps them here.
bool process_group_gone(pid_t group);
// The real helper as the program finds it beside the running test binary; "" when none.
std::string built_pdf_helper();
