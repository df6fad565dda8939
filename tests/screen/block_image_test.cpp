/*
 * Copies rectangles of the graphics screen into byte buffers with get_block, draws them back with
 * put_block, and checks the bytes, the pixels and the current point. A block is a four-byte header
 * with width and height, followed by the rows, where a row holds four bit planes one after
 * another. The refusal tests prepare a known buffer or picture first, so that they can show that a
 * failed call changed nothing. error_of turns the outcome of a call into a number, with 0 for
 * success.
 */
#include "screen/block_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "screen/surface.h"
#include "support/error_of.h"
#include "support/test_screen.h"
#include "system/run_error.h"

namespace kuoppala {
namespace {

using testing::error_of;
using testing::graphics_screen;

// A fixed seed gives the same picture in each run, and the mask keeps the pixels within the 16
// colours.
void paint_noise(Screen& screen, unsigned seed) {
    std::mt19937 random(seed);
    for (auto& pixel : screen.frame.pixels) pixel = static_cast<std::uint8_t>(random() & 15);
}

// The size is 4 header bytes plus, for each row, four planes of the width rounded up to whole
// bytes. For 640 by 175 that is 4 + 80 * 4 * 175 = 56004; a width of 9 already needs two bytes a
// plane.
TEST(BlockImage, sizes) {
    EXPECT_EQ(block_image_size(640, 175), 56004u);
    EXPECT_EQ(block_image_size(4, 4), 20u);
    EXPECT_EQ(block_image_size(9, 2), 4u + 2 * 4 * 2);
    EXPECT_EQ(block_image_size(0, 0), 4u);
}

TEST(BlockImage, course_half_of_colour_two) {
    auto screen = graphics_screen();
    draw_line(*screen, 0, 0, 639, 174, 2, LineShape::filled_box);
    // Eight bytes longer than the block; the filler shows at the end whether anything was written
    // past byte 56004.
    std::vector<std::uint8_t> buffer(56012, 0xEE);
    get_block(*screen, 0, 0, 639, 174, buffer);
    // Width and height are stored low byte first: 0x0280 is 640 and 0x00AF is 175.
    EXPECT_EQ((std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 4)),
              (std::vector<std::uint8_t>{0x80, 0x02, 0xAF, 0x00}));
    // Colour 2 has only bit 1 set, so plane 1 is all ones and the other planes are zero. A row
    // takes 4 * 80 = 320 bytes.
    for (int row = 0; row < 175; ++row)
        for (int plane = 0; plane < 4; ++plane)
            for (int j = 0; j < 80; ++j)
                ASSERT_EQ(buffer[4 + 320 * row + 80 * plane + j], plane == 1 ? 0xFF : 0x00)
                    << row << " " << plane << " " << j;
    for (std::size_t i = 56004; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE) << i;
    EXPECT_EQ(screen->current_point.x, 639);
    EXPECT_EQ(screen->current_point.y, 174);
}

TEST(BlockImage, planar_bit_order_and_padding) {
    auto screen = graphics_screen();
    // A 4-pixel row of colours 1, 2, 4, 8 and a second row of 15, 0, 0, 9.
    const int colours[2][4] = {{1, 2, 4, 8}, {15, 0, 0, 9}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) set_pixel(*screen, 10 + x, 20 + y, colours[y][x]);
    std::vector<std::uint8_t> buffer(12, 0x55);
    // Corners in either order give the same image; the current point is the second corner.
    get_block(*screen, 13, 21, 10, 20, buffer);
    // The leftmost pixel is the highest bit. In the first row colour 1 at x = 0 sets 0x80 in plane
    // 0, and colour 8 at x = 3 sets 0x10 in plane 3. In the second, 15 sets the first bit of all
    // four planes and 9 adds the fourth bit to planes 0 and 3, giving 0x90.
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{4, 0, 2, 0, 0x80, 0x40, 0x20, 0x10, 0x90, 0x80,
                                                 0x80, 0x90}));
    EXPECT_EQ(screen->current_point.x, 10);
    EXPECT_EQ(screen->current_point.y, 20);

    // Padding bits past the width are ignored when putting.
    std::vector<std::uint8_t> padded = {4, 0, 1, 0, 0x8F, 0x0F, 0x0F, 0x0F};
    screen = graphics_screen();
    put_block(*screen, 0, 0, padded, PutAction::overwrite);
    EXPECT_EQ(pixel_at(*screen, 0, 0), 1);
    for (int x = 1; x < 8; ++x) EXPECT_EQ(pixel_at(*screen, x, 0), 0) << x;
}

TEST(BlockImage, capture_then_put_round_trips_and_xor_cancels) {
    auto screen = graphics_screen();
    paint_noise(*screen, 5);
    // A copy, since the screen is painted over before the comparison.
    const auto picture = screen->frame.pixels;
    std::vector<std::uint8_t> buffer(block_image_size(37, 23));
    // Both corners belong to the block: 101 to 137 is 37 pixels and 202 to 224 is 23 rows.
    get_block(*screen, 101, 202, 137, 224, buffer);

    draw_line(*screen, 0, 0, 639, 479, 6, LineShape::filled_box);
    put_block(*screen, 101, 202, buffer, PutAction::overwrite);
    for (int y = 202; y <= 224; ++y)
        for (int x = 101; x <= 137; ++x)
            ASSERT_EQ(pixel_at(*screen, x, y), picture[y * surface_width + x]) << x << "," << y;
    // Pixels just left of, right of and below the block keep the fill colour, although the width
    // of 37 leaves padding bits in the last byte.
    EXPECT_EQ(pixel_at(*screen, 100, 202), 6);
    EXPECT_EQ(pixel_at(*screen, 138, 224), 6);
    EXPECT_EQ(pixel_at(*screen, 101, 225), 6);
    EXPECT_EQ(screen->current_point.x, 101);

    // XOR with the screen colour; onto the captured picture itself it gives colour 0.
    draw_line(*screen, 0, 0, 639, 479, 6, LineShape::filled_box);
    put_block(*screen, 101, 202, buffer, PutAction::exclusive_or);
    EXPECT_EQ(pixel_at(*screen, 120, 210), 6 ^ picture[210 * surface_width + 120]);
    // Putting the same block twice, first over the screen and then with XOR, combines each pixel
    // with itself, which leaves 0.
    put_block(*screen, 101, 202, buffer, PutAction::overwrite);
    put_block(*screen, 101, 202, buffer, PutAction::exclusive_or);
    for (int y = 202; y <= 224; ++y)
        for (int x = 101; x <= 137; ++x) ASSERT_EQ(pixel_at(*screen, x, y), 0);
}

TEST(BlockImage, put_must_lie_wholly_on_the_surface) {
    auto screen = graphics_screen();
    paint_noise(*screen, 9);
    std::vector<std::uint8_t> half(56012);
    get_block(*screen, 0, 0, 639, 174, half);
    const auto picture = screen->frame.pixels;
    const std::vector<std::uint8_t> empty(56012, 0);
    // The block is 640 by 175, so only x = 0 fits, and y = 305 is the lowest place: 305 + 174 =
    // 479. The all-zero buffer has a header of width 0 and height 0, which is refused too.
    const struct {
        int x, y;
        const std::vector<std::uint8_t>& block;
        int error;
    } cases[] = {
        {0, 306, half, error::illegal_function_call},
        {-1, 0, half, error::illegal_function_call},
        {1, 0, half, error::illegal_function_call},
        {0, 0, empty, error::illegal_function_call},
        {0, 305, half, 0},
    };
    for (const auto& c : cases) {
        // Picture and current point are reset for each case, so that a change made by a refused
        // put would be seen.
        screen->frame.pixels = picture;
        screen->current_point = Point{1, 2};
        EXPECT_EQ(error_of([&] { put_block(*screen, c.x, c.y, c.block, PutAction::overwrite); }),
                  c.error)
            << c.x << "," << c.y;
        if (c.error != 0) {
            EXPECT_EQ(screen->frame.pixels, picture);
            EXPECT_EQ(screen->current_point.x, 1);
        }
    }
    // The successful put at (0, 305) ends at row 479.
    EXPECT_EQ(pixel_at(*screen, 639, 479), picture[174 * surface_width + 639]);

    // A header claiming more rows than its buffer holds is refused, not read past.
    std::vector<std::uint8_t> short_buffer(half.begin(), half.begin() + 1000);
    EXPECT_EQ(error_of([&] { put_block(*screen, 0, 0, short_buffer, PutAction::overwrite); }),
              error::illegal_function_call);
}

TEST(BlockImage, get_refusals_leave_the_buffer_unchanged) {
    auto screen = graphics_screen();
    paint_noise(*screen, 3);
    // The capacities of the last three cases are ample (the largest of these blocks needs 4 + 4 *
    // 481 = 1928 bytes), so only their coordinates can cause the refusal.
    const struct {
        int x1, y1, x2, y2;
        std::size_t capacity;
    } cases[] = {
        {0, 0, 639, 174, 56003},  // one byte short
        {-1, 0, 3, 3, 100},       // not wholly on the surface
        {636, 476, 640, 479, 100},
        {0, 0, 3, 480, 10000},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> buffer(c.capacity, 0xA5);
        EXPECT_EQ(error_of([&] { get_block(*screen, c.x1, c.y1, c.x2, c.y2, buffer); }),
                  error::illegal_function_call);
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(c.capacity, 0xA5));
    }
    std::vector<std::uint8_t> exact(56004);
    EXPECT_EQ(error_of([&] { get_block(*screen, 0, 0, 639, 174, exact); }), 0);

    // In mode 0 both calls are refused, even with coordinates and a buffer that were good a moment
    // ago.
    set_mode(*screen, 0);
    EXPECT_EQ(error_of([&] { get_block(*screen, 0, 0, 3, 3, exact); }),
              error::illegal_function_call);
    EXPECT_EQ(error_of([&] { put_block(*screen, 0, 0, exact, PutAction::overwrite); }),
              error::illegal_function_call);
}

}  // namespace
}  // namespace kuoppala
