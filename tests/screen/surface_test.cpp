/*
 * Draws points, lines, boxes and circles and compares the lit pixels with sets spelled out in the
 * tests, along with the state each call leaves: current point, drawing colour, console and path
 * state. Most shapes get a fresh graphics screen, so that pixels of one case cannot hide in the
 * next. Failures are compared by error number through error_of. The tests of set_mode and
 * clear_screen first fill the state with unusual values, then check which of them were reset and
 * which survived.
 */
#include "screen/surface.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "screen/path_language.h"
#include "support/error_of.h"
#include "support/test_screen.h"
#include "system/run_error.h"

namespace kuoppala {
namespace {

using testing::error_of;
using testing::graphics_screen;

using Pixels = std::set<std::pair<int, int>>;

// Every pixel that is not colour 0.
Pixels lit_pixels(Screen& screen) {
    // Comparing whole sets catches stray pixels as well as missing ones, but a shape drawn in
    // colour 0 leaves no trace here.
    Pixels lit;
    for (int y = 0; y < surface_height; ++y)
        for (int x = 0; x < surface_width; ++x)
            if (pixel_at(screen, x, y) != 0) lit.insert({x, y});
    return lit;
}

TEST(Surface, rounds_coordinates_halves_to_even) {
    // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, -1.5 to -2. The result has to fit 16
    // bits, so 32767.4 passes as 32767 while 32767.5 would become 32768 and overflows.
    const std::pair<double, int> cases[] = {{2.5, 2},         {3.5, 4},          {-0.5, 0},
                                            {-1.5, -2},       {2.49, 2},         {2.51, 3},
                                            {32767.4, 32767}, {-32768.0, -32768}};
    for (auto [value, rounded] : cases) EXPECT_EQ(round_coordinate(value), rounded) << value;
    EXPECT_EQ(error_of([] { round_coordinate(32767.5); }), error::overflow);
    EXPECT_EQ(error_of([] { round_coordinate(-40000); }), error::overflow);
}

TEST(Surface, line_raster_examples_in_both_directions) {
    // The shorter axis steps early: from (0, 0) to (4, 1) y is already 1 at x 1, not halfway
    // along. These sets pin that choice, so a line routine with ordinary rounding would fail.
    const struct {
        int x1, y1, x2, y2;
        Pixels expected;
    } cases[] = {
        {0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {0,
         0,
         10,
         3,
         {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 3}}},
        {0, 0, 1, 4, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},  // steep
        {0, 1, 4, 0, {{0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},  // rising
        {2, 2, 5, 5, {{2, 2}, {3, 3}, {4, 4}, {5, 5}}},          // diagonal
        {5, 10, 5, 7, {{5, 7}, {5, 8}, {5, 9}, {5, 10}}},        // vertical
        {7, 7, 7, 7, {{7, 7}}},                                  // a single point
    };
    for (const auto& c : cases) {
        // Both directions must light the same pixels, so the early step may not depend on which
        // end is given first.
        for (bool reversed : {false, true}) {
            auto screen = graphics_screen();
            if (reversed)
                draw_line(*screen, c.x2, c.y2, c.x1, c.y1, 15);
            else
                draw_line(*screen, c.x1, c.y1, c.x2, c.y2, 15);
            EXPECT_EQ(lit_pixels(*screen), c.expected)
                << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " reversed " << reversed;
        }
    }
}

TEST(Surface, random_lines_do_not_depend_on_end_point_order) {
    // The fixed seed makes a failing line reproducible.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> x(0, 639), y(0, 479);
    for (int i = 0; i < 40; ++i) {
        const int x1 = x(random), y1 = y(random), x2 = x(random), y2 = y(random);
        auto forward = graphics_screen();
        auto backward = graphics_screen();
        draw_line(*forward, x1, y1, x2, y2, 3);
        draw_line(*backward, x2, y2, x1, y1, 3);
        const Pixels lit = lit_pixels(*forward);
        ASSERT_EQ(lit, lit_pixels(*backward)) << x1 << "," << y1 << "-" << x2 << "," << y2;
        // One pixel per step of the major axis, ends included.
        EXPECT_EQ(lit.size(), std::size_t(std::max(std::abs(x2 - x1), std::abs(y2 - y1)) + 1));
        EXPECT_TRUE(lit.count({x1, y1}) && lit.count({x2, y2}));
    }
}

TEST(Surface, lines_and_boxes_are_clipped_to_the_surface) {
    auto screen = graphics_screen();
    // x 640 is one past the last column, so the line loses one pixel and the other 640 remain.
    draw_line(*screen, 0, 350, 640, 350, 7);
    Pixels row;
    for (int x = 0; x < 640; ++x) row.insert({x, 350});
    EXPECT_EQ(lit_pixels(*screen), row);

    // A line that leaves the surface keeps its on-surface pixels where the uncut rule puts them.
    screen = graphics_screen();
    // The line gains 5 rows over 20 columns, so it passes exactly through (0, 0), (4, 1), (8, 2)
    // and (12, 3), and y steps in the column right after each of the first three.
    draw_line(*screen, -8, -2, 12, 3, 7);
    EXPECT_EQ(lit_pixels(*screen), (Pixels{{0, 0},
                                           {1, 1},
                                           {2, 1},
                                           {3, 1},
                                           {4, 1},
                                           {5, 2},
                                           {6, 2},
                                           {7, 2},
                                           {8, 2},
                                           {9, 3},
                                           {10, 3},
                                           {11, 3},
                                           {12, 3}}));

    screen = graphics_screen();
    draw_line(*screen, 0, 350, 640, 480, 4, LineShape::filled_box);
    for (int y : {349, 350, 479})
        for (int x : {0, 639})
            EXPECT_EQ(pixel_at(*screen, x, y), y == 349 ? 0 : 4) << x << "," << y;
    // Rows 350 to 479 are 130 rows, each filled over the full 640 columns.
    EXPECT_EQ(lit_pixels(*screen).size(), std::size_t(640 * 130));

    screen = graphics_screen();
    // None of these shapes reaches the surface: the box lies right of and above it, the line ends
    // at row -1, and the circle extends no further than -80.
    draw_line(*screen, 700, -5, 900, -50, 4, LineShape::filled_box);
    draw_line(*screen, -30000, -30000, 30000, -1, 4, LineShape::line);
    draw_circle(*screen, -100, -100, 20, 4);
    EXPECT_TRUE(lit_pixels(*screen).empty());
}

TEST(Surface, box_draws_four_edges_and_equal_corners_one_pixel) {
    auto screen = graphics_screen();
    // The corners are given lower right first, so the box must put them in order itself.
    draw_line(*screen, 13, 12, 10, 10, 2, LineShape::box);
    Pixels outline;
    for (int x = 10; x <= 13; ++x) outline.insert({x, 10}), outline.insert({x, 12});
    outline.insert({10, 11});
    outline.insert({13, 11});
    EXPECT_EQ(lit_pixels(*screen), outline);

    screen = graphics_screen();
    draw_line(*screen, 5, 6, 5, 6, 2, LineShape::box);
    EXPECT_EQ(lit_pixels(*screen), (Pixels{{5, 6}}));
}

TEST(Surface, circle_octants_and_small_radii) {
    // Radius 6: the octant points (0,6) (1,6) (2,6) (3,5) (4,4) and their mirror images.
    Pixels disc6;
    for (auto [a, b] : std::vector<std::pair<int, int>>{{0, 6}, {1, 6}, {2, 6}, {3, 5}, {4, 4}})
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                // Mirroring (a, b) in both signs and swapping the axes gives all eight octants.
                // The set absorbs points that coincide, such as those with a = 0.
                disc6.insert({100 + sx * a, 100 + sy * b});
                disc6.insert({100 + sx * b, 100 + sy * a});
            }
    const struct {
        double radius;
        Pixels expected;
    } cases[] = {
        {6, disc6},
        {6.5, disc6},  // rounds to 6
        {0, {{100, 100}}},
        {0.5, {{100, 100}}},  // rounds to 0
        {1, {{100, 99}, {100, 101}, {99, 100}, {101, 100}}},
    };
    for (const auto& c : cases) {
        auto screen = graphics_screen();
        draw_circle(*screen, 100, 100, c.radius, 12);
        EXPECT_EQ(lit_pixels(*screen), c.expected) << c.radius;
        EXPECT_EQ(screen->current_point.x, 100);
        EXPECT_EQ(screen->drawing_colour, 12);
    }

    auto screen = graphics_screen();
    // The pixel (0, 0) is the octant point (2, 2) mirrored up and left of the centre, so clipping
    // keeps the visible part of the circle. The centre stays 0 because only the outline is drawn.
    draw_circle(*screen, 2, 2, 3, 5);  // partly off the surface
    EXPECT_EQ(pixel_at(*screen, 5, 2), 5);
    EXPECT_EQ(pixel_at(*screen, 2, 5), 5);
    EXPECT_EQ(pixel_at(*screen, 0, 0), 5);
    EXPECT_EQ(pixel_at(*screen, 2, 2), 0);

    EXPECT_EQ(error_of([&] { draw_circle(*screen, 100, 100, -1, 5); }),
              error::illegal_function_call);
    // The radius is rounded before the range check: 32767.6 becomes 32768 and overflows, while
    // 32767.4 becomes 32767 and is accepted. A negative radius is a different error.
    EXPECT_EQ(error_of([&] { draw_circle(*screen, 100, 100, 32767.6, 5); }), error::overflow);
    EXPECT_EQ(error_of([&] { draw_circle(*screen, 100, 100, 32767.4, 5); }), 0);
}

TEST(Surface, pixels_off_the_surface_and_real_points) {
    auto screen = graphics_screen();
    set_pixel(*screen, 2, 4, 9);
    screen->current_point = Point{11, 22};
    // Half to even takes (2.5, 3.5) to (2, 4), the pixel set above.
    EXPECT_EQ(get_pixel(*screen, 2.5, 3.5), 9);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{640, 0}, {-1, 5}, {0, 480}})
        EXPECT_EQ(get_pixel(*screen, x, y), -1) << x << "," << y;
    EXPECT_EQ(screen->current_point.x, 11);  // reading does not move the current point
    EXPECT_EQ(screen->current_point.y, 22);

    set_pixel(*screen, -3, 700, 9);  // nothing drawn, the point is still taken
    EXPECT_EQ(screen->current_point.x, -3);
    EXPECT_EQ(screen->current_point.y, 700);
    EXPECT_EQ(lit_pixels(*screen).size(), 1u);
}

TEST(Surface, colour_arguments) {
    // -1 selects the console foreground, 4 here. Other values keep their low byte, then anything
    // above 15 becomes 15: 258 gives 2, and 255 gives 15.
    const std::pair<int, int> cases[] = {{16, 15}, {255, 15}, {256, 0}, {258, 2}, {-1, 4}, {9, 9}};
    for (auto [argument, drawn] : cases) {
        auto screen = graphics_screen();
        screen->console.foreground = 4;
        // Colour 6 is not an expected result, so a call that draws nothing cannot pass, even where
        // 0 is expected.
        set_pixel(*screen, 1, 1, 6);
        set_pixel(*screen, 1, 1, argument);
        EXPECT_EQ(pixel_at(*screen, 1, 1), drawn) << argument;
        EXPECT_EQ(screen->drawing_colour, drawn) << argument;
    }
}

TEST(Surface, current_point_after_drawing) {
    auto screen = graphics_screen();
    // The end point is stored after rounding, and both halves go to the even number below.
    draw_line(*screen, 1, 2, 30.5, 40.5, 3);
    EXPECT_EQ(screen->current_point.x, 30);
    EXPECT_EQ(screen->current_point.y, 40);
    // The second pair is an offset from the first: (10 + 5, 10 - 3) is the opposite corner (15,
    // 7), which becomes the current point.
    draw_line_relative(*screen, 10, 10, 5, -3, 6, LineShape::box);
    EXPECT_EQ(screen->current_point.x, 15);
    EXPECT_EQ(screen->current_point.y, 7);
    EXPECT_EQ(pixel_at(*screen, 15, 7), 6);
    EXPECT_EQ(pixel_at(*screen, 10, 10), 6);
    EXPECT_EQ(screen->drawing_colour, 6);
    // Each argument fits 16 bits, but the sum 33000 does not, so the range check has to cover the
    // computed end point.
    EXPECT_EQ(error_of([&] { draw_line_relative(*screen, 32000, 0, 1000, 0, 6); }),
              error::overflow);
}

TEST(Surface, character_mode_refuses_drawing) {
    Screen screen;  // programs start in mode 0
    // The last check counts pixels that are not 0, so the surface has to start out as zeros.
    screen.frame.pixels.fill(0);
    const std::vector<std::function<void()>> operations = {
        [&] { set_pixel(screen, 1, 1, 2); },
        [&] { get_pixel(screen, 1, 1); },
        [&] { draw_line(screen, 0, 0, 5, 5, 2); },
        [&] { draw_line_relative(screen, 0, 0, 5, 5, 2, LineShape::filled_box); },
        [&] { draw_circle(screen, 10, 10, 3, 2); },
        [&] { flood_fill(screen, 10, 10, 2); },
    };
    for (const auto& operation : operations)
        EXPECT_EQ(error_of(operation), error::illegal_function_call);
    EXPECT_EQ(lit_pixels(screen).size(), 0u);
}

TEST(Surface, set_mode_graphics_resets_the_drawing_state) {
    Screen screen;
    // The fields are row, column, foreground and background, all set away from what mode 12 gives
    // so that the reset shows.
    screen.console = ConsoleState{5, 9, 3, 1};
    screen.path.scale = 8;
    screen.frame.text_cursor_shown = true;
    set_mode(screen, 12);
    EXPECT_EQ(screen.frame.mode, DisplayMode::graphics);
    EXPECT_EQ(screen.console.foreground, 15);
    EXPECT_EQ(screen.drawing_colour, 15);
    EXPECT_EQ(screen.current_point.x, 320);
    EXPECT_EQ(screen.current_point.y, 240);
    EXPECT_EQ(screen.path.scale, 0);
    EXPECT_EQ(screen.console.row, 1);
    EXPECT_EQ(screen.console.column, 1);
    EXPECT_FALSE(screen.frame.text_cursor_shown);

    // The mode already in force does nothing at all.
    draw_line(screen, 0, 0, 9, 0, 3);
    screen.console.row = 7;
    screen.frame.graphics_text[5] = 'A';
    set_mode(screen, 12);
    EXPECT_EQ(pixel_at(screen, 9, 0), 3);
    EXPECT_EQ(screen.console.row, 7);
    EXPECT_EQ(screen.current_point.x, 9);
    EXPECT_EQ(screen.frame.graphics_text[5], 'A');
}

TEST(Surface, set_mode_character_clears_cells_and_keeps_them_when_repeated) {
    auto screen = graphics_screen();
    set_mode(*screen, 0);
    EXPECT_EQ(screen->frame.mode, DisplayMode::character);
    EXPECT_EQ(screen->console.foreground, 7);
    EXPECT_EQ(screen->console.background, 0);
    for (const TextCell& cell : screen->frame.cells) {
        ASSERT_EQ(cell.character, ' ');
        // The attribute holds the background in the high four bits and the foreground in the low
        // ones, so 0x07 is 7 on 0.
        ASSERT_EQ(cell.attribute, 0x07);
    }
    // These marks would be lost if asking for mode 0 again cleared the cells.
    screen->frame.cells[0].character = 'X';
    screen->console.row = 4;
    set_mode(*screen, 0);
    EXPECT_EQ(screen->frame.cells[0].character, 'X');
    EXPECT_EQ(screen->console.row, 4);
    EXPECT_EQ(error_of([&] { set_mode(*screen, 7); }), error::illegal_function_call);
}

TEST(Surface, clear_screen_in_both_modes) {
    auto screen = graphics_screen();
    screen->console.foreground = 11;
    draw_line(*screen, 0, 0, 639, 479, 3, LineShape::filled_box);
    screen->frame.graphics_text[100] = 'Q';
    screen->console = ConsoleState{12, 40, 11, 0};
    screen->path.scale = 4;
    clear_screen(*screen);
    EXPECT_TRUE(lit_pixels(*screen).empty());
    EXPECT_EQ(screen->frame.graphics_text[100], 0);
    EXPECT_EQ(screen->current_point.x, 320);
    EXPECT_EQ(screen->current_point.y, 240);
    // Clearing takes the drawing colour from the console foreground, 11 here, and not from the 15
    // that entering mode 12 sets.
    EXPECT_EQ(screen->drawing_colour, 11);
    EXPECT_EQ(screen->path.scale, 0);
    EXPECT_EQ(screen->console.row, 1);
    EXPECT_EQ(screen->console.column, 1);
    EXPECT_EQ(screen->console.foreground, 11);

    // A relative path move afterwards starts from the centre.
    draw_path(*screen, "R3");
    // Four pixels for R3, the starting one included, also show that the earlier scale of 4 or any
    // turn is not needed to get one pixel per unit.
    EXPECT_EQ(lit_pixels(*screen), (Pixels{{320, 240}, {321, 240}, {322, 240}, {323, 240}}));

    set_mode(*screen, 0);
    screen->console = ConsoleState{9, 9, 20, 13};  // blinking 4 on 13 (shown as 5)
    screen->frame.cells[81].character = 'Z';
    clear_screen(*screen);
    for (const TextCell& cell : screen->frame.cells) {
        ASSERT_EQ(cell.character, ' ');
        // Foreground 20 is colour 4 plus 16 for blinking, which becomes the top bit, 128.
        // Background 13 keeps its low three bits, 5, so the attribute is 80 + 4 + 128 = 212.
        ASSERT_EQ(cell.attribute, 5 * 16 + 4 + 128);
    }
    EXPECT_EQ(screen->console.row, 1);
    EXPECT_EQ(screen->console.column, 1);
}

}  // namespace
}  // namespace kuoppala
