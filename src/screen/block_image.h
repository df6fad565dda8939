// Block images: a screen rectangle captured into the start of a caller-owned byte buffer in
// the planar layout (width, height, then per row four bit planes), and put back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "screen/screen.h"

namespace kuoppala {

enum class PutAction { overwrite, exclusive_or };

// The width and height words in front of the rows.
constexpr std::size_t block_image_header_bytes = 4;

// Bytes a w x h block image takes: 4 + h * 4 * ceil(w / 8).
std::size_t block_image_size(int width, int height);

// Captures the rectangle with corners (x1, y1), (x2, y2) into the start of `buffer`.
// Error 5 in mode 0, when the image does not fit the buffer, or when the rectangle is not
// wholly on the surface. current_point becomes (x2, y2).
void get_block(Screen& screen, double x1, double y1, double x2, double y2,
               std::span<std::uint8_t> buffer);

// Whether the block image at the start of `buffer` can be put with its top-left pixel at
// (x, y): a whole header, not empty, wholly on the surface and wholly within the buffer.
bool block_fits(std::span<const std::uint8_t> buffer, int x, int y);

// Puts the block image at the start of `buffer` with its top-left pixel at (x, y).
// Error 5 in mode 0 or when the block does not lie wholly on the surface (an empty block too).
// current_point becomes (x, y).
void put_block(Screen& screen, double x, double y, std::span<const std::uint8_t> buffer,
               PutAction action);

}  // namespace kuoppala
