// The data files in the current directory. A name is matched regardless of letter case (the
// exact name first, else the one file whose name matches it ignoring case), so a book copied
// from a system with upper-case names opens and is saved back under its own name. Whole-file
// saves go through a temporary file and a rename, so a crash or a full disk never leaves a
// half-written file.
#pragma once
#include <cstddef>
#include <string>

// Longest file name the program uses, with its terminating zero.
inline constexpr size_t kMaxFileName = 64;
// What the data files' names end in: ".seq" (the names, the course directory, a score file)
// and ".rnd" (the course records).
inline constexpr char kSeqExtension[] = ".seq";
inline constexpr char kRndExtension[] = ".rnd";
// True when the first length bytes of name end in one of the two, in any letter case.
bool data_file_name(const char* name, size_t length);

// Puts into actual the name under which name exists in the current directory (the exact
// name, else the one that matches ignoring case); name itself when there is none.
// Refuses (false) a name that is empty, too long, or holds "/" or is "." or "..".
bool resolve_name(const char* name, char* actual, size_t size);
// How a name is matched: regardless of letter case as resolve_name does, or exactly (for a
// name already resolved by its caller).
enum class NameMatch { kAnyCase, kExact };

// Why a file could not be used: an errno value, or one of the program's own reasons.
inline constexpr int kFolderHeld = -1;    // another copy holds the folder: this one writes nothing
inline constexpr int kNotRead = -2;       // the file could not be read, so it is not saved over
inline constexpr int kLockGaveUp = -3;    // the user gave up waiting for the folder's write lock
inline constexpr int kLockTimedOut = -4;  // a reader held the folder's write lock too long
inline constexpr int kChangedSinceRead = -5;  // another copy changed it after this one read it

// What a load or a save did to which file, for the caller to report.
struct FileResult {
    int error = 0;                 // 0, an errno value or one of the program's reasons above
    bool opened = true;            // false when the file did not even open
    char file[kMaxFileName] = "";  // the file's name
    bool ok() const { return error == 0; }
};
// A result for name: error 0 when it went well.
FileResult file_result(const char* name, int error, bool opened = true);

// What a read of a data file found. "Missing" (no such name in the folder) and "unusable"
// (the name is there but is no regular file that can be read: unreadable, a link, a
// directory, a FIFO, a device) are told apart, so that nothing is saved over a file that
// was never read.
enum class FileState { kRead, kMissing, kUnusable };
struct FileRead {
    FileState state = FileState::kMissing;
    long bytes = 0;       // bytes read into the buffer (kRead)
    bool longer = false;  // the file holds more than the buffer's size (kRead)
    int error = 0;        // why it is unusable: an errno value (ELOOP for a link)
};

// Opens a data file with open(2) flags (O_RDONLY or O_RDWR): never through a link, never
// blocking on a FIFO, only a regular file, and for writing only while this copy may write
// the folder. Returns the descriptor, or -1 with the reason in error: an errno value (ENOENT
// when missing, ELOOP for a link, EISDIR for a directory, ENODEV for any other file that is
// no regular file) or kFolderHeld. A file opened for writing is written in place: its writer
// checks, before it writes, that the part it replaces is what this copy read (the course
// record), since the whole file may hold other parts that others changed meanwhile.
int file_open(const char* name, int flags, int* error, NameMatch match = NameMatch::kAnyCase);
// Reads up to size bytes of the file into buffer; the bytes past a short file are left as
// they were.
FileRead file_read(const char* name, void* buffer, size_t size,
                   NameMatch match = NameMatch::kAnyCase);
// A few words that say why a file could not be used ("permission denied", "is a link").
const char* file_problem(int error);
// Gives a file this process has just made the folder's permissions: the folder's group, and
// its read and write bits for user, group and others (a group-writable folder gets
// group-writable files, a private one private files), whatever the umask.
void give_folder_permissions(int fd);
// Appends size bytes to the file named exactly name, creating it when missing (with the
// folder's permissions):
// never through a link, and only to a regular file. For the printer file, which every copy
// of the program may write, the folder's holder or not.
FileResult file_append(const char* name, const void* data, size_t size);
// Forgets which files could not be read (tests between runs).
void forget_unread_files();
// Longest temporary name, with its terminating zero: the target's name and the tags around it.
inline constexpr size_t kMaxTempName = kMaxFileName + 48;
// The name of this process's temporary number count for the file named target:
// ".<target>.<host>.<process>.<count>.tmp", where host is 8 hex digits that stand for the
// machine's name, so copies on two machines sharing a network folder tell their temporaries
// apart. False when it does not fit in size.
bool temp_file_name(const char* target, unsigned count, char* temp, size_t size);
// Creates a new empty temporary file beside the file named target, named as temp_file_name
// says; returns its descriptor (-1 on failure) and its name.
int file_create_temp(const char* target, char* temp, size_t size);
// Writes all size bytes to fd, going on after short writes; false when a write fails.
bool file_write_all(int fd, const void* data, size_t size);

// ---- The one writer of whole files ----
// Every whole file the programs write (a book, the names, the directory, a rescue file, a
// file of the export, a PDF) is written one way: a new temporary beside its name (made with
// O_EXCL, so never through a link nor over anything), its bytes, fsync, close; then one step
// puts it under its name, and folder_sync brings the new name to the disk too (after each
// file, or for the export once after the last of its files). On any failure the temporary is
// removed and whatever stood under the name is as it was.

struct stat;

// The data folder (the current directory), as the folder of a whole file.
inline constexpr int kDataFolder = -100;  // AT_FDCWD
// Where a new file's permissions come from.
enum class NewFileMode {
    kFolder,      // the folder's group and read and write bits (give_folder_permissions)
    kLikeOld,     // as kFolder; then a regular file under the name gives its group and mode
    kOldMode,     // as kFolder; then a regular file under the name gives its mode
    kUmaskOrOld,  // 0666 less the umask; a regular file under the name gives its mode
};
// How a written file is put under its name.
enum class Placement {
    kReplace,  // a rename over whatever file is there
    kOnlyNew,  // only where nothing at all is under the name (EEXIST otherwise)
};
// A whole file on its way, from its temporary to its name.
struct WholeFile {
    int folder = kDataFolder;      // the folder it is written in
    char name[kMaxFileName] = "";  // the name it is for
    char temp[kMaxTempName] = "";  // its temporary, while there is one
    int fd = -1;                   // the temporary, while it is written
    unsigned long long inode = 0;  // the temporary's number on its file system
    int error = 0;                 // why a write failed: an errno value, 0 while none has
    bool sealed = false;           // written, synced and closed, not yet under a name
};
// Makes the temporary for the file name of folder (kDataFolder or a folder's descriptor),
// with the permissions mode says. 0 or an errno value.
int whole_file_begin(WholeFile& f, int folder, const char* name, NewFileMode mode);
// Appends size bytes to the temporary; false with errno set when a write fails.
bool whole_file_write(WholeFile& f, const void* data, size_t size);
// Starts the temporary's write-back without waiting for it, so that a run of many files
// waits for the disk about once, not once a file; whole_file_seal still syncs it.
void whole_file_flush_soon(WholeFile& f);
// Syncs and closes the temporary: 0 or an errno value (the temporary is then removed). With
// written, the synced file's state is put there (its size and modification time).
int whole_file_seal(WholeFile& f, struct stat* written = nullptr);
// Puts the sealed temporary under f.name, or under as when given: 0, or an errno value with
// the temporary still there (EEXIST from kOnlyNew: the caller may try another name).
// kOnlyNew renames in one step where the file system can, else links the new name and
// removes the temporary, else (no links either) renames after a look.
int whole_file_place(WholeFile& f, Placement how, const char* as = nullptr);
// Removes the temporary, when one is left (nothing once placed); safe to call at any time.
void whole_file_discard(WholeFile& f);
// Brings the folder's renames and removals to the disk.
void folder_sync(int folder);
// True when name is a temporary of the program's own naming whose writer is gone for sure:
// made on this machine (or named before temporaries carried the machine), and its process
// no longer runs, or the process of that number started after changed_s (the temporary's
// last change, seconds since the epoch), so it is another one. Unsure means not stale.
bool stale_temporary(const char* name, long long changed_s);
// True when the process pid of this machine is gone for sure, or is not one that ran at
// since_s (seconds since the epoch): it started after, so the number was used again.
bool process_gone_since(long pid, long long since_s);
// Reads what the system says of process pid under /proc/PID/ (such as "stat" or "comm") into
// text, at most size - 1 bytes and a zero byte: the count, or -1 when there is none to read.
long read_process_file(long pid, const char* what, char* text, size_t size);
// Removes the temporary files that a process killed in the middle of a save left behind
// (stale_temporary) from folder (kDataFolder or a folder's descriptor). Called once at
// start-up by the data folder's holder, and by the export when it opens its folder.
void remove_stale_temporaries(int folder = kDataFolder);
// Writes size bytes as the whole file through a temporary file and a rename. Refused when
// another copy holds the folder, when the name is no regular file, and when the file is
// there but could not be read (by this run's file_read or now): a book never read is never
// replaced; when the file on disk is no longer what this copy last read or wrote (its size,
// modification time and contents), or is there where this copy read none or never looked
// (kChangedSinceRead), whoever the copy is; and when the folder's write lock could not be
// had (kLockGaveUp, kLockTimedOut).
// A replaced file keeps its mode and group. On failure the file on disk is as it was.
// A file that holds these bytes already is not written (its time stays, so no other copy's
// save of it is refused), whoever changed it last: the result is ok.
FileResult file_save(const char* name, const void* data, size_t size,
                     NameMatch match = NameMatch::kAnyCase);

// What each data file held when this copy last read or saved it (its size, modification
// time and a checksum of its contents, or that it was missing). Holding the folder is no
// proof that nobody else wrote: the lock file may have been removed and a second copy taken
// the folder, or a copy that read it read-only may have taken it over.
//
// True when the file (found regardless of case) is as this copy last read or saved it, when
// this run never read it, or when it was opened for writing in place since (its writer
// checks its own part). A save of a file for which this is false is refused with
// kChangedSinceRead; reading the file again ends the refusal.
bool file_unchanged_since_read(const char* name, NameMatch match = NameMatch::kAnyCase);
// Forgets what every file held when it was read (tests between runs).
void forget_read_files();
// A file's state as its bytes tell it: its size and the checksum of its contents, or that it
// was missing.
struct FileStamp {
    bool present = false;        // false: the file was missing
    long long size = 0;          // bytes
    unsigned long long sum = 0;  // FNV-1a of the contents
    bool operator==(const FileStamp&) const = default;
};
// What this copy last read or wrote of the file (found regardless of case); false when it
// never looked.
bool file_stamp_as_read(const char* name, FileStamp* stamp);
// The file (found regardless of case) as it is now; false when something is there that
// cannot be read.
bool file_stamp_now(const char* name, FileStamp* stamp);
// Writes size bytes as a new file beside the file name: "<name>.save", or "<name>.save.1",
// ".2" ... when that is taken; never over any file or link, so nothing there is lost. For
// what a hang-up would otherwise lose, written at once without the folder's write lock (it is
// no part of the book, and no reader may hold up the end). Nothing is written when the file
// already holds exactly these bytes, or is missing and they are missing_image (what a missing
// file reads as): the result is then ok with opened false. Written whoever holds the folder
// now, since it replaces nothing: refused (kFolderHeld) only to a copy that never held it in
// this run (folder_ever_held), which typed nothing. The result names the file written (or
// the one it was for).
FileResult file_save_beside(const char* name, const void* data, size_t size,
                            NameMatch match = NameMatch::kAnyCase,
                            const void* missing_image = nullptr);

// ---- A data file written in place (the course records), open with file_open ----
// Reads up to size bytes at offset, going on after short reads: the bytes read before the
// end of the file or an error (errno then set); the rest of buffer is left as it was.
size_t file_read_at(int fd, long long offset, void* buffer, size_t size);
// Writes all size bytes at offset; false (errno set where the system said why) when not.
bool file_write_at(int fd, long long offset, const void* data, size_t size);
// The open file's size in bytes; -1 when it cannot be told.
long long file_size(int fd);
// Cuts (or extends) the open file to size bytes; false when it cannot.
bool file_truncate(int fd, long long size);
// Brings the open file's contents to the disk; false when it cannot.
bool file_sync(int fd);
// Closes a file opened with file_open: 0, or the errno value of a failed close.
int file_close(int fd);

// ---- A folder of one's own (the export's), opened as a descriptor ----
// Opens the folder at path, making it when missing; with follow_link false a path that is a
// link is refused (ELOOP). The descriptor, or -1 with the errno value in *error.
int folder_open(const char* path, bool follow_link, int* error);
void folder_close(int folder);
// True when name in folder is a folder itself (not through a link).
bool folder_holds_folder(int folder, const char* name);
// The number on its file system of the regular file name of folder (never a link): 0, or
// ENOENT when nothing is there, ESTALE when something else is, another errno value.
int folder_file_inode(int folder, const char* name, unsigned long long* inode);
// Removes the regular file name of folder when it is still the file of that number: 0, or
// ESTALE when another file (or nothing regular) is there now, ENOENT, another errno value.
int folder_remove_if_same(int folder, const char* name, unsigned long long inode);
// Reads the regular file name of folder, never through a link, at most cap bytes, into
// text: 0, or ENOENT (missing), ELOOP (a link), ENODEV (no regular file), EFBIG (longer than
// cap), another errno value; text is empty unless it was read.
int folder_read_file(int folder, const char* name, size_t cap, std::string& text);
// True when path is a link whose target is missing.
bool dangling_link(const char* path);

// ---- The current directory ----
// Enters the folder at path: 0 or an errno value.
int enter_folder(const char* path);
// The current directory's path; false (errno set) when it cannot be named.
bool current_folder(char* path, size_t size);
// True when anything at all stands under name in the current directory (found regardless of
// letter case): a file, a link even to nothing, a folder.
bool name_taken(const char* name);
// True when the current directory holds a file whose name ends in ending (any case) and is
// none of the names in except (a list ending in nullptr, compared ignoring case).
bool name_ending_taken(const char* ending, const char* const* except);

// ---- Files named by the user for reading (the CSV files of an import) ----
// Opens the file at path as given, for reading only: never blocking on a FIFO, and only a
// regular file (EISDIR for a directory, ENODEV for any other that is no regular file).
// Returns the descriptor and the file's size in bytes, or -1 with the errno in *error.
int input_open(const char* path, long long* size, int* error);
// Reads up to size bytes from offset: the count, 0 at the end, -1 on an error.
long input_read(int fd, long long offset, void* buffer, size_t size);
void input_close(int fd);
// True when the two open descriptors are the one file (the same device and inode), however
// each was named.
bool same_input(int a, int b);

// ---- A save of many files, all or nothing ----
// Everything that can fail is done for every file first (the checks file_save makes, each
// temporary written and synced beside its file); only then are the temporaries renamed over
// their files. The caller holds a FolderWrite across all of it.
struct StagedFile {
    char target[kMaxFileName] = "";  // the file to be replaced, as found on disk
    WholeFile file;                  // its written temporary
    bool staged = false;             // the temporary holds the new contents, not yet renamed
    bool written = false;            // the temporary is written but not yet synced
    bool same = false;               // the file holds these contents already: nothing to write
};
// Writes size bytes as a temporary beside the file, synced, refused as file_save refuses;
// the file itself is not touched. On failure nothing is left behind. A file that holds these
// bytes already is staged as same, and its commit writes nothing.
FileResult file_stage(const char* name, const void* data, size_t size, StagedFile& out,
                      NameMatch match = NameMatch::kAnyCase);
// As file_stage, in two steps, so that a run of many files waits for the disk about once:
// the first writes the temporary and starts its write-back; the second syncs it, and only
// then is it staged (committed or named in a journal). On failure nothing is left behind.
FileResult file_stage_unsynced(const char* name, const void* data, size_t size, StagedFile& out,
                               NameMatch match = NameMatch::kAnyCase);
FileResult file_stage_sync(StagedFile& out);
// When the folder is synced after a commit's rename.
enum class FolderSync {
    kNow,    // before file_commit returns
    kLater,  // by the caller, once for a run of commits that a journal covers
};
// Renames a staged temporary over its file. When the rename fails the temporary is removed
// and the file is as it was.
FileResult file_commit(StagedFile& staged, FolderSync sync = FolderSync::kNow);
// Removes a staged temporary that is not to be renamed.
void file_discard(StagedFile& staged);
// The rename that puts a whole file of the data folder in place (file_save, file_commit):
// rename(2); a test may put one in its place that fails.
extern int (*commit_rename)(const char* from, const char* to);

// ---- The journal of a save of many files, so a crash leaves all of it or none ----
// Named in the data folder while the renames run.
inline constexpr char kJournalFile[] = ".varlo.journal";
// Writes and syncs the journal of the staged files still to be renamed, before the first
// rename: the writer, and each temporary with its number on the file system and its target.
// 0 or an errno value (then the caller renames nothing).
int journal_begin(const StagedFile* staged, size_t count);
// Removes the journal after the last rename, the folder synced.
void journal_end();
// What a look for a journal found.
enum class JournalFound {
    kNone,      // no journal
    kFinished,  // a journal whose writer is gone: its renames finished, the journal removed
    kLeft,      // a journal left as it is (its writer runs, or a rename failed): why says
    kRefused,   // a journal that names a path outside the folder or a missing temporary:
                // nothing renamed, the journal removed; why says
};
struct JournalNews {
    JournalFound found = JournalFound::kNone;
    int renamed = 0;     // the temporaries renamed over their files
    char why[200] = "";  // for kLeft and kRefused, in words
};
// Finishes a journal left in the data folder by a writer that is gone: every temporary it
// names was synced before it was written, so the renames are only done. Run by
// remove_stale_temporaries for the data folder before any temporary goes, so the program
// and the import both finish one at start-up.
JournalNews finish_journal();
// What the last look for a journal found.
const JournalNews& journal_news();
