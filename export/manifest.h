// The export's list of the files it wrote into its folder, kept there as a hidden file, so
// that a later export removes what it no longer writes (a removed or renamed player's page)
// and never a file it did not write. Pure text; the export folder reads and writes it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kManifestName[] = ".varlo-export";
// A list longer than this is no list of the export's (40 players' files are about 4 KiB).
inline constexpr size_t kManifestCap = 64 * 1024;

// A file the export wrote: its name in the folder and the file's number on its file system
// when it was written, so a file put there since under the same name is not taken for it.
struct ManifestEntry {
    std::string name;
    unsigned long long inode = 0;
};

enum class ManifestFault {
    kNone,     // read: every entry names a file of the folder itself
    kDamaged,  // not of the form: another first line, a line that is no entry
    kOutside,  // an entry names a path outside the folder ("../x", "a/b", "/etc/passwd")
};
// Reads the list's text into entries; on a fault entries is left empty and *bad (when given)
// is the offending name or line.
ManifestFault read_manifest(std::string_view text, std::vector<ManifestEntry>& entries,
                            std::string* bad = nullptr);
std::string manifest_text(const std::vector<ManifestEntry>& entries);

// What made a file of the export, by its name: a run removes the files of an earlier one
// only of the kinds it writes itself, so a run for the CSV files alone keeps the pages.
enum class ExportKind { kCsv, kChart, kPage, kOther };
ExportKind export_kind(std::string_view name);
