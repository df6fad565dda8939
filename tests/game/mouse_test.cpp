#include <gtest/gtest.h>

#include "game/maus.h"
#include "game_support.h"
#include "platform/frame_render.h"

using namespace kuoppala;
using game_test::Game;

namespace {

// The picture a user sees: the frame as presented, with the pointer when the driver shows it.
std::vector<std::uint32_t> presented(Game& game) {
    PresentOptions options;
    options.mouse = &game.device->input.mouse;
    int width = 0;
    int height = 0;
    return render_rgb(game.s().frame, options, width, height);
}

// The same picture without the pointer.
std::vector<std::uint32_t> unpointed(Game& game) {
    int width = 0;
    int height = 0;
    return render_rgb(game.s().frame, {}, width, height);
}

// Row r of the 16x16 pixels at (x, y) of `picture` against the same picture without a
// pointer: W white, B black, "." the screen showing through, "?" anything else.
std::string pointer_row(const std::vector<std::uint32_t>& picture,
                        const std::vector<std::uint32_t>& screen, int x, int y, int r) {
    std::string row;
    for (int column = 0; column < 16; ++column) {
        const std::size_t at = std::size_t(y + r) * 640 + std::size_t(x + column);
        const std::uint32_t rgb = picture[at];
        row += rgb == 0xFFFFFF ? 'W' : rgb == 0 ? 'B' : rgb == screen[at] ? '.' : '?';
    }
    return row;
}

}  // namespace

TEST(Mouse, the_pointer_shows_the_ball_or_the_club_from_its_upper_left_pixel) {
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
    Game game;
    game_test::lay_out_course(game);
    MouseState& mouse = game.device->input.mouse;
    mouse.x = 200;
    mouse.y = 100;
    // A hot spot left elsewhere: loading a shape puts it at the upper left pixel.
    mouse.hot_x = 5;
    mouse.hot_y = 7;
    show_mouse_cursor(game.s());
    const auto screen = unpointed(game);
    for (const auto& [shape, rows] :
         {std::pair{CursorShape::maila, maila}, std::pair{CursorShape::pallo, pallo}}) {
        set_cursor_shape(game.s(), shape);
        const auto picture = presented(game);
        for (int r = 0; r < 16; ++r)
            EXPECT_EQ(pointer_row(picture, screen, 200, 100, r), rows[r]) << "row " << r;
    }
}

TEST(Mouse, the_pointer_shows_only_after_as_many_shows_as_hides) {
    struct Case {
        const char* calls;  // s show, h hide, from the driver's start (hidden)
        bool visible;
    };
    const Case cases[] = {
        {"", false},      {"s", true},
        {"ss", true},     {"ssh", false},    // a show never raises the counter past visible
        {"sshh", false},  {"sshhs", false},  // still hidden: two hides need two shows
        {"sshhss", true},
    };
    for (const Case& c : cases) {
        Game game;
        game_test::lay_out_course(game);
        set_cursor_shape(game.s(), CursorShape::pallo);
        const auto screen = unpointed(game);
        for (const char* call = c.calls; *call; ++call) {
            if (*call == 's') show_mouse_cursor(game.s());
            if (*call == 'h') hide_mouse_cursor(game.s());
        }
        EXPECT_EQ(presented(game) != screen, c.visible) << c.calls;
    }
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
