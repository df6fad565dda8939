// The picture a device shows: the 640x480 graphics surface of colour indices, or the 80x25
// character screen of cells. The screen services own and write it; the device only reads it.
#pragma once
#include <array>
#include <cstdint>

namespace kuoppala {

constexpr int surface_width = 640;
constexpr int surface_height = 480;
constexpr int text_columns = 80;
constexpr int text_rows_graphics = 30;
constexpr int text_rows_character = 25;

enum class DisplayMode { character = 0, graphics = 12 };

struct TextCell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;  // (background mod 8) * 16 + foreground, +128 blinking
};

// The 16 palette colours as 0xRRGGBB.
constexpr std::array<std::uint32_t, 16> palette_rgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct Frame {
    DisplayMode mode = DisplayMode::character;
    // Graphics mode: pixel (x, y) is pixels[y * 640 + x], an index 0-15.
    std::array<std::uint8_t, surface_width * surface_height> pixels{};
    // Character mode: cell (row r, column c), both 1-based, is cells[(r - 1) * 80 + (c - 1)].
    std::array<TextCell, text_columns * text_rows_character> cells{};
    // Graphics mode: the character last printed into each cell of the 80x30 grid since the last
    // clear or scroll (0 where none), so that text on the graphics screen can be read back.
    std::array<std::uint8_t, text_columns * text_rows_graphics> graphics_text{};
    // The blinking text cursor, drawn by the device while a line is being read.
    bool text_cursor_shown = false;
    int text_cursor_row = 1;
    int text_cursor_column = 1;
    // Graphics mode: the colour of the text cursor (the console's foreground colour); on the
    // character screen the cursor takes the foreground colour of its cell.
    std::uint8_t text_cursor_colour = 15;
};

}  // namespace kuoppala
