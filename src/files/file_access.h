// File access for both programs: every file is read, created, replaced, appended and deleted
// here. Names are relative to the current directory, "\" and "/" both separate directories,
// and an existing file whose name differs only in letter case is the file meant. Operating-
// system failures become the programs' error numbers. Replacements and appends survive a crash
// whole, and take the folder's lock, so programs sharing a folder never meet a change half
// made.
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

}  // namespace kuoppala
