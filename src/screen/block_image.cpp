// Block images: width and height as little-endian 16-bit words, then per row four plane rows of
// ceil(w / 8) bytes (plane 0 first); pixel i of a row is bit 7 - i % 8 of byte i / 8.
#include "screen/block_image.h"

#include <algorithm>
#include <cstring>

#include "screen/run_error.h"
#include "screen/surface.h"

namespace kuoppala {

namespace {

constexpr int planes = 4;

int plane_row_bytes(int width) {
    return (width + 7) / 8;
}

}  // namespace

std::size_t block_image_size(int width, int height) {
    return 4 + std::size_t(height) * planes * std::size_t(plane_row_bytes(width));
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
    std::uint8_t* out = buffer.data() + 4;
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* row = &pixel_at(screen, left, y);
        std::memset(out, 0, std::size_t(planes) * bytes);
        for (int i = 0; i < w; ++i) {
            const std::uint8_t colour = row[i];
            const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (i & 7));
            const int byte = i >> 3;
            for (int p = 0; p < planes; ++p)
                if (colour & (1 << p)) out[p * bytes + byte] |= bit;
        }
        out += planes * bytes;
    }
    screen.current_point = Point{bx, by};
}

void put_block(Screen& screen, double x, double y, std::span<const std::uint8_t> buffer,
               PutAction action) {
    require_graphics(screen);
    const std::int16_t px = round_coordinate(x);
    const std::int16_t py = round_coordinate(y);
    if (buffer.size() < 4) raise_error(error::illegal_function_call);
    const int w = buffer[0] | (buffer[1] << 8);
    const int h = buffer[2] | (buffer[3] << 8);
    if (w == 0 || h == 0) raise_error(error::illegal_function_call);
    if (px < 0 || py < 0 || px + w - 1 >= surface_width || py + h - 1 >= surface_height)
        raise_error(error::illegal_function_call);
    // A header that claims more rows than the buffer holds cannot be placed.
    if (block_image_size(w, h) > buffer.size()) raise_error(error::illegal_function_call);

    const int bytes = plane_row_bytes(w);
    const std::uint8_t* in = buffer.data() + 4;
    for (int r = 0; r < h; ++r) {
        std::uint8_t* row = &pixel_at(screen, px, py + r);
        for (int i = 0; i < w; ++i) {
            const int byte = i >> 3;
            const int shift = 7 - (i & 7);
            const std::uint8_t colour = static_cast<std::uint8_t>(
                ((in[byte] >> shift) & 1) | (((in[bytes + byte] >> shift) & 1) << 1) |
                (((in[2 * bytes + byte] >> shift) & 1) << 2) |
                (((in[3 * bytes + byte] >> shift) & 1) << 3));
            row[i] = action == PutAction::overwrite ? colour : row[i] ^ colour;
        }
        in += planes * bytes;
    }
    screen.current_point = Point{px, py};
}

}  // namespace kuoppala
