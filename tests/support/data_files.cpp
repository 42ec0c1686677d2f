// Checks of a directory of data files shared by the fault tests and the fuzz targets.
#include "tests/support/data_files.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

// Judges a data directory by file sizes: directory_names lists the entries, directory_files reads
// them, and wrong_sizes compares each length with what exact_size demands of the name. The full
// names are tested before the ".seq" ending, since two of them share it. A name of no known kind
// is expected to have 0 bytes.
size_t exact_size(const std::string& name) {
    if (strcasecmp(name.c_str(), "pl_names.seq") == 0) return 360;
    if (strcasecmp(name.c_str(), "co_names.seq") == 0) return 2280;
    if (strcasecmp(name.c_str(), "places.rnd") == 0) return 58680;
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".seq") == 0) return 14880;
    return 0;
}

bool is_save_temporary(const std::string& name) {
    // At least 6 characters, so that something stands between the leading dot and ".tmp": ".a.tmp"
    // passes, "..tmp" does not.
    return name.size() > 5 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

std::set<std::string> directory_names(const std::string& dir) {
    std::set<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return names;
    while (const dirent* entry = readdir(d)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    closedir(d);
    return names;
}

std::map<std::string, std::string> directory_files(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const std::string& name : directory_names(dir)) {
        // The entry is made before any check, so a directory, a FIFO or an unreadable file stays
        // in the map with empty contents.
        std::string& bytes = files[name];
        // Only regular files have contents to read; opening a FIFO would wait for a writer.
        std::error_code error;
        if (!std::filesystem::is_regular_file(dir + "/" + name, error)) continue;
        FILE* f = fopen((dir + "/" + name).c_str(), "rb");
        if (f == nullptr) continue;
        char chunk[1 << 16];
        while (size_t n = fread(chunk, 1, sizeof chunk, f)) bytes.append(chunk, n);
        fclose(f);
    }
    return files;
}

std::string wrong_sizes(const std::string& dir) {
    std::string wrong;
    for (const auto& [name, bytes] : directory_files(dir)) {
        if (bytes.size() != exact_size(name)) {
            wrong += name + " (" + std::to_string(bytes.size()) + ")\n";
        }
    }
    return wrong;
}

std::string make_scratch_dir(bool in_memory) {
    for (std::string base : {"/dev/shm", "/tmp"}) {
        if (base == "/dev/shm" && !in_memory) continue;
        std::string pattern = base + "/varlo-faults-XXXXXX";
        // mkdtemp replaces the X's in place, so pattern holds the real name on success; when
        // /dev/shm fails, the loop goes on to /tmp.
        if (mkdtemp(pattern.data()) != nullptr) return pattern;
    }
    throw std::runtime_error("no scratch directory");
}
