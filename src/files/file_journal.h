// The intent journal that keeps a change of several files, and an append, whole across a crash:
// it is written and synced before the change and removed after it, and whoever next touches the
// directory rolls an interrupted change forward. A journal is trusted only as far as it can be
// proved to be this folder's own: anything else is set aside, never acted on. Leftover temporary
// files of writes that never finished are removed here too. Used by file access only; plain
// POSIX calls underneath, every name taken relative to the folder and never through a link.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kuoppala::journal {

// All names begin with a dot, so no directory listing of the programs shows them.
constexpr std::string_view journal_name = ".kuoppala-journal";
// The writers' temporary files: this prefix and six letters or digits (mkstemp's pattern).
constexpr std::string_view temporary_prefix = ".kuoppala-tmp-";
// A journal that cannot be applied is renamed to this prefix, a time and a process number.
constexpr std::string_view set_aside_prefix = ".kuoppala-journal-hylatty-";

struct Entry {
    enum class Kind { replace, append };
    Kind kind = Kind::replace;
    std::string temporary;       // replace: the file that takes the target's place
    std::string target;          // the file changed (a name within the journal's directory)
    std::uint64_t old_size = 0;  // append: the target's size before the append
    std::string appended;        // append: the bytes appended
};

std::string encode(const std::vector<Entry>& entries);
// The entries of a journal's text; nothing when it is not a whole journal.
std::optional<std::vector<Entry>> decode(std::string_view text);

// True for a name of the form the writers give their temporary files (".kuoppala-tmp-XXXXXX").
bool is_temporary_name(std::string_view name);

// Whether a journal (or anything in its place) stands in `directory`.
bool journal_present(const std::string& directory);
// The name a new journal in `directory` takes: the usual one, or this user's own where another
// user's journal that could not be set aside holds the usual one (a shared folder).
std::string journal_for_writing(const std::string& directory);

struct Settled {
    // Replacements that could not be carried out (a directory this process may not change), as
    // target -> temporary file, so that a reader can read the new content where it waits.
    std::map<std::string, std::string> pending;
    // Not 0 when a journal of this folder's own still waits: the failure that stopped it
    // (no space for the rest of an append, a directory that may not be changed).
    int waiting_error = 0;
};

// Rolls forward an interrupted change in `directory` ("" the current one, else ending in "/");
// the caller holds the folder's lock exclusively (or the folder can hold none). A journal not
// owned by this user, or one that names anything but this folder's own temporary files, plain
// files and the bytes an append added, is set aside whole and nothing of it is done. With
// `writing`, leftover temporary files of this user are removed as well.
Settled settle(const std::string& directory, bool writing);

// Syncs the directory's entries to the disk; failures are ignored (nothing is lost by them).
void sync_directory(const std::string& directory);

}  // namespace kuoppala::journal
