// What the programs ask the system of files outside the data files' own rules: the program's
// own file and its helper's, a folder named by its path, a name with nothing under it, and the
// processes listed under /proc. The file layer is still the one place that looks.
#pragma once
#include <cstddef>

// The path of the program that runs (/proc/self/exe); false when the system does not say.
bool own_program_file(char* path, size_t size);
// True when path is a regular file (through links) that this process may run.
bool is_executable_file(const char* path);
// True when nothing is at path (nor the folder it would be in), through links.
bool nothing_at(const char* path);
// True when path is a folder, through links.
bool is_folder(const char* path);
// The device and number of the folder at path, through links: false when no folder is there.
// Two looks that give the same pair saw the same folder.
bool folder_identity(const char* path, unsigned long long* device, unsigned long long* inode);
// True when nothing at all, not even a link, stands under exactly this name in the current
// directory.
bool name_free(const char* name);
// The processes whose parent is parent, at most cap of them, into pids: their count. None
// when /proc cannot be read.
int child_processes(long parent, long* pids, int cap);
