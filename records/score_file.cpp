// The player's score file: named after the player, read into the game lines and saved whole.
#include "records/score_file.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "records/book_state.h"
#include "records/course_directory.h"
#include "records/game.h"
#include "records/players.h"

namespace {

constexpr size_t kNameChars = sizeof player_directory.names[0] - 1;

// The player's name without its trailing blanks, then ".seq"; it fits in 13 bytes.
void name_with_extension(int player_slot, char* out, size_t size) {
    std::string_view name = player_name(player_slot);
    snprintf(out, size, "%.*s%s", static_cast<int>(name.size()), name.data(), kScoreFileExtension);
}

}  // namespace

bool names_a_directory_file(const char* file) {
    return strcasecmp(file, kPlayerNamesFile) == 0 || strcasecmp(file, kCourseDirectoryFile) == 0;
}

bool score_file_name(int player_slot, char* out, size_t size) {
    if (player_slot < 0 || player_slot >= kPlayers || size == 0) return false;
    const char* name = player_directory.names[player_slot];
    // An entry that begins with a blank is an empty slot.
    if (name[0] == ' ' || name[0] == '\0') return false;
    if (memchr(name, '/', strnlen(name, kNameChars)) != nullptr) return false;
    char full[kNameChars + 8];
    name_with_extension(player_slot, full, sizeof full);
    if (names_a_directory_file(full)) return false;
    if (strlen(full) >= size) return false;
    strcpy(out, full);
    return true;
}

bool score_file_on_disk(int player_slot, char* out, size_t size) {
    char own[kMaxFileName];
    if (!score_file_name(player_slot, own, sizeof own)) return false;
    char found[kMaxFileName];
    if (!resolve_name(own, found, sizeof found)) return false;
    // The spelling found is ours when its name before ".seq" is ours to the letter.
    size_t stem = strlen(own) - strlen(kScoreFileExtension);
    bool ours = strlen(found) == strlen(own) && strncmp(found, own, stem) == 0;
    if (!ours) {
        for (int other = 0; other < kPlayers; ++other) {
            char theirs[kMaxFileName];
            if (other != player_slot && score_file_name(other, theirs, sizeof theirs) &&
                strcasecmp(theirs, own) == 0) {
                // A twin name: each of the two uses only its own spelling.
                strcpy(found, own);
                break;
            }
        }
    }
    if (strlen(found) >= size) return false;
    strcpy(out, found);
    return true;
}

FileResult load_file(int player_slot) {
    // Blank first: a short file leaves the rest of the book empty, never another player's.
    for (GameLine& g : open_book.lines) blank_game_line(g);
    char name[kMaxFileName];
    if (!score_file_on_disk(player_slot, name, sizeof name)) return file_result("", 0);
    FileRead read = file_read(name, open_book.lines, sizeof open_book.lines, NameMatch::kExact);
    if (read.state != FileState::kUnusable) return file_result(name, 0);
    for (GameLine& g : open_book.lines) blank_game_line(g);
    return file_result(name, read.error);
}

FileResult save_file(int player_slot) {
    char name[kMaxFileName];
    if (score_file_on_disk(player_slot, name, sizeof name))
        return file_save(name, open_book.lines, sizeof open_book.lines, NameMatch::kExact);
    if (player_slot >= 0 && player_slot < kPlayers) {
        name_with_extension(player_slot, name, sizeof name);
    } else {
        strcpy(name, kScoreFileExtension);
    }
    return file_result(name, EINVAL, false);
}

FileResult save_file_beside(int player_slot) {
    char name[kMaxFileName];
    if (!score_file_on_disk(player_slot, name, sizeof name))
        return file_result(kScoreFileExtension, EINVAL, false);
    // A missing book reads as blank lines: a book still blank has nothing to rescue.
    static GameLine blank_book[kGameLines];
    for (GameLine& g : blank_book) blank_game_line(g);
    return file_save_beside(name, open_book.lines, sizeof open_book.lines, NameMatch::kExact,
                            blank_book);
}
