// Text files of code page 437 lines: the item reader (quoted and plain items, CR LF line ends,
// a lone LF joining lines, byte 1A ending the data), numeric items, and line writing.
#include "course/text_file.h"

#include <span>

#include "files/file_access.h"
#include "system/number_reading.h"
#include "system/run_error.h"

namespace kuoppala {

namespace {

constexpr std::uint8_t end_of_data = 0x1A;
constexpr char cr = '\r';
constexpr char lf = '\n';

constexpr std::size_t piece_bytes = 16384;

// Makes the next byte available; false at the end of the file.
bool fill(TextReader& file) {
    if (file.position < file.bytes.size()) return true;
    if (!file.source) return false;
    file.bytes.resize(piece_bytes);
    file.bytes.resize(read_input(*file.source, file.bytes));
    file.position = 0;
    if (!file.bytes.empty()) return true;
    file.source.reset();  // the end: the file is closed
    return false;
}

bool has_byte(TextReader& file) {
    return !at_end_of_file(file);
}

// Adds one character to an item; an item longer than any text the programs hold is refused
// at once instead of being read on.
void add_to_item(std::string& value, char c) {
    if (value.size() == longest_text_item) raise_error(error::bad_file_mode);
    value += c;
}
char peek(TextReader& file) {
    return static_cast<char>(file.bytes[file.position]);
}

void skip_leading_blanks(TextReader& file) {
    while (has_byte(file)) {
        const char c = peek(file);
        if (c != ' ' && c != '\t' && c != lf) break;
        ++file.position;
    }
}

// Consumes a CR and the LF right after it, if they come next.
void take_line_end(TextReader& file) {
    if (has_byte(file) && peek(file) == cr) {
        ++file.position;
        if (has_byte(file) && peek(file) == lf) ++file.position;
    }
}

// Reads up to (and consumes) the next terminator; a line feed not preceded by a carriage
// return is dropped together with a carriage return right after it, and the item goes on.
std::string read_unquoted(TextReader& file, bool space_ends) {
    std::string value;
    while (has_byte(file)) {
        const char c = peek(file);
        ++file.position;
        if (c == ',') break;
        if (c == cr) {
            if (has_byte(file) && peek(file) == lf) ++file.position;
            break;
        }
        if (c == lf) {
            if (has_byte(file) && peek(file) == cr) ++file.position;
            continue;
        }
        if (space_ends && c == ' ') {
            // A blank ends a number; the separator after further blanks belongs to it.
            while (has_byte(file) && (peek(file) == ' ' || peek(file) == '\t')) ++file.position;
            if (has_byte(file) && peek(file) == ',')
                ++file.position;
            else
                take_line_end(file);
            break;
        }
        add_to_item(value, c);
    }
    return value;
}

}  // namespace

TextReader open_text_file(const std::string& name) {
    return TextReader{{}, 0, std::make_unique<InputFile>(open_input_file(name))};
}

TextReader text_reader_from(std::string content) {
    return TextReader{std::vector<std::uint8_t>(content.begin(), content.end()), 0, nullptr};
}

bool at_end_of_file(TextReader& file) {
    return !fill(file) || file.bytes[file.position] == end_of_data;
}

std::string read_text_item(TextReader& file) {
    if (at_end_of_file(file)) raise_error(error::input_past_end);
    skip_leading_blanks(file);
    if (has_byte(file) && peek(file) == '"') {
        ++file.position;
        std::string value;
        while (has_byte(file) && peek(file) != '"')
            add_to_item(value, static_cast<char>(file.bytes[file.position++]));
        if (has_byte(file)) ++file.position;  // the closing quote
        while (has_byte(file) && (peek(file) == ' ' || peek(file) == '\t')) ++file.position;
        if (has_byte(file) && peek(file) == ',')
            ++file.position;
        else
            take_line_end(file);
        return value;
    }
    std::string value = read_unquoted(file, false);
    const std::size_t last = value.find_last_not_of(' ');
    value.erase(last == std::string::npos ? 0 : last + 1);
    return value;
}

double read_numeric_item(TextReader& file) {
    if (at_end_of_file(file)) raise_error(error::input_past_end);
    skip_leading_blanks(file);
    return read_number(read_unquoted(file, true)).value;
}

TextWriter create_text_file(const std::string& name) {
    return TextWriter{name, {}};
}

void write_text_line(TextWriter& file, const std::string& text) {
    file.bytes += text;
    file.bytes += "\r\n";
}

void close_text_file(TextWriter& file) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.bytes.data());
    replace_file(file.name, std::span<const std::uint8_t>(data, file.bytes.size()));
}

void append_text_line(const std::string& name, const std::string& text) {
    const std::string line = text + "\r\n";
    const auto* data = reinterpret_cast<const std::uint8_t*>(line.data());
    append_file(name, std::span<const std::uint8_t>(data, line.size()));
}

}  // namespace kuoppala
