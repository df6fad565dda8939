// The 8x16 glyphs of code page 437, generated at build time from the standard VGA console font.
// Glyph n occupies bytes 16n..16n+15, one byte per row, the leftmost pixel in bit 7.
#pragma once
#include <array>
#include <cstdint>

namespace kuoppala {

// A character cell of either screen holds one glyph.
constexpr int cell_width_px = 8;
constexpr int cell_height_px = 16;

extern const std::array<std::uint8_t, 256 * cell_height_px> font8x16;

inline std::uint8_t glyph_row(std::uint8_t character, int row) {
    return font8x16[character * cell_height_px + row];
}
}  // namespace kuoppala
