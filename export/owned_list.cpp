// The export's own files in its folder, from one run to the next.
#include "export/owned_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "text/shown_text.h"

// Clears the state of any previous run first, so each path that returns early leaves before_
// empty: owns and listed then answer false for every name, and finish finds nothing to remove.
void OwnedFiles::load(ExportFolder& folder, const std::string& shown_dir, FILE* report) {
    before_.clear();
    meant_.clear();
    written_.clear();
    std::string text;
    int error = 0;
    std::string path = shown_bytes(shown_dir + "/" + kManifestName);
    auto distrust = [&](const std::string& why) {
        fprintf(report, "varlo-export: %s: %s, not trusted; no file of an earlier export removed\n",
                path.c_str(), why.c_str());
    };
    switch (folder.read(kManifestName, kManifestCap, text, &error)) {
        // No list is the normal case of a first export, so nothing is reported.
        case ExportFolder::Found::kMissing: return;
        case ExportFolder::Found::kLink: distrust("is a link"); return;
        case ExportFolder::Found::kOther: distrust("is no list of the export's files"); return;
        case ExportFolder::Found::kFailed: distrust(strerror(error)); return;
        case ExportFolder::Found::kRead: break;
    }
    std::string bad;
    // On a fault read_manifest leaves before_ empty, so one bad entry disowns the whole list, not
    // just itself.
    switch (read_manifest(text, before_, &bad)) {
        case ManifestFault::kNone: break;
        case ManifestFault::kDamaged: distrust("damaged"); break;
        case ManifestFault::kOutside:
            distrust("names " + shown_bytes(bad) + ", outside the folder");
            break;
    }
}

bool OwnedFiles::owns(ExportFolder& folder, const std::string& name) const {
    unsigned long long inode = 0;
    if (!listed(name) || !folder.inode_of(name.c_str(), &inode)) return false;
    // A run ended before its final list leaves a name listed with the old and the new file.
    return std::any_of(before_.begin(), before_.end(), [&](const ManifestEntry& e) {
        // Name and number must match in the same entry. With A listed as 10 and 20, a file A
        // numbered 20 is owned, one numbered 30 is not.
        return e.name == name && e.inode == inode;
    });
}

bool OwnedFiles::listed(const std::string& name) const {
    return std::any_of(before_.begin(), before_.end(),
                       [&](const ManifestEntry& e) { return e.name == name; });
}

bool OwnedFiles::promise(ExportFolder& folder, const std::vector<ExportFolder::Staged>& staged,
                         int* error) {
    // A copy, so before_ still holds only the earlier run's files when finish compares against it.
    std::vector<ManifestEntry> list = before_;
    for (const ExportFolder::Staged& s : staged) list.push_back({s.file.name, s.file.inode});
    return write_list(folder, list, error);
}

bool OwnedFiles::write_list(ExportFolder& folder, std::vector<ManifestEntry>& list, int* error) {
    std::sort(list.begin(), list.end(), [](const ManifestEntry& a, const ManifestEntry& b) {
        return a.name < b.name || (a.name == b.name && a.inode < b.inode);
    });
    switch (folder.write(kManifestName, manifest_text(list), true, error)) {
        case ExportFolder::Outcome::kWritten: return true;
        case ExportFolder::Outcome::kFolderThere: *error = EISDIR; return false;
        default: return false;
    }
}

void OwnedFiles::meant(const std::string& name) {
    meant_.push_back(name);
}

void OwnedFiles::wrote(const std::string& name, unsigned long long inode) {
    // A name written again takes the newest number, which keeps written_ to one entry per name.
    for (ManifestEntry& e : written_)
        if (e.name == name) {
            e.inode = inode;
            return;
        }
    written_.push_back({name, inode});
}

bool OwnedFiles::finish(ExportFolder& folder, const bool kinds[4], bool remove, Left& left,
                        int* error) {
    // Starting from the written files makes in_list skip every name this run replaced, so a new
    // file is never removed on account of its old entry.
    std::vector<ManifestEntry> list = written_;
    auto in_list = [&](const std::string& name) {
        return std::any_of(list.begin(), list.end(),
                           [&](const ManifestEntry& e) { return e.name == name; });
    };
    for (const ManifestEntry& e : before_) {
        if (in_list(e.name)) continue;
        unsigned long long now = 0;
        // Gone, or another file there now: no longer the export's.
        if (!folder.inode_of(e.name.c_str(), &now) || now != e.inode) continue;
        // A name that was meant but not written still has its earlier file in place; that file
        // stays, and stays listed.
        bool still_meant = std::find(meant_.begin(), meant_.end(), e.name) != meant_.end();
        if (still_meant || !kinds[static_cast<int>(export_kind(e.name))]) {
            list.push_back(e);  // written by the earlier run and not replaced by this one
            continue;
        }
        // Files kept or not removable go back into the list, so a later run still owns them and
        // can try again.
        if (!remove) {
            left.kept.push_back(e.name);
            list.push_back(e);
        } else if (folder.remove_if_same(e.name.c_str(), e.inode)) {
            left.removed.push_back(e.name);
        } else {
            left.failed.push_back(e.name + ": " + strerror(errno));
            list.push_back(e);
        }
    }
    // Written after the removals, so the list names what is really left. If the run ends before
    // this, entries of removed files linger harmlessly: the number check above passes over them
    // next time.
    return write_list(folder, list, error);
}
