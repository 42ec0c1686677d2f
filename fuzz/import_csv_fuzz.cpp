// Fuzz target of the import's pure half: any bytes as a CSV file. Rows start on lines in
// order, every header matches to columns that lie inside it, a reader keeping only some
// columns gives those cells as the whole rows hold them, a header of no shape says why, and
// a text that code page 437 can hold comes back as the same UTF-8 (composed) from the bytes
// the screen shows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "import/csv_read.h"
#include "text/cp437.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    CsvRows rows;
    std::string error;
    int line = 0;
    if (!read_csv(text, rows, &error, &line)) {
        if (error.empty() || line < 1) abort();
        return 0;
    }
    if (rows.rows.size() != rows.lines.size()) abort();
    for (size_t i = 1; i < rows.lines.size(); ++i)
        if (rows.lines[i] <= rows.lines[i - 1]) abort();
    if (rows.rows.empty()) return 0;
    const std::vector<std::string>& header = rows.rows[0];
    for (FileKind kind : {FileKind::kGames, FileKind::kCourses, FileKind::kRoster}) {
        Columns c;
        if (!match_header(kind, header, {}, c, &error)) continue;
        for (int column : c.of)
            if (column >= int(header.size())) abort();
    }
    if (file_kind(header, {}) == FileKind::kUnknown && shape_refusal(header, {}).empty()) abort();
    // Every other column kept: the kept cells are the whole rows' cells.
    struct Source {
        std::string_view text;
        size_t at = 0;
    } source{text};
    auto read = [](void* context, char* buffer, size_t want) -> long {
        Source& s = *static_cast<Source*>(context);
        size_t n = s.text.size() - s.at < want ? s.text.size() - s.at : want;
        memcpy(buffer, s.text.data() + s.at, n);
        s.at += n;
        return long(n);
    };
    CsvReader reader(read, &source, Encoding::kUtf8);
    std::vector<std::string> cells;
    std::vector<bool> keep(header.size());
    for (size_t i = 0; i < keep.size(); i += 2) keep[i] = true;
    for (size_t r = 0; reader.next(cells, &line); ++r) {
        if (r == 0) reader.keep_columns(keep);
        if (r >= rows.rows.size()) abort();
        for (size_t i = 0; i < cells.size(); ++i)
            if ((r == 0 || keep[i]) && (i >= rows.rows[r].size() || cells[i] != rows.rows[r][i]))
                abort();
    }
    for (const auto& row : rows.rows) {
        for (const std::string& cell : row) {
            std::string bytes;
            if (!to_cp437(cell, bytes, &error)) continue;
            std::string back;
            for (char b : bytes) {
                char u[3];
                back.append(u, cp437_utf8(static_cast<uint8_t>(b), u));
            }
            // A letter and its combining mark come back composed: the same bytes again.
            std::string again;
            bool marks = cell.find_first_of("\xCC\xCD") != std::string::npos;
            if (!to_cp437(back, again, &error) || again != bytes || (!marks && back != cell))
                abort();
            for (char c : shown_bytes(cell))
                if (c < 0x20 || c > 0x7E) abort();
        }
    }
    return 0;
}
