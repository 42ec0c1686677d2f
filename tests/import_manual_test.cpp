// The header names varlo-import(1) lists are the names the import knows, no more, no fewer.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "import/csv_read.h"

namespace {

namespace fs = std::filesystem;

const fs::path kManual = fs::path(__FILE__).parent_path().parent_path() / "docs/varlo-import.1";

// A name as the manual writes it ("Men\'s rating", "Hole N \- Strokes") as the key the
// table holds: troff's escapes undone, the hole's number N as "#".
std::string manual_key(std::string name) {
    for (const char* escape : {"\\-", "\\(aq"}) {
        const char* plain = escape[1] == '-' ? "-" : "'";
        for (size_t at; (at = name.find(escape)) != std::string::npos;)
            name.replace(at, strlen(escape), plain);
    }
    std::string key;
    std::istringstream words(name);
    for (std::string word; words >> word;) key += word == "N" ? "#" : header_key(word);
    return key;
}

// The names the manual's COLUMNS section lists, by kind: the first line after each field's
// ".B" (or ".BR") line under ".TP", the names split at ", ", its last "." dropped.
std::map<FileKind, std::set<std::string>> manual_names() {
    std::ifstream in(kManual);
    std::map<FileKind, std::set<std::string>> names;
    std::string line, previous, before;
    bool in_columns = false;
    FileKind kind = FileKind::kUnknown;
    while (std::getline(in, line)) {
        if (line.starts_with(".SH")) in_columns = line == ".SH COLUMNS";
        if (in_columns && line == ".SS Games") kind = FileKind::kGames;
        if (in_columns && line == ".SS Courses") kind = FileKind::kCourses;
        if (in_columns && line == ".SS Rosters") kind = FileKind::kRoster;
        bool field_line = previous.starts_with(".B") && before == ".TP";
        if (in_columns && kind != FileKind::kUnknown && field_line) {
            EXPECT_TRUE(line.ends_with(".")) << line;
            line = line.substr(0, line.size() - 1);
            for (size_t from = 0; from <= line.size();) {
                size_t end = line.find(", ", from);
                if (end == std::string::npos) end = line.size();
                names[kind].insert(manual_key(line.substr(from, end - from)));
                from = end + 2;
            }
        }
        before = previous, previous = line;
    }
    return names;
}

TEST(ImportManual, ListsExactlyTheHeaderNamesTheImportKnows) {
    ASSERT_TRUE(fs::exists(kManual)) << kManual;
    std::map<FileKind, std::set<std::string>> listed = manual_names();
    for (FileKind kind : {FileKind::kGames, FileKind::kCourses, FileKind::kRoster}) {
        std::vector<std::string> keys = known_header_keys(kind);
        std::set<std::string> known(keys.begin(), keys.end());
        SCOPED_TRACE(int(kind));
        for (const std::string& k : known)
            EXPECT_TRUE(listed[kind].count(k)) << k << " is known but not in the manual";
        for (const std::string& k : listed[kind])
            EXPECT_TRUE(known.count(k)) << k << " is in the manual but not known";
    }
}

}  // namespace
