// The folder the CSV files go to. Each file is written whole by the file layer's one writer
// (a new temporary file and a rename), so whatever stands under a CSV's name (a link above
// all) is replaced or left alone, never opened: nothing outside the folder is ever written.
#pragma once
#include <string>

#include "storage/files.h"

class ExportFolder {
  public:
    ExportFolder() = default;
    ~ExportFolder();
    ExportFolder(const ExportFolder&) = delete;
    ExportFolder& operator=(const ExportFolder&) = delete;

    // Opens the folder at path, making it when missing, and removes the temporaries that an
    // export killed in the middle of a write left there. With follow_link false a path that
    // is a link is refused (errno ELOOP). False with errno set when it cannot be used.
    bool open(const char* path, bool follow_link);

    enum class Outcome {
        kWritten,       // the file holds text
        kAlreadyThere,  // not replacing, and something is there under the name
        kFolderThere,   // replacing, but a folder is there under the name
        kFailed,        // the errno value in *error says why; nothing was left behind
    };
    // Writes text as the file name of the folder. Without replace anything at all under the
    // name (a file, a link even to nothing, a folder) is kept; with it everything but a
    // folder is replaced.
    // *inode (when given) is the written file's number on its file system.
    Outcome write(const char* name, const std::string& text, bool replace, int* error,
                  unsigned long long* inode = nullptr);

    // A file written whole beside its name and not yet under it, so that the list of the
    // export's files can name it (file.inode) before it appears.
    struct Staged {
        WholeFile file;        // the temporary: open until sealed, then synced and closed
        bool replace = false;  // put over whatever file is there, else only where none is
    };
    // Writes text as the temporary for name (kWritten: staged), its write-back started but
    // not waited for: many files staged are then sealed one after another, and the disk is
    // waited for about once. Outcomes as write's, but a name taken (without replace) is told
    // again by place, which looks once more.
    Outcome stage(const char* name, const std::string& text, bool replace, int* error,
                  Staged& staged);
    // Syncs and closes a staged file (kWritten), or removes its temporary on failure: a file
    // is sealed before anything names it or puts it under its name.
    Outcome seal(Staged& staged, int* error);
    // Puts a sealed file under its name, or removes its temporary on failure.
    Outcome place(Staged& staged, int* error);
    // Removes a staged file's temporary (nothing once placed).
    static void discard(Staged& staged);

    enum class Found {
        kRead,     // text holds the file
        kMissing,  // nothing under the name
        kLink,     // a link, not followed
        kOther,    // no regular file, or longer than the cap
        kFailed,   // could not be read; the errno value in *error
    };
    // Reads the regular file name of the folder, at most cap bytes, never through a link.
    Found read(const char* name, size_t cap, std::string& text, int* error);
    // The number of the regular file name (no link) on its file system; false when there is
    // none.
    bool inode_of(const char* name, unsigned long long* inode);
    // Removes name when it is still the regular file of that number. False with errno set
    // when it is not (ESTALE: another file is there now) or cannot be removed.
    bool remove_if_same(const char* name, unsigned long long inode);
    // Brings the folder's renames and removals to the disk: once, after the last of them.
    void sync();
    // Whether path is a link whose target is missing.
    static bool dangling_link(const char* path);

  private:
    int fd_ = -1;  // the folder, or -1
};
