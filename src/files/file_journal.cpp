// The intent journal: a first line naming the format, one line per change, a closing line.
// Names and bytes are written with their lengths in front, so any byte may occur in them:
//   R <length>:<temporary> <length>:<target>
//   A <length>:<target> <old size> <length>:<appended bytes>
// The journal reaches its place by a rename, so it is either there whole or not at all; rolling
// forward repeats only what may not have happened yet, so it can itself be interrupted.
#include "files/file_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <ctime>

#include "files/file_handles.h"

namespace kuoppala::journal {

namespace {

constexpr std::string_view first_line = "KUOPPALA-JOURNAL 1\n";
constexpr std::string_view last_line = "END\n";
// A journal holds a few names and at most a few lines of statistics; anything larger is not one.
constexpr off_t largest_journal = 1 << 20;

void put_field(std::string& out, std::string_view field) {
    out += std::to_string(field.size());
    out += ':';
    out += field;
}

struct Parser {
    std::string_view rest;

    bool take(std::string_view text) {
        if (rest.substr(0, text.size()) != text) return false;
        rest.remove_prefix(text.size());
        return true;
    }
    std::optional<std::uint64_t> number() {
        std::uint64_t value = 0;
        const auto [end, failure] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (failure != std::errc() || end == rest.data()) return std::nullopt;
        rest.remove_prefix(std::size_t(end - rest.data()));
        return value;
    }
    std::optional<std::string> field() {
        const auto length = number();
        if (!length || !take(":") || *length > rest.size()) return std::nullopt;
        std::string value(rest.substr(0, *length));
        rest.remove_prefix(*length);
        return value;
    }
};

// The folder, open, so that every name below is taken within it and no link on the way out of
// it is ever followed.
FileDescriptor open_folder(const std::string& directory) {
    return FileDescriptor(::open(directory.empty() ? "." : directory.c_str(),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool stat_in(int folder, const std::string& name, struct stat& st) {
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool ours(const struct stat& st) {
    return st.st_uid == ::geteuid();
}

std::optional<std::string> read_journal(int folder, const std::string& journal) {
    const FileDescriptor fd(::openat(folder, journal.c_str(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.is_open()) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !ours(st) ||
        st.st_size > largest_journal)
        return std::nullopt;
    std::string text(std::size_t(st.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd.get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    text.resize(done);
    return text;
}

bool write_at(int fd, std::string_view bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

bool read_at(int fd, std::string& bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, offset + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// A name the journal may change: a plain name in the folder that is none of the writers' own.
bool plain_target(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != ".." &&
           !name.starts_with(".kuoppala-");
}

// One step of a journal, checked before anything is done.
struct Step {
    const Entry* entry = nullptr;
    bool done = false;    // already carried out before the interruption
    FileDescriptor file;  // append: the target, open
    off_t size = 0;       // append: its size now
};

// A replacement is ours when its source is one of this user's temporary files here (or is gone,
// being already in its place) and its target a plain name that a rename can take.
bool check_replace(int folder, Step& step) {
    const Entry& entry = *step.entry;
    if (!is_temporary_name(entry.temporary) || !plain_target(entry.target)) return false;
    struct stat st {};
    if (!stat_in(folder, entry.temporary, st)) {
        // Already renamed: the target is then the file that was the source.
        step.done = errno == ENOENT && stat_in(folder, entry.target, st) && S_ISREG(st.st_mode);
        return step.done;
    }
    if (!S_ISREG(st.st_mode) || !ours(st) || st.st_nlink != 1) return false;
    if (!stat_in(folder, entry.target, st)) return errno == ENOENT;
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

// An append is ours when its file holds the old bytes and then a beginning of the appended ones:
// only the rest is written, nothing is ever cut. A file gone was the append's own new file,
// removed when the append failed.
bool check_append(int folder, Step& step) {
    const Entry& entry = *step.entry;
    if (!plain_target(entry.target)) return false;
    step.file = FileDescriptor(::openat(folder, entry.target.c_str(),
                                        O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!step.file.is_open()) {
        step.done = errno == ENOENT;
        return step.done;
    }
    struct stat st {};
    if (::fstat(step.file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
        return false;
    const std::uint64_t size = std::uint64_t(st.st_size);
    if (size < entry.old_size || size - entry.old_size > entry.appended.size()) return false;
    std::string tail(std::size_t(size - entry.old_size), '\0');
    if (!read_at(step.file.get(), tail, off_t(entry.old_size)) ||
        entry.appended.compare(0, tail.size(), tail) != 0)
        return false;
    step.size = off_t(size);
    return true;
}

// Carries out a checked step; the failure's errno, or 0.
int carry_out(int folder, Step& step) {
    const Entry& entry = *step.entry;
    if (step.done) return 0;
    if (entry.kind == Entry::Kind::replace) {
        if (::renameat(folder, entry.temporary.c_str(), folder, entry.target.c_str()) != 0)
            return errno;
        return 0;
    }
    const std::string_view rest =
        std::string_view(entry.appended).substr(std::size_t(step.size - off_t(entry.old_size)));
    if (!write_at(step.file.get(), rest, step.size)) {
        const int os_error = errno;
        // Nothing of this attempt stays: the file is as it was found.
        if (::ftruncate(step.file.get(), step.size) != 0) {
            // Nothing more can be done; the journal still waits either way.
        }
        return os_error;
    }
    return ::fsync(step.file.get()) == 0 ? 0 : errno;
}

// Renames a journal that cannot be applied out of the way, keeping it for whoever wants to see
// it; where that is not possible (another user's journal in a shared folder) it is left alone.
void set_aside(int folder, const std::string& journal) {
    const std::string base = std::string(set_aside_prefix) + std::to_string(::time(nullptr)) +
                             "-" + std::to_string(::getpid());
    std::string name = base;
    struct stat st {};
    for (int n = 1; stat_in(folder, name, st) && n < 100; ++n) name = base + "-" + std::to_string(n);
    if (::renameat(folder, journal.c_str(), folder, name.c_str()) == 0)
        ::fsync(folder);
}

// The caller holds the folder exclusively, so no temporary file of this user is in use.
void remove_temporaries(int folder, const std::string& directory) {
    const DirectoryStream dir(::opendir(directory.empty() ? "." : directory.c_str()));
    if (!dir) return;
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        struct stat st {};
        if (is_temporary_name(name) && stat_in(folder, name, st) && S_ISREG(st.st_mode) &&
            ours(st))
            leftovers.push_back(name);
    }
    for (const std::string& name : leftovers) ::unlinkat(folder, name.c_str(), 0);
}

}  // namespace

std::string encode(const std::vector<Entry>& entries) {
    std::string out(first_line);
    for (const Entry& entry : entries) {
        if (entry.kind == Entry::Kind::replace) {
            out += "R ";
            put_field(out, entry.temporary);
            out += ' ';
            put_field(out, entry.target);
        } else {
            out += "A ";
            put_field(out, entry.target);
            out += ' ' + std::to_string(entry.old_size) + ' ';
            put_field(out, entry.appended);
        }
        out += '\n';
    }
    out += last_line;
    return out;
}

std::optional<std::vector<Entry>> decode(std::string_view text) {
    Parser parser{text};
    if (!parser.take(first_line)) return std::nullopt;
    std::vector<Entry> entries;
    while (!parser.take(last_line)) {
        Entry entry;
        if (parser.take("R ")) {
            auto temporary = parser.field();
            if (!temporary || !parser.take(" ")) return std::nullopt;
            auto target = parser.field();
            if (!target) return std::nullopt;
            entry.temporary = std::move(*temporary);
            entry.target = std::move(*target);
        } else if (parser.take("A ")) {
            entry.kind = Entry::Kind::append;
            auto target = parser.field();
            if (!target || !parser.take(" ")) return std::nullopt;
            const auto old_size = parser.number();
            if (!old_size || !parser.take(" ")) return std::nullopt;
            auto appended = parser.field();
            if (!appended) return std::nullopt;
            entry.target = std::move(*target);
            entry.old_size = *old_size;
            entry.appended = std::move(*appended);
        } else {
            return std::nullopt;
        }
        // Names within the directory only: nothing outside it is ever touched.
        for (const std::string* name : {&entry.temporary, &entry.target})
            if (name->find('/') != std::string::npos || *name == "." || *name == "..")
                return std::nullopt;
        if (entry.target.empty()) return std::nullopt;
        if (!parser.take("\n")) return std::nullopt;
        entries.push_back(std::move(entry));
    }
    if (!parser.rest.empty()) return std::nullopt;
    return entries;
}

bool is_temporary_name(std::string_view name) {
    if (name.size() != temporary_prefix.size() + 6 || !name.starts_with(temporary_prefix))
        return false;
    for (char c : name.substr(temporary_prefix.size()))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

namespace {

// The names a journal of this user may have in a folder: the usual one and, where another user's
// journal that could not be moved takes that (a shared folder), this user's own.
std::array<std::string, 2> journal_names() {
    return {std::string(journal_name), std::string(journal_name) + "-" + std::to_string(::geteuid())};
}

// Rolls one journal forward, or sets it aside; adds what waits to `settled`.
void settle_journal(int folder, const std::string& journal, Settled& settled) {
    struct stat st {};
    if (!stat_in(folder, journal, st)) return;
    const auto text = read_journal(folder, journal);
    const auto entries = text ? decode(*text) : std::nullopt;
    std::vector<Step> steps;
    bool trusted = entries.has_value();
    if (entries) {
        for (const Entry& entry : *entries) {
            Step& step = steps.emplace_back();
            step.entry = &entry;
            trusted = trusted && (entry.kind == Entry::Kind::replace
                                      ? check_replace(folder, step)
                                      : check_append(folder, step));
        }
    }
    if (!trusted) {
        set_aside(folder, journal);
        return;
    }
    int waiting = 0;
    for (Step& step : steps) {
        const int os_error = carry_out(folder, step);
        if (os_error == 0) continue;
        waiting = os_error;
        if (step.entry->kind == Entry::Kind::replace)
            settled.pending[step.entry->target] = step.entry->temporary;
    }
    ::fsync(folder);
    if (waiting != 0) {
        settled.waiting_error = waiting;
        return;
    }
    ::unlinkat(folder, journal.c_str(), 0);
    ::fsync(folder);
}

}  // namespace

bool journal_present(const std::string& directory) {
    for (const std::string& name : journal_names())
        if (path_exists(directory + name)) return true;
    return false;
}

std::string journal_for_writing(const std::string& directory) {
    for (const std::string& name : journal_names())
        if (!path_exists(directory + name)) return name;
    return std::string(journal_name);
}

Settled settle(const std::string& directory, bool writing) {
    Settled settled;
    const FileDescriptor folder = open_folder(directory);
    if (!folder.is_open()) return settled;
    for (const std::string& name : journal_names()) settle_journal(folder.get(), name, settled);
    // While a journal of ours waits, its temporary files are the new content: they stay.
    if (writing && settled.waiting_error == 0) remove_temporaries(folder.get(), directory);
    return settled;
}

void sync_directory(const std::string& directory) {
    const FileDescriptor folder = open_folder(directory);
    if (folder.is_open()) ::fsync(folder.get());
}

}  // namespace kuoppala::journal
