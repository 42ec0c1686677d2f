// The export's list of its files: a first line that says what it is, then one line a file,
// "INODE NAME", each name a plain file name of the folder.
#include "export/manifest.h"

#include <charconv>

namespace {

const char kFirstLine[] =
    "varlo-export files: a later export removes those it no longer writes; do not edit";

// A name the export gives its files: letters, digits, "_", "-" and ".", not beginning with
// a dot, at most 255 bytes.
bool export_file_name(std::string_view name) {
    if (name.empty() || name.size() > 255 || name[0] == '.') return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

// Whether the name reaches out of the folder: a separator, or the folder's parent.
bool outside_name(std::string_view name) {
    return name.find('/') != std::string_view::npos || name == "..";
}

}  // namespace

ManifestFault read_manifest(std::string_view text, std::vector<ManifestEntry>& entries,
                            std::string* bad) {
    entries.clear();
    auto fail = [&](ManifestFault fault, std::string_view what) {
        entries.clear();
        if (bad != nullptr) *bad = std::string(what);
        return fault;
    };
    size_t end = text.find('\n');
    if (end == std::string_view::npos || text.substr(0, end) != kFirstLine)
        return fail(ManifestFault::kDamaged,
                    text.substr(0, end == std::string_view::npos ? 0 : end));
    text.remove_prefix(end + 1);
    while (!text.empty()) {
        end = text.find('\n');
        if (end == std::string_view::npos) return fail(ManifestFault::kDamaged, text);
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        size_t space = line.find(' ');
        if (space == std::string_view::npos) return fail(ManifestFault::kDamaged, line);
        ManifestEntry e;
        auto [ptr, ec] = std::from_chars(line.data(), line.data() + space, e.inode);
        if (ec != std::errc() || ptr != line.data() + space || space == 0)
            return fail(ManifestFault::kDamaged, line);
        std::string_view name = line.substr(space + 1);
        if (outside_name(name)) return fail(ManifestFault::kOutside, name);
        if (!export_file_name(name)) return fail(ManifestFault::kDamaged, name);
        e.name = std::string(name);
        entries.push_back(std::move(e));
    }
    return ManifestFault::kNone;
}

std::string manifest_text(const std::vector<ManifestEntry>& entries) {
    std::string text = std::string(kFirstLine) + "\n";
    for (const ManifestEntry& e : entries) text += std::to_string(e.inode) + " " + e.name + "\n";
    return text;
}

ExportKind export_kind(std::string_view name) {
    if (name.ends_with(".csv")) return ExportKind::kCsv;
    if (name.ends_with(".pdf") || name.ends_with(".svg")) return ExportKind::kChart;
    if (name.ends_with(".html") || name.ends_with(".css")) return ExportKind::kPage;
    return ExportKind::kOther;
}
