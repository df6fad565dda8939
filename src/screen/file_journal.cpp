// The intent journal: a first line naming the format, one line per change, a closing line.
// Names and bytes are written with their lengths in front, so any byte may occur in them:
//   R <length>:<temporary> <length>:<target>
//   A <length>:<target> <old size> <length>:<appended bytes>
// The journal reaches its place by a rename, so it is either there whole or not at all; rolling
// forward repeats only what may not have happened yet, so it can itself be interrupted.
#include "screen/file_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "screen/file_handles.h"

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

std::string in(const std::string& directory, const std::string& name) {
    return directory + name;
}

std::optional<std::string> read_journal(const std::string& path) {
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.is_open()) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > largest_journal)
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

bool write_at(int fd, const std::string& bytes, off_t offset) {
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

// The target holds its old bytes and then exactly the appended ones: a torn or a missing
// append is made whole, a whole one is written again over itself.
bool roll_append_forward(const std::string& directory, const Entry& entry) {
    const std::string path = in(directory, entry.target);
    const FileDescriptor fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!fd.is_open()) return false;
    struct stat st {};
    bool ok = ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
    // A file shorter than before the append was changed by something else: left alone.
    if (ok && std::uint64_t(st.st_size) >= entry.old_size) {
        ok = ::ftruncate(fd.get(), off_t(entry.old_size)) == 0 &&
             write_at(fd.get(), entry.appended, off_t(entry.old_size)) && ::fsync(fd.get()) == 0;
    }
    return ok;
}

void remove_temporaries(const std::string& directory) {
    const DirectoryStream dir(::opendir(directory.empty() ? "." : directory.c_str()));
    if (!dir) return;
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (is_temporary_name(name)) leftovers.push_back(name);
    }
    for (const std::string& name : leftovers) ::unlink(in(directory, name).c_str());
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

std::map<std::string, std::string> settle(const std::string& directory, bool writing) {
    std::map<std::string, std::string> pending;
    const std::string path = in(directory, std::string(journal_name));
    if (path_exists(path)) {
        const auto text = read_journal(path);
        const auto entries = text ? decode(*text) : std::nullopt;
        bool done = entries.has_value();
        if (entries) {
            for (const Entry& entry : *entries) {
                if (entry.kind == Entry::Kind::append) {
                    done = roll_append_forward(directory, entry) && done;
                    continue;
                }
                const std::string temporary = in(directory, entry.temporary);
                if (!path_exists(temporary)) continue;  // already in its place
                if (::rename(temporary.c_str(), in(directory, entry.target).c_str()) != 0) {
                    pending[entry.target] = entry.temporary;
                    done = false;
                }
            }
            sync_directory(directory);
        }
        // A journal that is not whole was never committed; nothing of it was done.
        if (done || !entries) {
            ::unlink(path.c_str());
            sync_directory(directory);
        }
    }
    // While a journal waits, its temporary files are the new content: they stay.
    if (writing && !path_exists(path)) remove_temporaries(directory);
    return pending;
}

void sync_directory(const std::string& directory) {
    const FileDescriptor fd(
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.is_open()) ::fsync(fd.get());
}

}  // namespace kuoppala::journal
