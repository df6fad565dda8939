#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "screen/surface.h"
#include "support/test_screen.h"

namespace kuoppala {
namespace {

using testing::graphics_screen;

// The 4-connected region of non-border pixels around the seed, by a plain breadth-first search.
std::vector<bool> connected_region(Screen& screen, int sx, int sy, int border) {
    std::vector<bool> in(surface_width * surface_height, false);
    std::vector<std::pair<int, int>> todo{{sx, sy}};
    in[sy * surface_width + sx] = true;
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        for (int d = 0; d < 4; ++d) {
            const int nx = x + dx[d], ny = y + dy[d];
            if (nx < 0 || ny < 0 || nx >= surface_width || ny >= surface_height) continue;
            if (in[ny * surface_width + nx] || pixel_at(screen, nx, ny) == border) continue;
            in[ny * surface_width + nx] = true;
            todo.push_back({nx, ny});
        }
    }
    return in;
}

TEST(FloodFill, whole_cleared_surface) {
    auto screen = graphics_screen();
    flood_fill(*screen, 0, 0, 2, -1);
    for (std::uint8_t pixel : screen->frame.pixels) ASSERT_EQ(pixel, 2);
    EXPECT_EQ(screen->drawing_colour, 2);
    EXPECT_EQ(screen->current_point.x, 0);
}

TEST(FloodFill, seed_on_the_border_or_off_the_surface_changes_nothing) {
    auto screen = graphics_screen();
    draw_line(*screen, 0, 10, 639, 10, 7);
    const auto before = screen->frame.pixels;
    flood_fill(*screen, 30, 10, 4, 7);
    flood_fill(*screen, -1, 3, 4, 7);
    flood_fill(*screen, 100, 480, 4, 7);
    EXPECT_EQ(screen->frame.pixels, before);
    EXPECT_EQ(screen->current_point.y, 480);
}

TEST(FloodFill, circle_outline_bounds_a_black_disc) {
    auto screen = graphics_screen();
    draw_line(*screen, 80, 80, 120, 120, 10, LineShape::filled_box);
    draw_circle(*screen, 100, 100, 6, 0);
    flood_fill(*screen, 100, 100, 0, 0);
    // Inside the radius-6 outline every pixel is black; just outside the box colour remains.
    const int half_widths[] = {2, 3, 4, 5, 6, 6, 6, 6, 6, 5, 4, 3, 2};  // rows 94..106
    for (int y = 80; y <= 120; ++y)
        for (int x = 80; x <= 120; ++x) {
            const int row = y - 94;
            const bool inside = row >= 0 && row <= 12 && std::abs(x - 100) <= half_widths[row];
            ASSERT_EQ(pixel_at(*screen, x, y), inside ? 0 : 10) << x << "," << y;
        }
}

TEST(FloodFill, a_span_already_in_the_paint_colour_does_not_spread) {
    auto screen = graphics_screen();
    draw_line(*screen, 10, 10, 30, 30, 7, LineShape::box);
    draw_line(*screen, 11, 20, 29, 20, 3);  // one row, border to border, already colour 3
    flood_fill(*screen, 15, 15, 3, 7);
    for (int y = 11; y <= 29; ++y)
        for (int x = 11; x <= 29; ++x)
            ASSERT_EQ(pixel_at(*screen, x, y), y <= 20 ? 3 : 0) << x << "," << y;
}

TEST(FloodFill, the_seed_span_spreads_even_when_already_painted) {
    auto screen = graphics_screen();
    draw_line(*screen, 10, 10, 30, 30, 7, LineShape::box);
    draw_line(*screen, 11, 20, 29, 20, 3);
    flood_fill(*screen, 15, 20, 3, 7);
    for (int y = 11; y <= 29; ++y)
        for (int x = 11; x <= 29; ++x) ASSERT_EQ(pixel_at(*screen, x, y), 3) << x << "," << y;
    EXPECT_EQ(pixel_at(*screen, 9, 20), 0);
}

TEST(FloodFill, diagonal_contact_does_not_connect) {
    auto screen = graphics_screen();
    // Two cells of a checkerboard touch only at a corner.
    draw_line(*screen, 0, 0, 639, 479, 7, LineShape::filled_box);
    set_pixel(*screen, 50, 50, 0);
    set_pixel(*screen, 51, 51, 0);
    flood_fill(*screen, 50, 50, 5, 7);
    EXPECT_EQ(pixel_at(*screen, 50, 50), 5);
    EXPECT_EQ(pixel_at(*screen, 51, 51), 0);
}

// With the border equal to the paint colour, or a region without paint-coloured pixels, the
// fill paints exactly the 4-connected region around the seed: mazes of random walls exercise
// the left parts, the overhangs and the runs after the first.
TEST(FloodFill, paints_exactly_the_connected_region_of_random_mazes) {
    std::mt19937 random(2024);
    for (int trial = 0; trial < 30; ++trial) {
        auto screen = graphics_screen();
        const int border = 7;
        const int paint = trial % 2 == 0 ? 7 : 12;
        std::bernoulli_distribution wall(0.25 + 0.02 * (trial % 10));
        // A 120x90 patch of noise near a corner of the surface, so edges bound it too.
        const int left = trial % 3 == 0 ? 0 : 300;
        const int top = trial % 4 == 0 ? 390 : 100;
        for (int y = top; y < top + 90; ++y)
            for (int x = left; x < left + 120; ++x)
                if (wall(random)) pixel_at(*screen, x, y) = border;
        draw_line(*screen, left - 1, top - 1, left + 120, top + 90, border, LineShape::box);
        int sx = left + 60, sy = top + 45;
        pixel_at(*screen, sx, sy) = 1;
        const std::vector<bool> region = connected_region(*screen, sx, sy, border);
        auto before = screen->frame.pixels;
        flood_fill(*screen, sx, sy, paint, border);
        for (int i = 0; i < surface_width * surface_height; ++i) {
            const int expected = region[i] ? paint : before[i];
            ASSERT_EQ(screen->frame.pixels[i], expected)
                << "trial " << trial << " at " << i % surface_width << "," << i / surface_width;
        }
    }
}

TEST(FloodFill, spiral_needs_a_long_queue) {
    auto screen = graphics_screen();
    // Concentric boxes with alternating gaps form one long corridor.
    for (int k = 0; k < 110; k += 2) {
        draw_line(*screen, k, k, 639 - k, 479 - k, 7, LineShape::box);
        const int gap_y = k % 4 == 0 ? k + 1 : 479 - k - 1;
        if (k > 0) set_pixel(*screen, k, gap_y, 0);
    }
    flood_fill(*screen, 1, 1, 7);
    // Every ring and the inner box are reached through the gaps.
    for (int i = 0; i < surface_width * surface_height; ++i)
        ASSERT_EQ(screen->frame.pixels[i], 7) << i % surface_width << "," << i / surface_width;
}

}  // namespace
}  // namespace kuoppala
