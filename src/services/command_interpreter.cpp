#include "services/command_interpreter.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "files/file_access.h"
#include "platform/cp437.h"
#include "screen/console.h"
#include "system/run_error.h"

namespace kuoppala {

namespace {

constexpr std::string_view bad_command = "Bad command or file name";
constexpr std::string_view more_prompt = "-- More --";
constexpr std::string_view dir_prompt = "Press any key to continue . . .";

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

bool equals_word(std::string_view text, std::string_view word) {
    return to_capitals(text) == to_capitals(word);
}

// The command word at the start of `line` (followed by a blank or the end): the rest after it.
bool take_command_word(std::string_view line, std::string_view word, std::string_view* rest) {
    if (line.size() < word.size() || !equals_word(line.substr(0, word.size()), word)) return false;
    if (line.size() > word.size() && !is_blank(line[word.size()])) return false;
    *rest = line.substr(word.size());
    return true;
}

// Removes `word` (case-insensitive) from the end of `text`, then trailing blanks.
bool take_suffix(std::string_view& text, std::string_view word) {
    if (text.size() < word.size() || !equals_word(text.substr(text.size() - word.size()), word))
        return false;
    text = trim(text.substr(0, text.size() - word.size()));
    return true;
}

int screen_rows(const Screen& screen) {
    return screen.frame.mode == DisplayMode::graphics ? text_rows_graphics : text_rows_character;
}

// Prints rows of output, pausing with a prompt after each screenful.
struct Pager {
    Screen& screen;
    std::string_view prompt;
    bool erase_prompt;  // the prompt disappears after the key (else it stays on its row)
    int rows_shown = 0;

    // One line of output: a line longer than the screen row continues on the next rows.
    void line(std::string_view text) {
        do {
            row(text.substr(0, text_columns));
            text.remove_prefix(std::min<std::size_t>(text.size(), text_columns));
        } while (!text.empty());
    }

    void row(std::string_view text) {
        if (rows_shown == screen_rows(screen) - 1) {
            print_text(screen, prompt);
            wait_key(screen);
            if (erase_prompt) {
                locate(screen, screen.console.row, 1);
                print_text(screen, std::string(prompt.size(), ' '));
                locate(screen, screen.console.row, 1);
            } else {
                print_text(screen, "", true);
            }
            rows_shown = 0;
        }
        print_text(screen, text, true);
        ++rows_shown;
    }
};

// ---- type NAME | more

// The file is read piece by piece and shown as it comes, so its size does not matter.
void type_more(Screen& screen, const std::string& name) {
    InputFile file;
    try {
        file = open_input_file(name);
    } catch (const RunError& failure) {
        print_text(screen, failure.what(), true);
        return;
    }
    Pager pager{screen, more_prompt, true};
    std::string line;
    bool line_open = false;
    bool after_cr = false;  // a line feed right after a carriage return ends nothing more
    auto emit_line = [&] {
        pager.line(line);
        line.clear();
        line_open = false;
    };
    std::uint8_t chunk[16384];
    for (;;) {
        std::size_t n = 0;
        try {
            n = read_input(file, chunk);
        } catch (const RunError& failure) {
            if (line_open) emit_line();
            print_text(screen, failure.what(), true);
            return;
        }
        if (n == 0) break;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = static_cast<char>(chunk[i]);
            const bool follows_cr = std::exchange(after_cr, false);
            if (c == '\x1a') {  // end of the text
                if (line_open) emit_line();
                return;
            }
            if (c == '\n') {
                if (!follows_cr) emit_line();
                continue;
            }
            if (c == '\r') {
                emit_line();
                after_cr = true;
                continue;
            }
            // A long line goes to the screen a row at a time, as the pager would split it.
            while (line.size() >= text_columns) {
                pager.row(std::string_view(line).substr(0, text_columns));
                line.erase(0, text_columns);
            }
            if (c == '\t') {
                // Tab stops every 8 columns of the screen row.
                do line += ' ';
                while (line.size() % 8 != 0);
                line_open = true;
            } else {
                line += c;
                line_open = true;
            }
        }
    }
    if (line_open) emit_line();
}

// ---- dir

struct Listed {
    std::string base;  // capitals, code page 437
    std::string extension;
    std::uintmax_t size = 0;
    std::int64_t modified_unix_s = 0;
};

// DOS wildcards within one field (both in capitals): "*" any rest, "?" one character or nothing
// at the end.
bool field_matches(std::string_view pattern, std::string_view text) {
    if (pattern.empty()) return text.empty();
    if (pattern[0] == '*') {
        for (std::size_t skip = 0; skip <= text.size(); ++skip)
            if (field_matches(pattern.substr(1), text.substr(skip))) return true;
        return false;
    }
    if (pattern[0] == '?') {
        if (text.empty()) return field_matches(pattern.substr(1), text);
        return field_matches(pattern.substr(1), text.substr(1));
    }
    if (text.empty() || pattern[0] != text[0]) return false;
    return field_matches(pattern.substr(1), text.substr(1));
}

void split_name(std::string_view name, std::string_view* base, std::string_view* extension) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        *base = name;
        *extension = {};
    } else {
        *base = name.substr(0, dot);
        *extension = name.substr(dot + 1);
    }
}

struct DirectoryPattern {
    std::string directory;  // as given, with its closing separator; empty = current
    std::string base_pattern;
    std::string extension_pattern;
};

DirectoryPattern split_pattern(std::string_view pattern) {
    DirectoryPattern result;
    std::string_view file = pattern;
    const std::size_t separator = pattern.find_last_of("\\/");
    if (separator != std::string_view::npos) {
        result.directory = std::string(pattern.substr(0, separator + 1));
        file = pattern.substr(separator + 1);
    }
    // A pattern that names a directory lists that directory.
    if (!file.empty() && file.find_first_of("*?") == std::string_view::npos) {
        std::error_code ignored;
        if (std::filesystem::is_directory(resolve_name(std::string(pattern)), ignored)) {
            result.directory = std::string(pattern) + "\\";
            file = {};
        }
    }
    if (file.empty()) file = "*.*";
    std::string_view base, extension;
    split_name(file, &base, &extension);
    result.base_pattern = std::string(base);
    // A pattern without an extension means any extension.
    result.extension_pattern =
        file.find('.') == std::string_view::npos ? "*" : std::string(extension);
    return result;
}

// The directory as list_directory and free_bytes take it: without its closing separator.
std::string directory_argument(const std::string& directory) {
    std::string result = directory;
    while (result.size() > 1 && (result.back() == '\\' || result.back() == '/')) result.pop_back();
    return result;
}

std::vector<Listed> matching_files(const DirectoryPattern& pattern) {
    std::vector<DirectoryEntry> entries;
    try {
        entries = list_directory(directory_argument(pattern.directory));
    } catch (const RunError&) {
        // A directory that cannot be read lists no files.
        return {};
    }
    std::vector<Listed> files;
    for (const DirectoryEntry& entry : entries) {
        const std::string name = utf8_to_cp437(entry.name);
        if (name.empty() || name[0] == '.') continue;  // hidden files
        std::string_view base, extension;
        split_name(name, &base, &extension);
        Listed file{to_capitals(base, Letters::accented), to_capitals(extension, Letters::accented),
                    entry.size, entry.modified_unix_s};
        // Both sides in capitals: letter case is ignored, that of accented letters too.
        if (!field_matches(to_capitals(pattern.base_pattern, Letters::accented), file.base) ||
            !field_matches(to_capitals(pattern.extension_pattern, Letters::accented),
                           file.extension))
            continue;
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const Listed& a, const Listed& b) {
        return a.base != b.base ? a.base < b.base : a.extension < b.extension;
    });
    return files;
}

std::uintmax_t free_space(const DirectoryPattern& pattern) {
    try {
        return free_bytes(directory_argument(pattern.directory));
    } catch (const RunError&) {
        return 0;
    }
}

// The directory's name for the header: as given, or the current directory.
std::string directory_title(const DirectoryPattern& pattern) {
    if (!pattern.directory.empty()) return directory_argument(pattern.directory);
    std::error_code failed;
    const std::filesystem::path current = std::filesystem::current_path(failed);
    return failed ? std::string(".") : utf8_to_cp437(current.string());
}

std::vector<std::string> header_lines(const DirectoryPattern& pattern) {
    return {"", " Volume in drive C is KUOPPALA", " Volume Serial Number is 1993-0112",
            " Directory of " + directory_title(pattern), ""};
}

std::string format(const char* layout, auto... values) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, layout, values...);
    return buffer;
}

std::string count_line(std::size_t count, std::uintmax_t total) {
    return format("%9zu file(s)%15ju bytes", count, total);
}

std::string free_line(std::uintmax_t free) {
    return format("%32ju bytes free", free);
}

void dir_wide(Screen& screen, std::string_view pattern_text) {
    const DirectoryPattern pattern = split_pattern(pattern_text);
    const std::vector<Listed> files = matching_files(pattern);
    Pager pager{screen, dir_prompt, false};
    for (const std::string& line : header_lines(pattern)) pager.line(line);
    if (files.empty()) {
        pager.line("File not found");
        return;
    }
    std::uintmax_t total = 0;
    std::string row;
    auto flush = [&] {
        pager.line(row);
        row.clear();
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string name = files[i].base;
        if (!files[i].extension.empty()) name += "." + files[i].extension;
        name.resize(std::max<std::size_t>(16, name.size() + 1), ' ');
        row += name;
        total += files[i].size;
        if (i % 5 == 4) flush();
    }
    if (!row.empty()) flush();
    pager.line(count_line(files.size(), total));
    pager.line(free_line(free_space(pattern)));
}

// Characters that would split a line of the listing into several items when it is read back.
bool breaks_items(std::string_view text) {
    for (char c : text)
        if (c == ',' || c == '"' || static_cast<unsigned char>(c) < 32) return true;
    return false;
}

std::string safe_for_items(std::string text) {
    for (char& c : text)
        if (c == ',' || c == '"' || static_cast<unsigned char>(c) < 32) c = '_';
    return text;
}

std::string listing_line(const Listed& file) {
    const std::time_t modified = static_cast<std::time_t>(file.modified_unix_s);
    std::tm local{};
    localtime_r(&modified, &local);
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    return format("%-8s %-3s%10ju %02d-%02d-%02d  %2d:%02d%c", file.base.c_str(),
                  file.extension.c_str(), file.size, local.tm_mon + 1, local.tm_mday,
                  local.tm_year % 100, hour12, local.tm_min, local.tm_hour < 12 ? 'a' : 'p');
}

int& redirection_error() {
    static int number = 0;
    return number;
}

void dir_to_file(Screen& screen, std::string_view pattern_text, const std::string& output) {
    const DirectoryPattern pattern = split_pattern(pattern_text);
    std::vector<Listed> files = matching_files(pattern);
    // A name that would read back as several items cannot be a course name of a list.
    std::erase_if(files, [](const Listed& file) {
        return breaks_items(file.base) || breaks_items(file.extension);
    });
    std::string text;
    auto add = [&](const std::string& line) { text += line + "\r\n"; };
    for (const std::string& line : header_lines(pattern)) add(safe_for_items(line));
    std::uintmax_t total = 0;
    for (const Listed& file : files) {
        add(listing_line(file));
        total += file.size;
    }
    add(count_line(files.size(), total));
    add(free_line(free_space(pattern)));
    redirection_error() = 0;
    try {
        replace_file(output,
                     std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    } catch (const RunError& failure) {
        redirection_error() = failure.number;
        print_text(screen, "File creation error", true);
    }
}

}  // namespace

int last_redirection_error() {
    return redirection_error();
}

void run_command(Screen& screen, std::string_view command_line) {
    const std::string_view line = trim(command_line);
    std::string_view rest;
    if (take_command_word(line, "type", &rest)) {
        const std::size_t bar = rest.rfind('|');
        if (bar != std::string_view::npos && equals_word(trim(rest.substr(bar + 1)), "more")) {
            const std::string_view name = trim(rest.substr(0, bar));
            if (!name.empty()) {
                type_more(screen, std::string(name));
                return;
            }
        }
    } else if (take_command_word(line, "dir", &rest)) {
        // The last ">" is the redirection; everything before it is only the pattern.
        const std::size_t arrow = rest.rfind('>');
        if (arrow != std::string_view::npos) {
            const std::string_view output = trim(rest.substr(arrow + 1));
            if (!output.empty()) {
                dir_to_file(screen, trim(rest.substr(0, arrow)), std::string(output));
                return;
            }
        } else {
            std::string_view pattern = trim(rest);
            if (take_suffix(pattern, "/p") && take_suffix(pattern, "/w")) {
                dir_wide(screen, pattern);
                return;
            }
        }
    }
    print_text(screen, bad_command, true);
}

}  // namespace kuoppala
