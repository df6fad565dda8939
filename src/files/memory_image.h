// Memory-image files: a 7-byte header (0xFD, segment, offset, length n) and the first n bytes
// of a buffer. Saving replaces the file safely (temporary file and rename); every read and
// write goes through file access.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kuoppala {

constexpr std::size_t memory_image_header_size = 7;

// The file's bytes: the header and the first n bytes of `buffer` (n <= buffer size, n < 65536).
std::vector<std::uint8_t> memory_image_bytes(std::span<const std::uint8_t> buffer, std::size_t n);

// Writes the header and the first n bytes of `buffer` to `name` (n <= buffer size, n < 65536).
void save_memory_image(const std::string& name, std::span<const std::uint8_t> buffer,
                       std::size_t n);

// Reads the stated n bytes of `name` into the start of `buffer`; bytes past n are untouched.
// Returns n. A stated length over the buffer's capacity, a file shorter than 7 + n bytes, or one
// longer than 7 bytes more than the buffer holds raises error 54 and leaves the buffer
// unchanged; no more than that is ever read.
std::size_t load_memory_image(const std::string& name, std::span<std::uint8_t> buffer);

}  // namespace kuoppala
