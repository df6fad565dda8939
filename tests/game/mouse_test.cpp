#include <gtest/gtest.h>

#include "game/maus.h"
#include "game/mouse_input.h"
#include "game_support.h"

using namespace kuoppala;
using game_test::Game;

namespace {

// Row r of a shape as the driver shows it: W where the cursor mask sets a pixel over a cleared
// screen mask, B where both are clear, "." where the screen shows through.
std::string shape_row(const CursorShape& shape, int r) {
    std::string row;
    for (int bit = 15; bit >= 0; --bit) {
        const bool screen = (shape[r] >> bit) & 1;
        const bool cursor = (shape[16 + r] >> bit) & 1;
        row += screen ? (cursor ? '~' : '.') : (cursor ? 'W' : 'B');
    }
    return row;
}

}  // namespace

TEST(Mouse, cursor_shapes_draw_the_ball_and_the_club) {
    const char* const pallo[16] = {
        "WWW...BBBB......", "WBB.BBWWWWBB....", "WB.BWWWWWWWWB...", "..BWWBWBWBWWWB..",
        ".BWWWWWWWWWWWWB.", ".BWWBWBWBWBWBWB.", "BWWWWWWWWWWWWWWB", "BWWBWBWBWBWBWBWB",
        "BWWWWWWWWWWWWWWB", "BWWWBWBWBWBWBWWB", ".BWWWWWWWWWWWWB.", ".BWWWBWBWBWBWWB.",
        "..BWWWWWWWWWWB..", "...BWWWWBWWWB...", "....BBWWWWBB....", "......BBBB......",
    };
    const char* const maila[16] = {
        ".............B..", "............BWB.", "...........BWB..", "...........BWB..",
        "..........BWB...", "..........BWB...", ".........BWB....", ".........BWB....",
        "........BWB.....", "........BWB.....", "...BBBBBWB..BB..", "..BWWWWWWB.BWWB.",
        ".BWBWBWWB.BWWWWB", ".BWWBWBWB.BWWWWB", "..BWWWWB...BWWB.", "...BBBB.....BB..",
    };
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(shape_row(pallo_shape, r), pallo[r]) << "pallo row " << r;
        EXPECT_EQ(shape_row(maila_shape, r), maila[r]) << "maila row " << r;
    }
}

TEST(Mouse, set_cursor_shape_loads_the_named_shape_with_hot_spot_at_the_corner) {
    Game game;
    MouseState& mouse = game.device->input.mouse;
    mouse.hot_x = 5;
    mouse.hot_y = 7;
    set_cursor_shape(game.s(), "maila");
    EXPECT_TRUE(mouse.shape_set);
    EXPECT_EQ(mouse.shape, maila_shape);
    EXPECT_EQ(mouse.hot_x, 0);
    EXPECT_EQ(mouse.hot_y, 0);
    set_cursor_shape(game.s(), "pallo");
    EXPECT_EQ(mouse.shape, pallo_shape);
}

TEST(Mouse, shows_are_counted_against_hides) {
    Game game;
    const int& counter = game.device->input.mouse.show_counter;
    EXPECT_EQ(counter, -1);
    show_mouse_cursor(game.s());
    show_mouse_cursor(game.s());
    EXPECT_EQ(counter, 0) << "a show never raises the counter past visible";
    hide_mouse_cursor(game.s());
    hide_mouse_cursor(game.s());
    EXPECT_EQ(counter, -2);
    show_mouse_cursor(game.s());
    EXPECT_EQ(counter, -1) << "still hidden: two hides need two shows";
}

TEST(Mouse, read_mouse_takes_buttons_and_position) {
    Game game("mouse 123 456 2\nwait 1");
    MouseReading reading;
    read_mouse(game.s(), reading);
    game.device->wait_input();
    read_mouse(game.s(), reading);
    EXPECT_EQ(reading.buttons, 2);
    EXPECT_EQ(reading.x, 123);
    EXPECT_EQ(reading.y, 456);
    // Nothing new: the read lets a poll's worth of time pass.
    const double before = game.device->now_s();
    read_mouse(game.s(), reading);
    EXPECT_NEAR(game.device->now_s() - before, 0.001, 1e-9);
}

TEST(Mouse, wait_mouse_release_waits_until_the_buttons_are_let_go) {
    Game game("mouse 10 20 1\n+0.5 mouse 11 21 0\nwait 1");
    MouseReading reading;
    game.device->wait_input();
    wait_mouse_release(game.s(), reading);
    EXPECT_EQ(reading.buttons, 0);
    EXPECT_EQ(reading.x, 11);
    EXPECT_NEAR(game.device->now_s(), 0.55, 0.002);
    // No button down: returns at once.
    const double before = game.device->now_s();
    wait_mouse_release(game.s(), reading);
    EXPECT_EQ(game.device->now_s(), before);
}
