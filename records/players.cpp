// The player directory and its file "pl_names.seq"; start-up also blanks
// and loads the course directory here, from "co_names.seq".
#include "records/players.h"

#include <algorithm>
#include <cstring>

#include "records/book_state.h"
#include "records/course_directory.h"
#include "storage/files.h"

// Keeps the table of player names in the same bytes as its file, so loading and saving move the
// whole array at once. At start-up blank_names clears both directories, then load_player_names
// fills them. Names are stored padded to 8 characters and a zero; player_name strips the padding
// and padded_player_name puts it back. Changing or sorting the table writes nothing to disk until
// a save is called.
PlayerDirectory player_directory;

const PlayerDirectory& players() {
    return player_directory;
}

void set_player_name(int slot, const char (&name)[9]) {
    if (slot < 0 || slot >= kPlayers) return;
    // Copies all 9 bytes, so the caller must have padded the name already.
    memcpy(player_directory.names[slot], name, sizeof name);
}

void PlayerDirectory::reset() {
    for (auto& name : names) {
        memset(name, ' ', sizeof name - 1);
        name[sizeof name - 1] = '\0';
    }
}

namespace {

const char* const kNamesFile = kPlayerNamesFile;

void blank_text(char* text, size_t width) {
    memset(text, ' ', width);
    text[width] = '\0';
}

void blank_names_only() {
    player_directory.reset();
}

bool is_empty(const char* entry) {
    // The first character alone decides, so a name that began with a blank would count as an empty
    // slot.
    return entry[0] == ' ';
}

}  // namespace

void blank_names() {
    blank_names_only();
    blank_course_names();
}

std::string_view player_name(int slot) {
    if (slot < 0 || slot >= kPlayers) return {};
    // The search stops after 8 characters, so a name that has lost its final zero is not read past
    // its end.
    size_t n = strnlen(player_directory.names[slot], sizeof player_directory.names[slot] - 1);
    while (n > 0 && player_directory.names[slot][n - 1] == ' ') --n;
    // The view points into the table: it follows later changes to the slot, and a sort may put
    // another name there.
    return std::string_view(player_directory.names[slot], n);
}

void padded_player_name(std::string_view name, char (&out)[9]) {
    memset(out, ' ', sizeof out - 1);
    // An empty view may hold a null pointer, which memcpy must not be given even for no bytes.
    if (!name.empty()) memcpy(out, name.data(), std::min(name.size(), sizeof out - 1));
    out[sizeof out - 1] = '\0';
}

void padded_player_name(int slot, char (&out)[9]) {
    padded_player_name(player_name(slot), out);
}

FileResult load_player_names() {
    FileRead names = file_read(kNamesFile, player_directory.names, sizeof player_directory.names);
    if (names.state == FileState::kUnusable) blank_names_only();
    FileResult courses = load_course_names();
    // A damaged file may lack the zero that ends each text.
    for (auto& name : player_directory.names) name[sizeof name - 1] = '\0';
    for (auto& name : course_directory.names) name[sizeof name - 1] = '\0';
    // Both files are read whatever happens to the first, but one result is returned: a failure of
    // the names hides one of the courses.
    return names.state == FileState::kUnusable ? file_result(kNamesFile, names.error) : courses;
}

FileResult reload_player_names() {
    // Blanking first keeps old names from surviving where the file is missing or short.
    // load_player_names does not do this and relies on blank_names before it.
    blank_names_only();
    FileRead names = file_read(kNamesFile, player_directory.names, sizeof player_directory.names);
    for (auto& name : player_directory.names) name[sizeof name - 1] = '\0';
    return file_result(kNamesFile, names.state == FileState::kUnusable ? names.error : 0);
}

FileResult save_player_names() {
    return file_save(kNamesFile, player_directory.names, sizeof player_directory.names);
}

FileResult save_player_names_beside() {
    // A missing name file reads as blank names: blank names have nothing to rescue.
    static char blank[kPlayers][sizeof player_directory.names[0]];
    for (auto& name : blank) blank_text(name, sizeof name - 1);
    return file_save_beside(kNamesFile, player_directory.names, sizeof player_directory.names,
                            NameMatch::kAnyCase, blank);
}

void sort_player_names() {
    int n = 0;
    // Only the first n slots are sorted, so the names are expected to stand ahead of the empty
    // slots.
    for (const auto& name : player_directory.names) n += !is_empty(name);
    if (n < 2) return;
    char temp[sizeof player_directory.names[0]];
    for (int i = 0; i < n - 1; ++i) {
        for (int j = i + 1; j < n; ++j) {
            // Compares bytes, so capitals come before small letters: "Zoe" sorts ahead of "adam".
            // Equal names are not swapped.
            if (strncmp(player_directory.names[i], player_directory.names[j], sizeof temp) <= 0)
                continue;
            memcpy(temp, player_directory.names[i], sizeof temp);
            memcpy(player_directory.names[i], player_directory.names[j], sizeof temp);
            memcpy(player_directory.names[j], temp, sizeof temp);
        }
    }
}
