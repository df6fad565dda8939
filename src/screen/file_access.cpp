// File access: names in code page 437 on the program side, UTF-8 on disk; each existing path
// component matched without regard to letter case; operating-system failures mapped onto the
// programs' error numbers in one table; replacing through a temporary file and a rename.
#include "screen/file_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/input_translation.h"
#include "screen/run_error.h"

namespace kuoppala {

namespace {

// ---------------------------------------------------------------------------------------------
// Errors

enum class Access { read, create, write, remove, list };

// Follows symbolic links, so a link to a directory counts as one. Any stat failure, lack of
// permission included, answers false.
bool directory_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Gives a path that can be handed to stat: "x" yields ".", "/x" yields "/", and "a/b" yields "a".
std::string parent_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The one table from an operating-system failure to an error number.
int error_number_for(int os_error, Access access, const std::string& path) {
    switch (os_error) {
        case ENOENT:
            // To create or list, a missing entry can only mean a missing directory. To read, write
            // or remove, the parent decides: if it exists only the file is missing, otherwise the
            // path is.
            if (access == Access::create || access == Access::list) return error::path_not_found;
            return directory_exists(parent_of(path)) ? error::file_not_found
                                                     : error::path_not_found;
        case ENOTDIR:
        case ELOOP:
            return error::path_not_found;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case EBUSY:
            // The same refusal has two numbers: reading and listing report a permission error,
            // while creating, writing and removing report a path/file access error.
            return access == Access::read || access == Access::list ? error::permission_denied
                                                                    : error::path_file_access_error;
        case EISDIR:
        case EEXIST:
        case EMFILE:
        case ENFILE:
            return error::path_file_access_error;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return error::disk_full;
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ:
            return error::bad_file_name;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return error::disk_not_ready;
        case EIO:
        default:
            return error::device_io_error;
    }
}

[[noreturn]] void raise_os_error(int os_error, Access access, const std::string& path) {
    raise_error(error_number_for(os_error, access, path));
}

// ---------------------------------------------------------------------------------------------
// Injected faults

struct Fault {
    std::string operation;
    std::string name_part;
    int error_number = 0;
    // Bytes let through before the failure. Negative means no count was given: a read then fails
    // before the file is opened, and a write or append stores nothing.
    long after_bytes = -1;
    long skip = 0;  // matching operations that still succeed before the fault fires
};

// Letter case folded for matching: ASCII and the code page 437 letters that have both cases.
unsigned char fold_cp437(unsigned char c) {
    // Folding goes one way, small letters to capitals, so two names are compared by folding both.
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
    switch (c) {
        case 0x84:
            return 0x8E;  // ä Ä
        case 0x94:
            return 0x99;  // ö Ö
        case 0x86:
            return 0x8F;  // å Å
        case 0x81:
            return 0x9A;  // ü Ü
        case 0x82:
            return 0x90;  // é É
        case 0x87:
            return 0x80;  // ç Ç
        case 0x91:
            return 0x92;  // æ Æ
        case 0xA4:
            return 0xA5;  // ñ Ñ
        default:
            return c;
    }
}

}  // namespace

std::string cp437_capitals(const std::string& cp437) {
    std::string out = cp437;
    for (char& c : out) c = static_cast<char>(fold_cp437(static_cast<unsigned char>(c)));
    return out;
}

namespace {

// Entries are separated by ";" and their fields by ":", as operation:name part:error number[:after
// bytes[:skip]]. For example "write:RATA:61:100:2" lets two matching writes succeed, then fails
// the later ones with error 61 after 100 bytes. A malformed entry is reported on stderr and
// dropped; the others still count.
std::vector<Fault> parse_faults(const char* text) {
    std::vector<Fault> faults;
    std::string all = text;
    std::size_t start = 0;
    // The last entry ends at all.size(), which sets start one past it and ends the loop. An empty
    // text gives one empty entry, which is skipped.
    while (start <= all.size()) {
        std::size_t end = all.find(';', start);
        if (end == std::string::npos) end = all.size();
        const std::string entry = all.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) continue;
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (;;) {
            const std::size_t colon = entry.find(':', from);
            // Without a further colon the length is huge, and substr cuts it to the rest of the
            // entry.
            fields.push_back(entry.substr(from, colon - from));
            if (colon == std::string::npos) break;
            from = colon + 1;
        }
        char* rest = nullptr;
        if (fields.size() < 3 || fields.size() > 5) {
            std::fprintf(stderr, "KUOPPALA_FAULT: ignored \"%s\"\n", entry.c_str());
            continue;
        }
        // The environment text is taken as UTF-8, but fault_for compares with program-side names,
        // so the name part is converted to code page 437 here.
        Fault fault{fields[0], utf8_to_cp437(fields[1]), 0, -1, 0};
        fault.error_number = static_cast<int>(std::strtol(fields[2].c_str(), &rest, 10));
        // The whole field must be a number: strtol leaves rest at the first character it did not
        // use, so "61x" is refused.
        bool valid = !fields[2].empty() && *rest == '\0' && fault.error_number > 0;
        if (fields.size() >= 4) {
            fault.after_bytes = std::strtol(fields[3].c_str(), &rest, 10);
            valid = valid && !fields[3].empty() && *rest == '\0';
        }
        if (fields.size() == 5) {
            fault.skip = std::strtol(fields[4].c_str(), &rest, 10);
            valid = valid && !fields[4].empty() && *rest == '\0' && fault.skip >= 0;
        }
        if (!valid) {
            std::fprintf(stderr, "KUOPPALA_FAULT: ignored \"%s\"\n", entry.c_str());
            continue;
        }
        faults.push_back(fault);
    }
    return faults;
}

std::vector<Fault>& faults() {
    // The environment is read once, at the first use of the list. inject_fault and clear_faults
    // change this same list, so clearing also drops the faults from the environment and they are
    // not read again.
    static std::vector<Fault> list = [] {
        const char* text = std::getenv("KUOPPALA_FAULT");
        return text ? parse_faults(text) : std::vector<Fault>{};
    }();
    return list;
}

// Returns a copy of the first fault in list order whose operation is equal and whose name part
// occurs in the name, regardless of case; an empty name part matches every name. A call can use up
// a skip, so callers ask once per operation. The fault stays in the list and fires again at the
// next match.
std::optional<Fault> fault_for(const char* operation, const std::string& name) {
    const std::string folded = cp437_capitals(name);
    for (Fault& fault : faults()) {
        if (fault.operation != operation ||
            folded.find(cp437_capitals(fault.name_part)) == std::string::npos)
            continue;
        if (fault.skip > 0) {
            --fault.skip;  // this operation still succeeds
            // Later entries are still tried, so another fault for the same file can fire although
            // this one let the operation pass.
            continue;
        }
        return fault;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Names

void check_name(const std::string& name) {
    if (name.empty()) raise_error(error::bad_file_name);
    // Wildcards belong to patterns, not to single files, and a NUL would silently cut the name
    // short in c_str().
    for (char c : name)
        if (c == '*' || c == '?' || c == '\0') raise_error(error::bad_file_name);
    const char last = name.back();
    if (last == '\\' || last == '/') raise_error(error::bad_file_name);
}

// The entry of `directory` whose name matches `wanted` (code page 437) without regard to case.
std::optional<std::string> find_component(const std::string& directory, const std::string& wanted) {
    DIR* dir = ::opendir(directory.c_str());
    // An unreadable directory just means no match: resolve_name then keeps the name as spelt, and
    // the caller's own system call reports the error.
    if (!dir) return std::nullopt;
    const std::string key = cp437_capitals(wanted);
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string on_disk = entry->d_name;
        const std::string cp437 = utf8_to_cp437(on_disk);
        // Only names that code page 437 can spell can be meant by a program-side name.
        if (cp437_to_utf8(cp437) != on_disk) continue;
        if (cp437_capitals(cp437) != key) continue;
        // readdir gives no fixed order, so among names differing only in case the smallest in byte
        // order wins: "RATA" before "rata".
        if (!found || on_disk < *found) found = on_disk;
    }
    ::closedir(dir);
    return found;
}

bool exists(const std::string& path) {
    // lstat does not follow the last link, so a link whose target is missing still counts as
    // existing and keeps its spelling.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Writes all of `bytes` to `fd`; false with errno set on failure. An injected fault (`limit`
// >= 0) stores at most `limit` bytes and then fails with `fault_errno`, as a full disk does.
bool write_all(int fd, std::span<const std::uint8_t> bytes, long limit, int fault_errno) {
    std::size_t total = bytes.size();
    const bool fail = limit >= 0;
    // With 1000 bytes and a limit of 100, 100 bytes are written and the call then fails. A limit
    // beyond the data writes everything and still fails.
    if (fail) total = std::min(total, std::size_t(limit));
    std::size_t done = 0;
    while (done < total) {
        const ssize_t n = ::write(fd, bytes.data() + done, total - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may store less than asked, so the loop goes on from where it stopped.
        done += std::size_t(n);
    }
    if (fail) {
        errno = fault_errno;
        return false;
    }
    return true;
}

// Splits off the directory part of a resolved path: "" for the current directory.
std::string directory_part(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash + 1);
}

// Raises error 75 for an existing file that may not be written: one without any write
// permission bit (read-only, whoever asks) or one this process may not write.
void refuse_read_only(const std::string& path, const struct stat& st) {
    // The permission bits are tested first because access() lets a privileged user write even a
    // file without write bits.
    if ((st.st_mode & 0222) == 0) raise_error(error::path_file_access_error);
    if (::access(path.c_str(), W_OK) != 0 && errno != ENOENT)
        raise_os_error(errno, Access::create, path);
}

mode_t new_file_mode() {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives the
    // mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// Works from left to right, each component looked up in the directory resolved so far. An exact
// spelling wins over a case-blind match, and a component matching neither is kept as given in
// UTF-8, so that new files can be named. With "/kuvat/Rata.dat" on disk, "\KUVAT\RATA.DAT" becomes
// that path.
std::string resolve_name(const std::string& name) {
    std::string result;  // "" while nothing is resolved (the current directory), or "/"
    std::size_t start = 0;
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) {
        result = "/";
        start = 1;
    }
    while (start < name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        const std::string component = name.substr(start, end - start);
        start = end + 1;
        if (component.empty()) continue;  // doubled separators
        // No separator is added after "" or "/": "" stays relative and "/" already ends in one.
        const std::string prefix = result.empty() || result == "/" ? result : result + "/";
        std::string on_disk = cp437_to_utf8(component);
        if (component != "." && component != ".." && !exists(prefix + on_disk)) {
            if (auto match = find_component(result.empty() ? "." : result, component))
                on_disk = *match;
        }
        result = prefix + on_disk;
    }
    return result;
}

std::vector<std::uint8_t> read_file(const std::string& name) {
    check_name(name);
    // A read fault with a byte count lets the file be opened and read that far first, as a
    // medium that fails halfway does.
    const auto fault = fault_for("read", name);
    // This comes before the file is looked for, so the injected error is raised even for a file
    // that does not exist.
    if (fault && fault->after_bytes < 0) raise_error(fault->error_number);
    const std::string path = resolve_name(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) raise_os_error(errno, Access::read, path);
    struct stat st {};
    // open() accepts a directory for reading, so it has to be refused here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // If fstat failed, st is still all zero and S_ISDIR is false, so errno is used. It is
        // saved before close() can change it.
        const int os_error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        raise_os_error(os_error, Access::read, path);
    }
    std::vector<std::uint8_t> bytes;
    // The size only saves reallocations; reading goes on until read() returns 0, so a file that
    // grows or shrinks meanwhile is still read to its end.
    bytes.reserve(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)));
    std::uint8_t chunk[65536];
    for (;;) {
        std::size_t wanted = sizeof chunk;
        if (fault) {
            const std::size_t limit = std::size_t(fault->after_bytes);
            if (bytes.size() >= limit) {
                ::close(fd);
                raise_error(fault->error_number);
            }
            // With a count of 100000 the first read asks for 65536 bytes and the second for at
            // most 34464, so the fault comes exactly at the count.
            wanted = std::min(wanted, limit - bytes.size());
        }
        const ssize_t n = ::read(fd, chunk, wanted);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int os_error = errno;
            ::close(fd);
            raise_os_error(os_error, Access::read, path);
        }
        if (n == 0) {
            if (fault) {
                // A count past the end of the file: the failure comes at the end.
                ::close(fd);
                raise_error(fault->error_number);
            }
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

// The old file stays untouched until the rename: the new contents are written to a temporary file,
// given their mode and synced first. Every failure up to and including the rename removes the
// temporary file and raises an error.
void replace_file(const std::string& name, std::span<const std::uint8_t> bytes) {
    check_name(name);
    if (auto fault = fault_for("create", name)) raise_error(fault->error_number);
    const std::string path = resolve_name(name);
    struct stat old {};
    const bool had_old = ::stat(path.c_str(), &old) == 0;
    if (had_old && S_ISDIR(old.st_mode)) raise_error(error::path_file_access_error);
    // A read-only file is not replaced, although a rename in a writable directory could.
    if (had_old) refuse_read_only(path, old);

    // The temporary file lies in the target's own directory because rename cannot cross file
    // systems. mkstemp replaces the X's in this string, so temp then holds the real name.
    std::string temp = directory_part(path) + ".kuoppala-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) raise_os_error(errno, Access::create, path);
    // Never returns, since raise_os_error throws. The error code is passed by value, so close and
    // unlink cannot overwrite it. Use it only while fd is open.
    auto fail = [&](int os_error) {
        ::close(fd);
        ::unlink(temp.c_str());
        raise_os_error(os_error, Access::write, path);
    };
    const auto fault = fault_for("write", name);
    // A fault without a byte count becomes limit 0, as -1 tells write_all that there is no fault.
    const long limit = fault ? std::max(fault->after_bytes, 0L) : -1;
    if (!write_all(fd, bytes, limit, ENOSPC)) {
        if (fault) {
            ::close(fd);
            ::unlink(temp.c_str());
            // The fault's own number is raised; the ENOSPC given to write_all does not go through
            // the error table.
            raise_error(fault->error_number);
        }
        fail(errno);
    }
    // mkstemp creates the file readable and writable by its owner only, so the old file's mode, or
    // the usual one for a new file, is set.
    if (::fchmod(fd, had_old ? (old.st_mode & 07777) : new_file_mode()) != 0) fail(errno);
    // The data must reach the disk before the rename, or a crash could leave the name pointing at
    // incomplete contents.
    if (::fsync(fd) != 0) fail(errno);
    // fd must not be closed a second time after a failed close, so this path does not use fail().
    if (::close(fd) != 0) {
        const int os_error = errno;
        ::unlink(temp.c_str());
        raise_os_error(os_error, Access::write, path);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int os_error = errno;
        ::unlink(temp.c_str());
        raise_os_error(os_error, Access::create, path);
    }
    // Make the rename itself durable; a failure here loses nothing.
    const std::string directory = directory_part(path);
    const int dir_fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
}

void append_file(const std::string& name, std::span<const std::uint8_t> bytes) {
    check_name(name);
    const std::string path = resolve_name(name);
    bool created = false;
    // Tried without O_CREAT first, to learn whether the file was there. With O_EXCL below, created
    // is true only for a file made by this call, which is the only kind the error path may delete.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        created = fd >= 0;
    }
    if (fd < 0) raise_os_error(errno, Access::create, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int os_error = errno;
        ::close(fd);
        raise_os_error(os_error, Access::write, path);
    }
    // A file just created is not tested: its mode comes from the umask, which may leave out the
    // write bits, yet fd is already open for writing.
    if (!created) {
        try {
            refuse_read_only(path, st);
        } catch (const RunError&) {
            ::close(fd);
            throw;
        }
    }
    // The length to cut back to if the append fails partway.
    const off_t old_size = st.st_size;
    const auto fault = fault_for("append", name);
    const long limit = fault ? std::max(fault->after_bytes, 0L) : -1;
    bool ok = write_all(fd, bytes, limit, ENOSPC);
    // Saved at once, before the clean-up calls can change errno. It has a meaning only when ok is
    // false.
    int os_error = errno;
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        os_error = errno;
    }
    if (!ok) {
        // No partial line stays behind: the file goes back to what it was.
        if (created) {
            ::unlink(path.c_str());
        } else if (::ftruncate(fd, old_size) != 0) {
            // Nothing more can be done; the error below is reported either way.
        }
        ::close(fd);
        if (fault) raise_error(fault->error_number);
        raise_os_error(os_error, Access::write, path);
    }
    if (::close(fd) != 0) raise_os_error(errno, Access::write, path);
}

void delete_file(const std::string& name) {
    check_name(name);
    if (auto fault = fault_for("delete", name)) raise_error(fault->error_number);
    const std::string path = resolve_name(name);
    // The test follows links, so a link to a directory is refused too.
    if (directory_exists(path)) raise_error(error::path_file_access_error);
    if (::unlink(path.c_str()) != 0) raise_os_error(errno, Access::remove, path);
}

std::vector<DirectoryEntry> list_directory(const std::string& directory) {
    // check_name is not used here: an empty name means the current directory, and a trailing
    // separator is allowed.
    for (char c : directory)
        if (c == '*' || c == '?' || c == '\0') raise_error(error::bad_file_name);
    std::string path = directory.empty() ? std::string(".") : resolve_name(directory);
    if (path.empty()) path = directory.front() == '/' || directory.front() == '\\' ? "/" : ".";
    DIR* dir = ::opendir(path.c_str());
    if (!dir) raise_os_error(errno, Access::list, path);
    const std::string prefix = path == "/" ? "/" : path + "/";
    std::vector<DirectoryEntry> entries;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        const std::string full = prefix + entry->d_name;
        // stat follows links, so a link to a regular file is listed with its target's size and
        // time. Directories, broken links and entries that vanish meanwhile are left out without
        // an error.
        if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        entries.push_back({entry->d_name, std::uintmax_t(st.st_size), std::int64_t(st.st_mtime)});
    }
    ::closedir(dir);
    // readdir's order is not fixed; sorting by the bytes of the on-disk name makes the listing
    // repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return entries;
}

std::uintmax_t free_bytes(const std::string& directory) {
    std::string path = directory.empty() ? std::string(".") : resolve_name(directory);
    if (path.empty()) path = ".";
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) raise_os_error(errno, Access::list, path);
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes give 4096000. Both are widened first so that the product does not overflow a narrower
    // type.
    return std::uintmax_t(info.f_bavail) * std::uintmax_t(info.f_frsize);
}

void inject_fault(const std::string& operation, const std::string& name_part, int error_number,
                  long after_bytes, long skip) {
    // The name part is stored as given, so unlike in the environment text it must already be in
    // code page 437. The fault goes to the end of the list, so an earlier match without skips left
    // takes precedence.
    faults().push_back({operation, name_part, error_number, after_bytes, skip});
}

void clear_faults() {
    faults().clear();
}

}  // namespace kuoppala
