// The game's mouse loops on the real window's device (SDL's dummy drivers), fed clicks whose
// press and release arrive in one batch of window events, as a touchpad tap or a fast mouse
// delivers them: every click counts once.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "backends/sdl/sdl_device.h"
#include "game/maus.h"
#include "game/stages.h"
#include "screen/screen.h"
#include "screen/surface.h"
#include "support/sdl_dummy.h"

namespace kuoppala {
namespace {

// A screen on the real window's device; the script is what ends a loop that missed a click.
struct WindowGame {
    explicit WindowGame(const std::string& script_text) {
        testing::use_sdl_dummy_drivers();
        SdlOptions options = testing::dummy_window_options("clicks", script_text);
        options.hold_final_text_screen = false;
        device = make_sdl_device(options);
        screen = std::make_unique<Screen>();
        screen->device = device.get();
        device->attach(&screen->frame);
        set_mode(*screen, 12);
        device->pump();  // opens the window, and with it SDL's event queue
        // The game has read the mouse long before these waits (aiming reads it all the time).
        take_mouse_reading(*screen, game.last_mouse_reading);
    }

    std::unique_ptr<Device> device;
    std::unique_ptr<Screen> screen;
    GameState game;
};

TEST(QuickClick, a_click_ends_the_standings_wait_every_time) {
    // Enter every few seconds ends a wait that missed its click (the reading is then 0).
    std::string fallback;
    for (int i = 0; i < 8; ++i) fallback += "+3 key Enter\n";
    WindowGame window(fallback);
    window.game.player_count = 2;
    for (int round = 0; round < 8; ++round) {
        testing::push_clicks(1, 300, 200);
        show_scoreboard(*window.screen, window.game);
        EXPECT_EQ(window.game.last_mouse_reading.buttons, 1) << "round " << round;
        wait_mouse_release(*window.screen, window.game.last_mouse_reading);
        EXPECT_EQ(window.game.last_mouse_reading.buttons, 0) << "round " << round;
    }
}

TEST(QuickClick, ten_clicks_on_the_power_bar_raise_the_power_by_ten) {
    WindowGame window("+1.5 key Esc\nwait 10\n");
    window.game.power = 1;
    testing::push_clicks(10, 165, 407);
    EXPECT_EQ(aim_and_strike(*window.screen, window.game), Stage::end_program);
    EXPECT_EQ(window.game.power, 11);
}

}  // namespace
}  // namespace kuoppala
