// Memory-image files: the marker byte 0xFD, the segment and offset the data came from, the
// length n (all words little-endian), then exactly n bytes.
#include "screen/memory_image.h"

#include <algorithm>
#include <vector>

#include "screen/file_access.h"
#include "screen/run_error.h"

namespace kuoppala {

namespace {

constexpr std::uint8_t marker = 0xFD;
// Readers ignore the segment; every file written here states the same plausible data segment.
constexpr std::uint16_t written_segment = 0x1F3A;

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
    // The header, what the buffer can hold, and one byte more to see that a file is longer
    // than any image the buffer could take: such a file is refused without reading on.
    const std::size_t most = memory_image_header_size + buffer.size();
    const std::vector<std::uint8_t> bytes = read_file(name, most + 1);
    if (bytes.size() < memory_image_header_size || bytes.size() > most)
        raise_error(error::bad_file_mode);
    const std::size_t n = bytes[5] | (std::size_t(bytes[6]) << 8);
    // Nothing is written unless all n bytes are there and fit.
    if (n > buffer.size() || bytes.size() < memory_image_header_size + n)
        raise_error(error::bad_file_mode);
    std::copy_n(bytes.begin() + memory_image_header_size, n, buffer.begin());
    return n;
}

}  // namespace kuoppala
