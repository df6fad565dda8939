/*
 * Runs path strings through draw_path on a real screen and checks the lit pixels, the end position
 * and the error number of failures. The fixture enters graphics mode, which puts the current point
 * at (320, 240), the start of relative paths here. Scale, angle, colour and the position fraction
 * live in the screen and carry over from one draw_path call to the next, so tests that loop over
 * cases reset the screen first wherever the result depends on them.
 */
#include "screen/path_language.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "screen/surface.h"
#include "system/run_error.h"

namespace kuoppala {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// A screen starts in character mode, where draw_path fails, so SetUp has to enter mode 12. The
// test framework builds a new fixture for each test, so no path state leaks between tests.
struct Path : ::testing::Test {
    Screen screen;
    void SetUp() override { set_mode(screen, 12); }

    Pixels lit() const {
        Pixels result;
        for (int y = 0; y < surface_height; ++y)
            for (int x = 0; x < surface_width; ++x)
                if (screen.frame.pixels[y * surface_width + x] != 0) result.insert({x, y});
        return result;
    }
    std::pair<int, int> position() const {
        return {screen.current_point.x, screen.current_point.y};
    }
};

Pixels row_pixels(int y, int x1, int x2) {
    Pixels result;
    for (int x = x1; x <= x2; ++x) result.insert({x, y});
    return result;
}
Pixels column_pixels(int x, int y1, int y2) {
    Pixels result;
    for (int y = y1; y <= y2; ++y) result.insert({x, y});
    return result;
}

TEST_F(Path, glyph_at_scale_8_from_a_separate_call) {
    draw_path(screen, "bm100,200");
    draw_path(screen, "ta 0s 8");  // the editor's prefix, numbers with leading blanks
    // Scale 8 doubles distances: 2 right reaches x 104, 10 up reaches y 180 and 4 right reaches x
    // 112.
    draw_path(screen, "br2u10r4");
    Pixels expected = column_pixels(104, 180, 200);
    expected.merge(row_pixels(180, 104, 112));
    EXPECT_EQ(lit(), expected);
    EXPECT_EQ(position(), std::make_pair(112, 180));
}

TEST_F(Path, moves_prefixes_and_scale) {
    // Scale counts in quarters: s12 turns 10 into 30, and s1 turns 3 into 0, which still lights
    // the starting pixel. Signed M offsets are scaled, absolute ones are not. f5g5h5 lights 6 + 5
    // + 5 = 16 pixels because the corners are shared.
    const struct {
        const char* path;
        std::pair<int, int> end;
        int pixels;  // how many pixels are set
    } cases[] = {
        {"br10", {330, 240}, 0},      {"s12br10", {350, 240}, 0},   {"nu10", {320, 240}, 11},
        {"U", {320, 239}, 2},         {"ur", {321, 239}, 3},        {"e5", {325, 235}, 6},
        {"f5g5h5", {315, 245}, 16},   {"s1r3", {320, 240}, 1},      {"s1l3", {320, 240}, 1},
        {"s8d-3", {320, 234}, 7},     {"s4bm+5,-3", {325, 237}, 0}, {"s8bm+5,-3", {330, 234}, 0},
        {"s8bm5,3", {5, 3}, 0},       {"bu5r2", {322, 235}, 3},  // the prefix clears after one move
        {"br10000", {10320, 240}, 0},  // five digits at the end of the text
        {"  b  r 7 ", {327, 240}, 0},
    };
    for (const auto& c : cases) {
        // Asking for the mode already in force does nothing, so without the detour through mode 0
        // the pixels and position of the previous case would remain.
        set_mode(screen, 0);
        set_mode(screen, 12);
        draw_path(screen, c.path);
        EXPECT_EQ(position(), c.end) << c.path;
        EXPECT_EQ(lit().size(), std::size_t(c.pixels)) << c.path;
    }
}

TEST_F(Path, absolute_move_then_a_line) {
    draw_path(screen, "bm5,7r3");
    EXPECT_EQ(lit(), row_pixels(7, 5, 8));
}

TEST_F(Path, off_surface_moves_draw_only_their_visible_pixels) {
    // The position runs on past the edge to x 650, so the 5 down are drawn off the surface and
    // light nothing.
    draw_path(screen, "bm630,10r20d5");
    EXPECT_EQ(lit(), row_pixels(10, 630, 639));
    EXPECT_EQ(position(), std::make_pair(650, 15));
    // A leading sign makes M relative: to (-10, -10), then across the corner.
    set_mode(screen, 0);
    set_mode(screen, 12);
    draw_path(screen, "bm5,5bm-15,-15f20");
    Pixels diagonal;
    // f20 runs from (-10, -10) to (10, 10), and its visible part starts at (0, 0).
    for (int i = 0; i <= 10; ++i) diagonal.insert({i, i});
    EXPECT_EQ(lit(), diagonal);
}

TEST_F(Path, colour_takes_the_low_byte_and_lasts_between_calls) {
    // The low byte is taken first and then anything above 15 becomes 15: 271 - 256 = 15, and -1
    // becomes 255 and so 15.
    const struct {
        const char* colour;
        int drawn;
    } cases[] = {{"c4", 4}, {"c20", 15}, {"c256", 0}, {"c271", 15}, {"c-1", 15}};
    for (const auto& c : cases) {
        set_mode(screen, 0);
        set_mode(screen, 12);
        // No case draws colour 9, so even a line in colour 0 shows against this background.
        screen.frame.pixels.fill(9);
        draw_path(screen, c.colour);
        draw_path(screen, "r1");
        EXPECT_EQ(screen.frame.pixels[240 * 640 + 321], c.drawn) << c.colour;
        EXPECT_EQ(screen.drawing_colour, c.drawn);
    }
}

TEST_F(Path, rotation_turns_counter_clockwise) {
    // y grows downwards, so a quarter turn makes right point up, to y 230. At 30 degrees, 10 right
    // becomes 8.66 right and 5 up, which rounds to (329, 235). At 45 degrees the diagonal (6, 6)
    // turns into 8.49 to the right, which rounds to 328.
    const struct {
        const char* path;
        std::pair<int, int> end;
    } cases[] = {
        {"ta90br10", {320, 230}},  {"ta-90br10", {320, 250}}, {"ta180br10", {310, 240}},
        {"ta270bu10", {330, 240}}, {"ta360br10", {330, 240}}, {"ta30br10", {329, 235}},
        {"ta60br1", {321, 239}},  // x is exactly 320.5 and rounds up
        {"ta45s8bf3", {328, 240}},
    };
    for (const auto& c : cases) {
        set_mode(screen, 0);
        set_mode(screen, 12);
        draw_path(screen, c.path);
        EXPECT_EQ(position(), c.end) << c.path;
    }
}

TEST_F(Path, rotated_closed_paths_return_to_their_start_without_drift) {
    for (int angle : {17, 30, 45, 123, 300}) {
        set_mode(screen, 0);
        set_mode(screen, 12);
        draw_path(screen, "bm200,200ta" + std::to_string(angle) + "s8");
        // The moves of one pass cancel out, but rotated they end between pixels. Unless the
        // fraction is carried from move to move, rounding errors could pile up over 200 passes.
        for (int i = 0; i < 200; ++i) draw_path(screen, "r7u3l7d3bh5bf5");
        EXPECT_EQ(position(), std::make_pair(200, 200)) << angle;
        EXPECT_EQ(screen.path.fraction_x, 128) << angle;
        EXPECT_EQ(screen.path.fraction_y, 128) << angle;
    }
    // An open rotated path keeps its fraction; an absolute move resets it.
    draw_path(screen, "ta30br1");
    EXPECT_NE(screen.path.fraction_x, 128);
    draw_path(screen, "bm10,10");
    EXPECT_EQ(screen.path.fraction_x, 128);
    EXPECT_EQ(screen.path.fraction_y, 128);
}

TEST_F(Path, failures_are_error_5_after_the_earlier_moves) {
    // Scale must be 1 to 255 and the angle within 360 either way. The other strings hold an
    // unknown command, a missing or overlong number, or a malformed coordinate pair.
    const char* failing[] = {"x",       "t5", "ta",   "m5",     "m,5",    "c",
                             "s",       "s0", "s256", "ta361",  "ta-361", "r12345u",
                             "r123456", "u-", "m5,",  "bm1,2,3"};
    for (const char* path : failing) {
        try {
            draw_path(screen, path);
            ADD_FAILURE() << path;
        } catch (const RunError& failure) {
            EXPECT_EQ(failure.number, 5) << path;
        }
    }
    set_mode(screen, 0);
    set_mode(screen, 12);
    // Commands run as they are read: the first r5 is drawn before q fails, and the second is not
    // reached.
    EXPECT_THROW(draw_path(screen, "r5 q r5"), RunError);
    EXPECT_EQ(position(), std::make_pair(325, 240));
    EXPECT_EQ(lit(), row_pixels(240, 320, 325));

    set_mode(screen, 0);
    EXPECT_THROW(draw_path(screen, "r1"), RunError);
}

TEST_F(Path, set_mode_12_and_clear_screen_clear_the_turtle_state) {
    const std::pair<const char*, std::function<void()>> resets[] = {
        {"set_mode 12",
         [&] {
             set_mode(screen, 0);
             set_mode(screen, 12);
         }},
        {"clear_screen", [&] { clear_screen(screen); }},
    };
    for (const auto& [name, reset] : resets) {
        // The rotated move is 1.73 pixels to the right, which takes fraction_x off 128, so the
        // check after the reset means something. A scale of 0 after a reset acts like s4, one
        // pixel per unit.
        draw_path(screen, "ta30s8bnbr1");
        ASSERT_EQ(screen.path.scale, 8) << name;
        ASSERT_TRUE(screen.path.angle_set) << name;
        reset();
        EXPECT_EQ(screen.path.scale, 0) << name;
        EXPECT_FALSE(screen.path.angle_set) << name;
        EXPECT_FALSE(screen.path.no_draw) << name;
        EXPECT_EQ(screen.path.fraction_x, 128) << name;
    }
}

}  // namespace
}  // namespace kuoppala
