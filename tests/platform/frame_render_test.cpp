#include "platform/frame_render.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/font8x16.h"
#include "support/frames.h"

namespace kuoppala {
namespace {

using testing::cell;
using testing::graphics_frame;

// The first glyph row of `character` whose given bit is set.
int row_with_bit(std::uint8_t character, int bit, bool set = true) {
    for (int row = 0; row < 16; ++row)
        if (((glyph_row(character, row) >> bit) & 1) == (set ? 1 : 0)) return row;
    return -1;
}

TEST(FrameRender, the_font_is_the_vga_shapes) {
    // 'A': a point, then two legs joined by the bar on row 7.
    EXPECT_EQ(glyph_row('A', 2), 0x10);
    EXPECT_EQ(glyph_row('A', 5), 0xC6);
    EXPECT_EQ(glyph_row('A', 7), 0xFE);
    EXPECT_EQ(glyph_row(0xDB, 0), 0xFF);  // the full block
    EXPECT_EQ(glyph_row(' ', 7), 0x00);
}

TEST(FrameRender, character_cells_take_foreground_and_background_from_the_attribute) {
    Frame frame;
    cell(frame, 2, 3) = TextCell{'A', 0x9E};    // blinking yellow on blue
    cell(frame, 25, 80) = TextCell{'A', 0x74};  // red on light grey
    const IndexedPicture picture = render_indexed(frame);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 400);
    auto at = [&](int x, int y) { return picture.indices[y * 640 + x]; };
    // Cell (2, 3) covers x 16-23, y 16-31; row 7 of 'A' is 0xFE. Shots show blinking text.
    EXPECT_EQ(at(16, 23), 14);
    EXPECT_EQ(at(22, 23), 14);
    EXPECT_EQ(at(23, 23), 1);
    EXPECT_EQ(at(16, 16), 1);
    EXPECT_EQ(at(15, 23), 0);    // the neighbour: a blank on black
    EXPECT_EQ(at(639, 384), 7);  // cell (25, 80): x 632-639, y 384-399
    EXPECT_EQ(at(632, 391), 4);

    // Presenting in the off phase hides the blinking foreground.
    int width = 0, height = 0;
    PresentOptions off;
    off.blink_on = false;
    const std::vector<std::uint32_t> rgb = render_rgb(frame, off, width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 400);
    EXPECT_EQ(rgb[23 * 640 + 16], palette_rgb[1]);
    EXPECT_EQ(rgb[391 * 640 + 632], palette_rgb[4]);  // not blinking: stays
    PresentOptions on;
    EXPECT_EQ(render_rgb(frame, on, width, height)[23 * 640 + 16], palette_rgb[14]);
}

TEST(FrameRender, nine_pixel_cells_repeat_the_eighth_column_only_for_box_drawing) {
    Frame frame;
    cell(frame, 1, 1) = TextCell{0xC4, 0x1F};  // ─, in the box-drawing range
    cell(frame, 1, 2) = TextCell{0xB1, 0x1F};  // ▒, outside it
    int width = 0, height = 0;
    PresentOptions options;
    options.nine_pixel_cells = true;
    const std::vector<std::uint32_t> rgb = render_rgb(frame, options, width, height);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 400);
    const int line_row = row_with_bit(0xC4, 0);
    const int shade_row = row_with_bit(0xB1, 0);
    ASSERT_GE(line_row, 0);
    ASSERT_GE(shade_row, 0);
    EXPECT_EQ(rgb[line_row * 720 + 8], palette_rgb[15]);
    EXPECT_EQ(rgb[shade_row * 720 + 9 + 7], palette_rgb[15]);
    EXPECT_EQ(rgb[shade_row * 720 + 9 + 8], palette_rgb[1]);
    EXPECT_EQ(rgb[row_with_bit(0xC4, 0, false) * 720 + 8], palette_rgb[1]);
}

TEST(FrameRender, the_text_cursor_underlines_its_cell_only_when_presented_in_the_on_phase) {
    Frame frame;
    cell(frame, 3, 5) = TextCell{' ', 0x2C};  // light red on green
    frame.text_cursor_shown = true;
    frame.text_cursor_row = 3;
    frame.text_cursor_column = 5;
    int width = 0, height = 0;
    PresentOptions on;
    std::vector<std::uint32_t> rgb = render_rgb(frame, on, width, height);
    // Cell (3, 5): x 32-39, y 32-47; the underline is rows 14 and 15.
    EXPECT_EQ(rgb[46 * 640 + 32], palette_rgb[12]);
    EXPECT_EQ(rgb[47 * 640 + 39], palette_rgb[12]);
    EXPECT_EQ(rgb[45 * 640 + 32], palette_rgb[2]);
    EXPECT_EQ(rgb[46 * 640 + 40], palette_rgb[0]);
    PresentOptions off;
    off.blink_on = false;
    EXPECT_EQ(render_rgb(frame, off, width, height)[46 * 640 + 32], palette_rgb[2]);
    EXPECT_EQ(render_indexed(frame).indices[46 * 640 + 32], 2);  // never in shots

    auto graphics = graphics_frame(1);
    graphics->text_cursor_shown = true;
    graphics->text_cursor_row = 30;
    graphics->text_cursor_column = 80;
    graphics->text_cursor_colour = 14;
    rgb = render_rgb(*graphics, on, width, height);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(rgb[478 * 640 + 632], palette_rgb[14]);
    EXPECT_EQ(rgb[479 * 640 + 639], palette_rgb[14]);
    EXPECT_EQ(rgb[477 * 640 + 639], palette_rgb[1]);
}

TEST(FrameRender, the_mouse_cursor_combines_its_masks_with_the_screen) {
    auto frame = graphics_frame(5);  // 0101
    MouseState mouse;
    mouse.show_counter = 0;
    mouse.shape_set = true;
    mouse.shape.fill(0);
    // Row 0, columns 0-3: screen mask 0 0 1 1, cursor mask 0 1 0 1.
    mouse.shape[0] = 0x3000;
    mouse.shape[16] = 0x5000;
    for (int row = 1; row < 16; ++row) mouse.shape[row] = 0xFFFF;  // elsewhere unchanged
    mouse.hot_x = 2;
    mouse.hot_y = 0;
    mouse.x = 102;
    mouse.y = 50;
    PresentOptions options;
    options.mouse = &mouse;
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb = render_rgb(*frame, options, width, height);
    const int left = 100;                                  // x - hot_x
    EXPECT_EQ(rgb[50 * 640 + left + 0], palette_rgb[0]);   // 0/0: black
    EXPECT_EQ(rgb[50 * 640 + left + 1], palette_rgb[15]);  // 0/1: white
    EXPECT_EQ(rgb[50 * 640 + left + 2], palette_rgb[5]);   // 1/0: the screen
    EXPECT_EQ(rgb[50 * 640 + left + 3], palette_rgb[10]);  // 1/1: inverted
    EXPECT_EQ(rgb[50 * 640 + left + 4], palette_rgb[0]);   // mask 0 beyond column 3
    EXPECT_EQ(rgb[51 * 640 + left + 1], palette_rgb[5]);

    mouse.show_counter = -1;  // hidden
    rgb = render_rgb(*frame, options, width, height);
    EXPECT_EQ(rgb[50 * 640 + left + 1], palette_rgb[5]);
    EXPECT_EQ(render_indexed(*frame).indices[50 * 640 + left], 5);  // never in shots

    // The pointer at the corner is clipped, not wrapped.
    mouse.show_counter = 0;
    mouse.x = 639;
    mouse.y = 479;
    mouse.hot_x = mouse.hot_y = 0;
    rgb = render_rgb(*frame, options, width, height);
    EXPECT_EQ(rgb[479 * 640 + 639], palette_rgb[0]);
    EXPECT_EQ(rgb[0], palette_rgb[5]);
}

TEST(FrameRender, before_a_shape_is_set_the_pointer_is_an_arrow_with_its_tip_at_the_position) {
    auto frame = graphics_frame(2);
    MouseState mouse;
    mouse.show_counter = 0;
    mouse.x = 200;
    mouse.y = 100;
    PresentOptions options;
    options.mouse = &mouse;
    int width = 0, height = 0;
    const std::vector<std::uint32_t> rgb = render_rgb(*frame, options, width, height);
    EXPECT_EQ(rgb[100 * 640 + 200], palette_rgb[0]);   // black outline at the tip
    EXPECT_EQ(rgb[105 * 640 + 202], palette_rgb[15]);  // white inside
    EXPECT_EQ(rgb[100 * 640 + 201], palette_rgb[2]);   // the screen beside the tip
    EXPECT_EQ(rgb[99 * 640 + 200], palette_rgb[2]);
}

}  // namespace
}  // namespace kuoppala
