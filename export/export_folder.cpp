// The export folder: opened once as a descriptor, and every file written beside its name by
// the file layer's one writer (a new temporary file, synced, then renamed over the name).
#include "export/export_folder.h"

#include <cerrno>

#include "storage/files.h"

ExportFolder::~ExportFolder() {
    folder_close(fd_);
}

bool ExportFolder::open(const char* path, bool follow_link) {
    int error = 0;
    fd_ = folder_open(path, follow_link, &error);
    if (fd_ < 0) {
        errno = error;
        return false;
    }
    // The temporaries an export killed in the middle of a write left in the folder.
    remove_stale_temporaries(fd_);
    return true;
}

ExportFolder::Outcome ExportFolder::write(const char* name, const std::string& text, bool replace,
                                          int* error, unsigned long long* inode) {
    Staged staged;
    Outcome staging = stage(name, text, replace, error, staged);
    if (staging == Outcome::kWritten) staging = seal(staged, error);
    if (staging != Outcome::kWritten) return staging;
    if (inode != nullptr) *inode = staged.file.inode;
    return place(staged, error);
}

ExportFolder::Outcome ExportFolder::stage(const char* name, const std::string& text, bool replace,
                                          int* error, Staged& staged) {
    // A folder in the way is one whether replacing or not: --force cannot help there.
    if (folder_holds_folder(fd_, name)) return Outcome::kFolderThere;
    // A file replaced keeps its permissions, as an overwrite would have kept them.
    staged.replace = replace;
    int why = whole_file_begin(staged.file, fd_, name, NewFileMode::kUmaskOrOld);
    if (why == 0 && !whole_file_write(staged.file, text.data(), text.size()))
        why = staged.file.error;
    if (why == 0) {
        whole_file_flush_soon(staged.file);
        return Outcome::kWritten;
    }
    whole_file_discard(staged.file);
    *error = why;
    return Outcome::kFailed;
}

ExportFolder::Outcome ExportFolder::seal(Staged& staged, int* error) {
    int why = whole_file_seal(staged.file);  // removes the temporary when it fails
    if (why == 0) return Outcome::kWritten;
    *error = why;
    return Outcome::kFailed;
}

ExportFolder::Outcome ExportFolder::place(Staged& staged, int* error) {
    // The folder is synced once, after the last rename of the run (sync).
    int why = whole_file_place(staged.file, staged.replace ? Placement::kReplace : Placement::kOnlyNew);
    whole_file_discard(staged.file);
    if (why == 0) return Outcome::kWritten;
    if (!staged.replace && why == EEXIST) return Outcome::kAlreadyThere;
    *error = why;
    return Outcome::kFailed;
}

void ExportFolder::discard(Staged& staged) {
    whole_file_discard(staged.file);
}

ExportFolder::Found ExportFolder::read(const char* name, size_t cap, std::string& text,
                                       int* error) {
    switch (int why = folder_read_file(fd_, name, cap, text)) {
        case 0: return Found::kRead;
        case ENOENT: return Found::kMissing;
        case ELOOP: return Found::kLink;
        case ENODEV:
        case EFBIG: return Found::kOther;
        default: *error = why; return Found::kFailed;
    }
}

bool ExportFolder::inode_of(const char* name, unsigned long long* inode) {
    return folder_file_inode(fd_, name, inode) == 0;
}

bool ExportFolder::remove_if_same(const char* name, unsigned long long inode) {
    int why = folder_remove_if_same(fd_, name, inode);
    errno = why;
    return why == 0;
}

void ExportFolder::sync() {
    if (fd_ >= 0) folder_sync(fd_);
}

bool ExportFolder::dangling_link(const char* path) {
    return ::dangling_link(path);
}
