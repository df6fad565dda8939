// Text files of code page 437 lines ended by CR LF: the item reader shared by course lists,
// "kuoppa.dat" and directory listings, and the line writer. Builds on file access and on
// reading numbers as the programs do.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/file_access.h"

namespace kuoppala {

// A file opened for reading: read a piece at a time as the items need it (error 53 when
// missing), so the reader holds no more of it than one piece and the item being read.
struct TextReader {
    std::vector<std::uint8_t> bytes;    // the piece read last
    std::size_t position = 0;           // within `bytes`
    std::unique_ptr<InputFile> source;  // the rest of the file; none for in-memory text
};

// The longest item the programs hold (the longest text of a string); a longer one is error 54.
constexpr std::size_t longest_text_item = 32767;

TextReader open_text_file(const std::string& name);
TextReader text_reader_from(std::string content);  // for in-memory text

// The next item by the item rules; error 62 when the end has already been reached.
std::string read_text_item(TextReader& file);
// The next item as a number: it ends at a comma, a space or CR; non-numeric text gives 0.
double read_numeric_item(TextReader& file);
// True when no further byte can be read; byte 1A counts as the end.
bool at_end_of_file(TextReader& file);

// A file being written line by line; close_text_file replaces the file safely.
struct TextWriter {
    std::string name;
    std::string bytes;
};

TextWriter create_text_file(const std::string& name);
void write_text_line(TextWriter& file, const std::string& text);  // text + CR LF
void close_text_file(TextWriter& file);

// Appends one line (text + CR LF) to `name`, creating it when missing.
void append_text_line(const std::string& name, const std::string& text);

}  // namespace kuoppala
