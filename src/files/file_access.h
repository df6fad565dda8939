// File access for both programs: every file is read, created, replaced, appended and deleted
// here. Names are relative to the current directory, "\" and "/" both separate directories,
// and an existing file whose name differs only in letter case is the file meant. Operating-
// system failures become the programs' error numbers. Replacements and appends survive a crash
// whole, and take the folder's lock, so programs sharing a folder never meet a change half
// made. Two test switches make chosen operations fail or end the program midway.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files/file_handles.h"
#include "files/folder_lock.h"

namespace kuoppala {

// The path on this file system that `name` means: separators normalised, each existing
// component matched without regard to case; a component that does not exist is kept as given.
std::string resolve_name(const std::string& name);

// An existing regular file open for reading, read piece by piece so that no reader takes more
// of a file than it can use. Anything that is not a regular file (a FIFO, a device) is refused
// with error 53, as a missing file is, and opening never waits.
struct InputFile {
    FileDescriptor fd;
    std::size_t bytes_read = 0;
    long fault_after_bytes = -1;  // an injected read failure after this many bytes
    int fault_error = 0;
};

// Errors: 53 missing (or not a regular file), 76 missing directory, 64 bad name, 70 no
// permission, 75 a directory.
InputFile open_input_file(const std::string& name);
// Reads up to out.size() bytes; 0 at the end of the file. Errors: 54/57/62 read failure.
std::size_t read_input(InputFile& file, std::span<std::uint8_t> out);

// At most `max_bytes` of an existing file, from its start (the errors of the two above).
std::vector<std::uint8_t> read_file(const std::string& name, std::size_t max_bytes);

// Creates or replaces `name` with `bytes` through a temporary file in the same directory and a
// rename, so a failure or a crash leaves the old file intact. Errors: 75 cannot create (also an
// existing read-only file), 61 no space, 76 missing directory, 64 bad name.
void replace_file(const std::string& name, std::span<const std::uint8_t> bytes);

struct FileReplacement {
    std::string name;
    std::span<const std::uint8_t> bytes;
};

// Replaces several files of one directory at once: after a failure, a crash or a power cut at
// any instant, readers find all of them old or all of them new. The new files are written and
// synced first, then a journal naming them, then they are renamed into place and the journal is
// removed; the next program that reads or writes in that directory finishes an interrupted
// change. The errors of replace_file; a failure before the journal changes nothing.
void replace_files(std::span<const FileReplacement> files);

// Appends `bytes` to `name`, creating it when missing; all of them or, on failure, none, and
// after a crash the file holds its old bytes and then all of the appended ones (the journal
// makes a torn append whole). A read-only file, or one that is not a regular file, is error 75.
void append_file(const std::string& name, std::span<const std::uint8_t> bytes);

// The lock of the folder that holds `name`, for reading several files of it as one (a course's
// two halves): no change of that folder lands between them.
FolderLock lock_folder_of(const std::string& name, FolderLock::Mode mode);

// Deletes `name` (error 53 when it does not exist).
void delete_file(const std::string& name);

struct DirectoryEntry {
    std::string name;  // as stored on disk
    std::uintmax_t size = 0;
    std::int64_t modified_unix_s = 0;
};

// The files (not directories) of `directory` (empty = current), sorted by name.
std::vector<DirectoryEntry> list_directory(const std::string& directory);

// Free bytes on the file system holding `directory`.
std::uintmax_t free_bytes(const std::string& directory);

// Test switch: the next matching operations fail. `operation` is "read", "write", "append",
// "create" or "delete"; `name_part` selects files whose name contains it (empty = any);
// `error_number` is raised; with `after_bytes` >= 0 a write first stores that many bytes
// and then fails, as a full disk does (the failed write is then undone: a replaced file keeps
// its old content, an append is cut back), and a read first reads that many bytes of the
// existing file and then fails, as a failing medium does. With `skip` > 0 that many matching
// operations succeed first (with 1, the first append to a file succeeds and the next fails).
// The journal of a change is written as a "write" of the change's first file, so a "write"
// fault on a file also meets the journal of an append to it, and counts it among the skipped.
// The switch can also be given as text, as in KUOPPALA_FAULT
// ("operation:name_part:error[:after_bytes[:skip]]", several separated by ";"; after_bytes -1
// for none): see set_test_switches.
void inject_fault(const std::string& operation, const std::string& name_part, int error_number,
                  long after_bytes = -1, long skip = 0);
void clear_faults();

// Test switch for crashes, as in KUOPPALA_KILL ("k[:name_part]"): the process ends with
// _exit(kill_exit_status) right after the k-th step (a write, a sync, a rename or a removal)
// of replacing or appending to files whose name contains `name_part` (empty or left out =
// any), as a power cut or a SIGKILL would at that instant. Steps are counted from the start.
constexpr int kill_exit_status = 99;

// Sets both test switches from their text (the start-up passes the settings' KUOPPALA_FAULT
// and KUOPPALA_KILL); faults set before are replaced. Entries that cannot be read are ignored
// with a line on standard error.
void set_test_switches(const std::string& faults, const std::string& kill);

}  // namespace kuoppala
