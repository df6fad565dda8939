// File access: names in code page 437 on the program side, UTF-8 on disk; each existing path
// component matched without regard to letter case; operating-system failures mapped onto the
// programs' error numbers in one table; replacing through a temporary file and a rename, several
// files and appends through the intent journal; reads that never wait and take only what is
// asked for. The test switches (files/test_switches.h) are consulted at each operation.
#include "files/file_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "files/file_handles.h"
#include "files/file_journal.h"
#include "files/folder_lock.h"
#include "files/test_switches.h"
#include "platform/cp437.h"
#include "system/run_error.h"

namespace kuoppala {

namespace {

// ---------------------------------------------------------------------------------------------
// Errors

enum class Access { read, create, write, remove, list };

bool directory_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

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
// Names

void check_name(const std::string& name) {
    if (name.empty()) raise_error(error::bad_file_name);
    for (char c : name)
        if (c == '*' || c == '?' || c == '\0') raise_error(error::bad_file_name);
    const char last = name.back();
    if (last == '\\' || last == '/') raise_error(error::bad_file_name);
}

// The entry of `directory` whose name matches `wanted` (code page 437) without regard to case.
std::optional<std::string> find_component(const std::string& directory, const std::string& wanted) {
    const DirectoryStream dir(::opendir(directory.c_str()));
    if (!dir) return std::nullopt;
    const std::string key = to_capitals(wanted, Letters::accented);
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string on_disk = entry->d_name;
        const std::string cp437 = utf8_to_cp437(on_disk);
        // Only names that code page 437 can spell can be meant by a program-side name.
        if (cp437_to_utf8(cp437) != on_disk) continue;
        if (to_capitals(cp437, Letters::accented) != key) continue;
        if (!found || on_disk < *found) found = on_disk;
    }
    return found;
}

// Writes all of `bytes` to `fd`; false with errno set on failure. An injected fault (`limit`
// >= 0) stores at most `limit` bytes and then fails with `fault_errno`, as a full disk does.
bool write_all(int fd, std::span<const std::uint8_t> bytes, long limit, int fault_errno) {
    std::size_t total = bytes.size();
    const bool fail = limit >= 0;
    if (fail) total = std::min(total, std::size_t(limit));
    std::size_t done = 0;
    while (done < total) {
        const ssize_t n = ::write(fd, bytes.data() + done, total - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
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
    if ((st.st_mode & 0222) == 0) raise_error(error::path_file_access_error);
    if (::access(path.c_str(), W_OK) != 0 && errno != ENOENT)
        raise_os_error(errno, Access::create, path);
}

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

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
        const std::string prefix = result.empty() || result == "/" ? result : result + "/";
        std::string on_disk = cp437_to_utf8(component);
        if (component != "." && component != ".." && !path_exists(prefix + on_disk)) {
            if (auto match = find_component(result.empty() ? "." : result, component))
                on_disk = *match;
        }
        result = prefix + on_disk;
    }
    return result;
}

InputFile open_input_file(const std::string& name) {
    check_name(name);
    // A read fault with a byte count lets the file be opened and read that far first, as a
    // medium that fails halfway does.
    const auto fault = fault_for(FileOperation::read, name);
    if (fault && fault->after_bytes < 0) raise_error(fault->error_number);
    std::string path = resolve_name(name);
    // A change interrupted in this directory is finished first; where it cannot be (a
    // directory this process may not change), the new content is read where it waits.
    // Only the holder of the folder's lock rolls a change forward: never one that another
    // program is making right now.
    const std::string directory = directory_part(path);
    FolderLock lock(directory, FolderLock::Mode::shared);
    if (journal::journal_present(directory) && (lock.raise_to_exclusive() || !lock.lockable())) {
        const auto pending = journal::settle(directory, false).pending;
        if (auto waiting = pending.find(path.substr(directory.size())); waiting != pending.end())
            path = directory + waiting->second;
    }
    // A FIFO or a device is not opened at all (opening one may wait or have effects), and the
    // descriptor is opened without waiting and checked again, should the name change between.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        raise_error(error::file_not_found);
    InputFile file;
    file.fd = FileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.fd.is_open()) raise_os_error(errno, Access::read, path);
    if (::fstat(file.fd.get(), &st) != 0) raise_os_error(errno, Access::read, path);
    if (S_ISDIR(st.st_mode)) raise_os_error(EISDIR, Access::read, path);
    if (!S_ISREG(st.st_mode)) raise_error(error::file_not_found);
    if (fault) {
        file.fault_after_bytes = fault->after_bytes;
        file.fault_error = fault->error_number;
    }
    return file;
}

std::size_t read_input(InputFile& file, std::span<std::uint8_t> out) {
    std::size_t wanted = out.size();
    if (file.fault_after_bytes >= 0) {
        const std::size_t limit = std::size_t(file.fault_after_bytes);
        if (file.bytes_read >= limit && wanted > 0) raise_error(file.fault_error);
        wanted = std::min(wanted, limit - file.bytes_read);
    }
    for (;;) {
        const ssize_t n = ::read(file.fd.get(), out.data(), wanted);
        if (n < 0) {
            if (errno == EINTR) continue;
            raise_os_error(errno, Access::read, "");
        }
        // A count past the end of the file: the failure comes at the end.
        if (n == 0 && file.fault_after_bytes >= 0 && wanted > 0) raise_error(file.fault_error);
        file.bytes_read += std::size_t(n);
        return std::size_t(n);
    }
}

std::vector<std::uint8_t> read_file(const std::string& name, std::size_t max_bytes) {
    InputFile file = open_input_file(name);
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    while (bytes.size() < max_bytes) {
        const std::size_t wanted = std::min(sizeof chunk, max_bytes - bytes.size());
        const std::size_t n = read_input(file, std::span(chunk, wanted));
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

namespace {

// What a write checks before it touches anything: the name, an injected "create" fault, the
// path, and an old file that may be replaced.
struct Target {
    std::string name;  // as the program gives it
    std::string path;  // on disk
    bool had_old = false;
    struct stat old {};
};

Target prepare_target(const std::string& name) {
    check_name(name);
    if (auto fault = fault_for(FileOperation::create, name)) raise_error(fault->error_number);
    return Target{name, resolve_name(name)};
}

// Looks at the file being replaced, once any interrupted change to it is finished.
void check_old_file(Target& target) {
    target.had_old = ::stat(target.path.c_str(), &target.old) == 0;
    if (target.had_old && S_ISDIR(target.old.st_mode)) raise_error(error::path_file_access_error);
    // A read-only file is not replaced, although a rename in a writable directory could.
    if (target.had_old) refuse_read_only(target.path, target.old);
}

// Finishes an interrupted change before a new one; one of ours that cannot be finished (no
// space for the rest of an append) blocks further changes here, since a new journal would take
// its place, and the failure that stops it is the error.
void settle_for_writing(const std::string& directory) {
    const int waiting = journal::settle(directory, true).waiting_error;
    if (waiting != 0) raise_os_error(waiting, Access::create, directory);
}

// Writes `bytes` to a new temporary file beside the target and syncs it; returns its path.
// On failure nothing is left behind.
std::string write_temporary(const Target& target, std::span<const std::uint8_t> bytes) {
    std::string temp =
        directory_part(target.path) + std::string(journal::temporary_prefix) + "XXXXXX";
    FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.is_open()) raise_os_error(errno, Access::create, target.path);
    auto fail = [&](int error_number) {
        if (fd.is_open()) fd.close();
        ::unlink(temp.c_str());
        raise_error(error_number);
    };
    auto os_failure = [&] { return error_number_for(errno, Access::write, target.path); };
    const auto fault = fault_for(FileOperation::write, target.name);
    const long limit = fault ? std::max(fault->after_bytes, 0L) : -1;
    if (!write_all(fd.get(), bytes, limit, ENOSPC))
        fail(fault ? fault->error_number : os_failure());
    kill_point(target.name);
    const mode_t mode = target.had_old ? (target.old.st_mode & 07777) : new_file_mode();
    if (::fchmod(fd.get(), mode) != 0) fail(os_failure());
    if (::fsync(fd.get()) != 0) fail(os_failure());
    kill_point(target.name);
    if (fd.close() != 0) fail(os_failure());
    return temp;
}

// Writes the journal beside the files it names and renames it into place: from here on the
// change is made, whatever happens.
void commit_journal(const std::string& directory, const std::string& journal_name,
                    const std::vector<journal::Entry>& entries, const std::string& name) {
    const std::string text = journal::encode(entries);
    Target journal_target{name, directory + journal_name};
    const std::string temp = write_temporary(
        journal_target, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (::rename(temp.c_str(), journal_target.path.c_str()) != 0) {
        const int os_error = errno;
        ::unlink(temp.c_str());
        raise_os_error(os_error, Access::create, journal_target.path);
    }
    kill_point(name);
    journal::sync_directory(directory);
    kill_point(name);
}

void remove_journal(const std::string& directory, const std::string& journal_name,
                    const std::string& name) {
    ::unlink((directory + journal_name).c_str());
    kill_point(name);
    journal::sync_directory(directory);
    kill_point(name);
}

}  // namespace

void replace_file(const std::string& name, std::span<const std::uint8_t> bytes) {
    replace_files(std::array{FileReplacement{name, bytes}});
}

void replace_files(std::span<const FileReplacement> files) {
    std::vector<Target> targets;
    for (const FileReplacement& file : files) targets.push_back(prepare_target(file.name));
    if (targets.empty()) return;
    const std::string directory = directory_part(targets.front().path);
    for (const Target& target : targets)
        if (directory_part(target.path) != directory) raise_error(error::bad_file_name);
    const FolderLock lock(directory, FolderLock::Mode::exclusive);
    settle_for_writing(directory);
    for (Target& target : targets) check_old_file(target);
    const std::string journal_name = journal::journal_for_writing(directory);

    std::vector<std::string> temps;
    try {
        for (std::size_t i = 0; i < files.size(); ++i)
            temps.push_back(write_temporary(targets[i], files[i].bytes));
    } catch (const RunError&) {
        for (const std::string& temp : temps) ::unlink(temp.c_str());
        throw;
    }
    // One file needs no journal: its rename is the change.
    const bool journalled = targets.size() > 1;
    if (journalled) {
        std::vector<journal::Entry> entries;
        for (std::size_t i = 0; i < targets.size(); ++i)
            entries.push_back({journal::Entry::Kind::replace, temps[i].substr(directory.size()),
                               targets[i].path.substr(directory.size()), 0, ""});
        try {
            commit_journal(directory, journal_name, entries, targets.front().name);
        } catch (const RunError&) {
            for (const std::string& temp : temps) ::unlink(temp.c_str());
            throw;
        }
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (::rename(temps[i].c_str(), targets[i].path.c_str()) != 0) {
            const int os_error = errno;
            // Past the journal the change stands: the next program to touch the directory
            // finishes it. Without one the old file stays.
            if (!journalled) ::unlink(temps[i].c_str());
            raise_os_error(os_error, Access::create, targets[i].path);
        }
        kill_point(targets[i].name);
    }
    journal::sync_directory(directory);
    kill_point(targets.front().name);
    if (journalled) remove_journal(directory, journal_name, targets.front().name);
}

void append_file(const std::string& name, std::span<const std::uint8_t> bytes) {
    check_name(name);
    const std::string path = resolve_name(name);
    const std::string directory = directory_part(path);
    const FolderLock lock(directory, FolderLock::Mode::exclusive);
    settle_for_writing(directory);
    bool created = false;
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC));
    if (!fd.is_open() && errno == ENOENT) {
        fd = FileDescriptor(::open(
            path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666));
        created = fd.is_open();
    }
    // A FIFO without a reader answers ENXIO; one with a reader is refused below.
    if (!fd.is_open() && errno == ENXIO) raise_error(error::path_file_access_error);
    if (!fd.is_open()) raise_os_error(errno, Access::create, path);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) raise_os_error(errno, Access::write, path);
    if (!S_ISREG(st.st_mode)) raise_error(error::path_file_access_error);
    if (!created) refuse_read_only(path, st);
    const off_t old_size = st.st_size;
    const std::string journal_name = journal::journal_for_writing(directory);
    // The journal holds the appended bytes, so a crash during the append is made whole.
    try {
        commit_journal(directory, journal_name,
                       {{journal::Entry::Kind::append, "", path.substr(directory.size()),
                         std::uint64_t(old_size),
                         std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())}},
                       name);
    } catch (const RunError&) {
        if (created) ::unlink(path.c_str());
        throw;
    }
    const auto fault = fault_for(FileOperation::append, name);
    const long limit = fault ? std::max(fault->after_bytes, 0L) : -1;
    bool ok = write_all(fd.get(), bytes, limit, ENOSPC);
    int os_error = errno;
    if (ok) kill_point(name);
    if (ok && ::fsync(fd.get()) != 0) {
        ok = false;
        os_error = errno;
    }
    if (!ok) {
        // No partial line stays behind: the file goes back to what it was.
        if (created) {
            ::unlink(path.c_str());
        } else if (::ftruncate(fd.get(), old_size) != 0) {
            // Nothing more can be done; the error below is reported either way.
        }
        ::fsync(fd.get());
        fd.close();
        remove_journal(directory, journal_name, name);
        if (fault) raise_error(fault->error_number);
        raise_os_error(os_error, Access::write, path);
    }
    kill_point(name);
    if (fd.close() != 0) {
        os_error = errno;
        remove_journal(directory, journal_name, name);
        raise_os_error(os_error, Access::write, path);
    }
    remove_journal(directory, journal_name, name);
}

void delete_file(const std::string& name) {
    check_name(name);
    if (auto fault = fault_for(FileOperation::remove, name)) raise_error(fault->error_number);
    const std::string path = resolve_name(name);
    if (directory_exists(path)) raise_error(error::path_file_access_error);
    if (::unlink(path.c_str()) != 0) raise_os_error(errno, Access::remove, path);
}

FolderLock lock_folder_of(const std::string& name, FolderLock::Mode mode) {
    return FolderLock(directory_part(resolve_name(name)), mode);
}

std::vector<DirectoryEntry> list_directory(const std::string& directory) {
    for (char c : directory)
        if (c == '*' || c == '?' || c == '\0') raise_error(error::bad_file_name);
    std::string path = directory.empty() ? std::string(".") : resolve_name(directory);
    if (path.empty()) path = directory.front() == '/' || directory.front() == '\\' ? "/" : ".";
    const DirectoryStream dir(::opendir(path.c_str()));
    if (!dir) raise_os_error(errno, Access::list, path);
    const std::string prefix = path == "/" ? "/" : path + "/";
    std::vector<DirectoryEntry> entries;
    while (const dirent* entry = ::readdir(dir.get())) {
        struct stat st {};
        const std::string full = prefix + entry->d_name;
        if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        entries.push_back({entry->d_name, std::uintmax_t(st.st_size), std::int64_t(st.st_mtime)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return entries;
}

std::uintmax_t free_bytes(const std::string& directory) {
    std::string path = directory.empty() ? std::string(".") : resolve_name(directory);
    if (path.empty()) path = ".";
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) raise_os_error(errno, Access::list, path);
    return std::uintmax_t(info.f_bavail) * std::uintmax_t(info.f_frsize);
}

}  // namespace kuoppala
