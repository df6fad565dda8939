// Memory-image files: the marker byte 0xFD, the segment and offset the data came from, the
// length n (all words little-endian), then n bytes; a reader ignores anything after them.
#include "files/memory_image.h"

#include <algorithm>
#include <array>
#include <vector>

#include "files/file_access.h"
#include "system/run_error.h"

namespace kuoppala {

namespace {

constexpr std::uint8_t marker = 0xFD;
// Readers ignore the segment; every file written here states the same plausible data segment.
constexpr std::uint16_t written_segment = 0x1F3A;

// Reads until `out` is full or the file ends; the count read.
std::size_t read_exactly(InputFile& file, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const std::size_t n = read_input(file, out.subspan(done));
        if (n == 0) break;
        done += n;
    }
    return done;
}

}  // namespace

std::vector<std::uint8_t> memory_image_bytes(std::span<const std::uint8_t> buffer, std::size_t n) {
    if (n > 0xFFFF) raise_error(error::overflow);
    if (n > buffer.size()) raise_error(error::illegal_function_call);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(memory_image_header_size + n);
    bytes.push_back(marker);
    bytes.push_back(static_cast<std::uint8_t>(written_segment & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(written_segment >> 8));
    bytes.push_back(0);
    bytes.push_back(0);
    bytes.push_back(static_cast<std::uint8_t>(n & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(n >> 8));
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(n));
    return bytes;
}

void save_memory_image(const std::string& name, std::span<const std::uint8_t> buffer,
                       std::size_t n) {
    replace_file(name, memory_image_bytes(buffer, n));
}

std::size_t load_memory_image(const std::string& name, std::span<std::uint8_t> buffer) {
    // The header, then the n bytes it states; whatever follows them (a record's padding) is
    // never read, so a file of any size costs only what its image holds.
    InputFile file = open_input_file(name);
    std::array<std::uint8_t, memory_image_header_size> header{};
    if (read_exactly(file, header) < header.size()) raise_error(error::bad_file_mode);
    const std::size_t n = header[5] | (std::size_t(header[6]) << 8);
    if (n > buffer.size()) raise_error(error::bad_file_mode);
    // Nothing is written unless all n bytes are there.
    std::vector<std::uint8_t> data(n);
    if (read_exactly(file, data) < n) raise_error(error::bad_file_mode);
    std::copy(data.begin(), data.end(), buffer.begin());
    return n;
}

}  // namespace kuoppala
