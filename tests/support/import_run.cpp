// varlo-import's command line run inside the test, its two streams kept in memory.
#include "tests/support/import_run.h"

#include <cstring>
#include <filesystem>

#include "export/csv_export.h"
#include "import/command.h"
#include "tests/support/data_files.h"
#include "tests/support/memory_stream.h"
#include "tests/support/seed_book.h"

// Runs the importer in-process and reads back what it left in the current folder, which must be
// the test's own because the book's files are named by relative paths. The argument strings are
// taken by value, so argv can point at writable text that outlives the call.
Imported import_with(std::vector<std::string> args) {
    std::vector<char*> argv;
    std::string program = "varlo-import";
    argv.push_back(program.data());
    for (std::string& a : args) argv.push_back(a.data());
    MemoryStream out, err;
    int status = import_command(static_cast<int>(argv.size()), argv.data(), out.f, err.f);
    std::string out_text = out.close();
    return {status, out_text, err.close()};
}

std::map<std::string, std::string> book_files() {
    std::map<std::string, std::string> files = directory_files(".");
    files.erase(".varlo.lock");
    // Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
    for (auto it = files.begin(); it != files.end();)
        it = it->first.ends_with(".csv") || std::filesystem::is_directory(it->first)
                 ? files.erase(it)
                 : std::next(it);
    return files;
}

std::vector<GameLine> games_of(const std::string& player) {
    std::string book = read_whole(player + ".seq");
    std::vector<GameLine> lines;
    // A missing file reads as empty text and gives no lines; a tail shorter than one record is
    // left out.
    for (size_t at = 0; at + sizeof(GameLine) <= book.size(); at += sizeof(GameLine)) {
        GameLine g;
        memcpy(&g, book.data() + at, sizeof g);
        // Handicap 0 marks a line out of use, and reading stops at the first one, so games after
        // such a gap are not returned.
        if (g.running_handicap == 0) break;
        lines.push_back(g);
    }
    return lines;
}

std::string unpadded(const char* text, size_t size) {
    std::string t(text, strnlen(text, size));
    // For a text of blanks only, find_last_not_of gives npos, and adding 1 wraps to 0, so the
    // result is empty.
    return t.substr(0, t.find_last_not_of(' ') + 1);
}

bool export_into(const char* dir, std::string* report) {
    MemoryStream stream;
    ExportOptions options;
    options.out_dir = dir;
    options.out_dir_given = true;
    int status = export_book(options, stream.f);
    *report = stream.close();
    return status == 0;
}

bool seed_four_games() {
    if (!seed_book(".")) return false;
    write_whole("MARY.seq", read_whole("JOHN.seq"));
    write_whole("g.csv",
                "Player,Date,Course,Strokes\r\nJOHN,1/2/2026,COURSE 01,80\r\n"
                "MARY,1/2/2026,COURSE 01,81\r\nPETE,1/2/2026,COURSE 01,82\r\n"
                "ZOE,1/2/2026,COURSE 01,83\r\n");
    return true;
}
