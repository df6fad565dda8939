// The intent journal that keeps a change of several files, and an append, whole across a crash:
// it is written and synced before the change and removed after it, and whoever next touches the
// directory rolls an interrupted change forward. Leftover temporary files of writes that never
// finished are removed here too. Used by file access only; plain POSIX calls underneath.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kuoppala::journal {

// Both names begin with a dot, so no directory listing of the programs shows them.
constexpr std::string_view journal_name = ".kuoppala-journal";
constexpr std::string_view temporary_prefix = ".kuoppala-";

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

// True for a name of the form the writers give their temporary files (".kuoppala-XXXXXX").
bool is_temporary_name(std::string_view name);

// Rolls forward an interrupted change in `directory` ("" the current one, else ending in "/").
// With `writing`, leftover temporary files are removed as well. Returns the replacements that
// could not be carried out (a directory this process may not change), as target -> temporary
// file, so that a reader can read the new content where it waits.
std::map<std::string, std::string> settle(const std::string& directory, bool writing);

// Syncs the directory's entries to the disk; failures are ignored (nothing is lost by them).
void sync_directory(const std::string& directory);

}  // namespace kuoppala::journal
