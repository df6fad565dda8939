// Block images: width and height as little-endian 16-bit words, then per row four plane rows of
// ceil(w / 8) bytes (plane 0 first); pixel i of a row is bit 7 - i % 8 of byte i / 8.
#include "screen/block_image.h"

#include <algorithm>
#include <array>

#include "screen/surface.h"
#include "system/run_error.h"

namespace kuoppala {

namespace {

constexpr int planes = 4;

int plane_row_bytes(int width) {
    return (width + 7) / 8;
}

// Eight pixels are handled at once as the eight byte lanes of a 64-bit word, lane i holding
// pixel i. spread[v] puts bit 7 - i of the plane byte v into bit 0 of lane i.
constexpr std::array<std::uint64_t, 256> make_spread() {
    std::array<std::uint64_t, 256> table{};
    for (int v = 0; v < 256; ++v)
        for (int i = 0; i < 8; ++i)
            if (v & (0x80 >> i)) table[v] |= std::uint64_t(1) << (8 * i);
    return table;
}
constexpr std::array<std::uint64_t, 256> spread = make_spread();

// The plane byte of bit p of eight pixels: lane i's bit goes to bit 7 - i.
std::uint8_t gather(std::uint64_t lanes, int p) {
    return static_cast<std::uint8_t>(
        (((lanes >> p) & 0x0101010101010101ULL) * 0x8040201008040201ULL) >> 56);
}

std::uint64_t load_lanes(const std::uint8_t* pixels, int count) {
    std::uint64_t word = 0;
    for (int i = count - 1; i >= 0; --i) word = word << 8 | pixels[i];
    return word;
}

void store_lanes(std::uint8_t* pixels, std::uint64_t word, int count) {
    for (int i = 0; i < count; ++i) pixels[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

}  // namespace

std::size_t block_image_size(int width, int height) {
    return block_image_header_bytes + std::size_t(height) * planes * std::size_t(plane_row_bytes(width));
}

void get_block(Screen& screen, double x1, double y1, double x2, double y2,
               std::span<std::uint8_t> buffer) {
    require_graphics(screen);
    const std::int16_t ax = round_coordinate(x1);
    const std::int16_t ay = round_coordinate(y1);
    const std::int16_t bx = round_coordinate(x2);
    const std::int16_t by = round_coordinate(y2);
    const int left = std::min(ax, bx);
    const int top = std::min(ay, by);
    const int right = std::max(ax, bx);
    const int bottom = std::max(ay, by);
    if (left < 0 || top < 0 || right >= surface_width || bottom >= surface_height)
        raise_error(error::illegal_function_call);
    const int w = right - left + 1;
    const int h = bottom - top + 1;
    if (block_image_size(w, h) > buffer.size()) raise_error(error::illegal_function_call);

    const int bytes = plane_row_bytes(w);
    buffer[0] = static_cast<std::uint8_t>(w & 0xFF);
    buffer[1] = static_cast<std::uint8_t>(w >> 8);
    buffer[2] = static_cast<std::uint8_t>(h & 0xFF);
    buffer[3] = static_cast<std::uint8_t>(h >> 8);
    std::uint8_t* out = buffer.data() + block_image_header_bytes;
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* row = &pixel_at(screen, left, y);
        for (int j = 0; j < bytes; ++j) {
            const int count = std::min(8, w - 8 * j);
            const std::uint64_t lanes = load_lanes(row + 8 * j, count);
            for (int p = 0; p < planes; ++p) out[p * bytes + j] = gather(lanes, p);
        }
        out += planes * bytes;
    }
    screen.current_point = Point{bx, by};
}

bool block_fits(std::span<const std::uint8_t> buffer, int x, int y) {
    if (buffer.size() < block_image_header_bytes) return false;
    const int w = buffer[0] | (buffer[1] << 8);
    const int h = buffer[2] | (buffer[3] << 8);
    if (w == 0 || h == 0) return false;
    if (x < 0 || y < 0 || x + w - 1 >= surface_width || y + h - 1 >= surface_height) return false;
    // A header that claims more rows than the buffer holds cannot be placed.
    return block_image_size(w, h) <= buffer.size();
}

void put_block(Screen& screen, double x, double y, std::span<const std::uint8_t> buffer,
               PutAction action) {
    require_graphics(screen);
    const std::int16_t px = round_coordinate(x);
    const std::int16_t py = round_coordinate(y);
    if (!block_fits(buffer, px, py)) raise_error(error::illegal_function_call);
    const int w = buffer[0] | (buffer[1] << 8);
    const int h = buffer[2] | (buffer[3] << 8);

    const int bytes = plane_row_bytes(w);
    const std::uint8_t* in = buffer.data() + block_image_header_bytes;
    for (int r = 0; r < h; ++r) {
        std::uint8_t* row = &pixel_at(screen, px, py + r);
        for (int j = 0; j < bytes; ++j) {
            // Padding bits past the width fall into lanes that are not stored.
            const int count = std::min(8, w - 8 * j);
            const std::uint64_t colours = spread[in[j]] | spread[in[bytes + j]] << 1 |
                                          spread[in[2 * bytes + j]] << 2 |
                                          spread[in[3 * bytes + j]] << 3;
            std::uint8_t* target = row + 8 * j;
            if (action == PutAction::overwrite) {
                store_lanes(target, colours, count);
            } else {
                store_lanes(target, load_lanes(target, count) ^ colours, count);
            }
        }
        in += planes * bytes;
    }
    screen.current_point = Point{px, py};
}

}  // namespace kuoppala
