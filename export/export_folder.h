// The folder the CSV files go to. Each file is written whole through a new temporary file
// and a rename, so whatever stands under a CSV's name (a link above all) is replaced or
// left alone, never opened: nothing outside the folder is ever written.
#pragma once
#include <string>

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
    Outcome write(const char* name, const std::string& text, bool replace, int* error);

  private:
    int fd_ = -1;         // the folder, or -1
    unsigned temps_ = 0;  // temporary files made so far, for unique names
    int make_temp(const char* name, std::string& temp);
    void remove_stale_temporaries();
    int rename_new(const char* temp, const char* name);
};
