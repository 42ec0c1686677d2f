// The files an export owns in its folder: those its list (export/manifest.h) names that are
// still the very files it wrote. Read at the start of a run, written again before the run's
// files are put in place (naming both the earlier and the new files, so a name may be listed
// twice for a moment), told of each file placed, and at the end the files of the earlier run
// that this one no longer writes are removed (or, without leave to replace, named) and the
// new list written.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "export/export_folder.h"
#include "export/manifest.h"

class OwnedFiles {
  public:
    // Reads the folder's list; a list that is damaged, a link, no regular file or names a
    // path outside the folder is told on report (the folder shown as shown_dir) and not
    // trusted: nothing of it is removed or replaced as the export's own.
    void load(ExportFolder& folder, const std::string& shown_dir, FILE* report);
    // Whether name is, now, the file the earlier run wrote under it.
    bool owns(ExportFolder& folder, const std::string& name) const;
    // Whether the earlier run's list names name (whatever is there now).
    bool listed(const std::string& name) const;
    // Before the run's files are put under their names: the list written with the earlier
    // run's files and the staged ones (their temporaries' numbers, which the files keep), so
    // an export ended at any moment leaves a list that owns every file it placed. False with
    // *error set when the list could not be written.
    bool promise(ExportFolder& folder, const std::vector<ExportFolder::Staged>& staged,
                 int* error);
    // The run means to write name (whether it then can or not).
    void meant(const std::string& name);
    // The run wrote name, now the file of that number.
    void wrote(const std::string& name, unsigned long long inode);

    // What finish did with the earlier run's files that this one no longer writes.
    struct Left {
        std::vector<std::string> removed;  // removed
        std::vector<std::string> kept;     // kept: no leave to remove them
        std::vector<std::string> failed;   // could not be removed, with the reason
    };
    // The earlier run's files of the kinds this run writes (kinds[ExportKind]) that it no
    // longer writes are removed when remove is true, else kept and listed; then the new list
    // (the files written, and the earlier run's files still there that were not removed) is
    // written. False with *error set when the list could not be written.
    bool finish(ExportFolder& folder, const bool kinds[4], bool remove, Left& left, int* error);

  private:
    // Writes list, sorted, as the folder's list.
    static bool write_list(ExportFolder& folder, std::vector<ManifestEntry>& list, int* error);

    std::vector<ManifestEntry> before_;   // the earlier run's files, when its list is trusted
    std::vector<std::string> meant_;      // the names this run writes
    std::vector<ManifestEntry> written_;  // the files this run wrote
};
