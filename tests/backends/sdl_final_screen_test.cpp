// The real window's last text screen, on SDL's dummy drivers: it stays up until a key, unless a
// key has already answered that very screen (an error report's "press any key").
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "backends/sdl/sdl_device.h"

namespace kuoppala {
namespace {

void push_key_press() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = SDL_SCANCODE_X;
    event.key.keysym.sym = SDLK_x;
    SDL_PushEvent(&event);
}

class SdlFinalScreen : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("KUOPPALA_SOUND_LOG");
        SdlOptions options;
        options.title = "hold";
        options.scale = 1;
        options.hold_final_text_screen = true;
        device_ = make_sdl_device(options);
        frame_ = std::make_unique<Frame>();
        frame_->mode = DisplayMode::character;
        frame_->cells[0].character = 'A';
        device_->attach(frame_.get());
        device_->idle_poll();  // a program that waited for input has its window open
    }

    // Calls finish() while a thread presses a key after `delay`; true when finish() came back
    // only after that key.
    bool finish_waited_for_a_key(std::chrono::milliseconds delay) {
        std::atomic<bool> pressed{false};
        std::thread presser([&] {
            std::this_thread::sleep_for(delay);
            pressed = true;
            push_key_press();
        });
        device_->finish();
        const bool waited = pressed;
        presser.join();
        return waited;
    }

    std::unique_ptr<Device> device_;
    std::unique_ptr<Frame> frame_;
};

TEST_F(SdlFinalScreen, a_last_text_screen_stays_until_a_key) {
    EXPECT_TRUE(finish_waited_for_a_key(std::chrono::milliseconds(300)));
}

TEST_F(SdlFinalScreen, a_screen_already_answered_by_a_key_is_not_held_again) {
    push_key_press();
    device_->idle_poll();  // the key is read while the screen shows 'A'
    EXPECT_FALSE(finish_waited_for_a_key(std::chrono::seconds(2)));
}

TEST_F(SdlFinalScreen, a_screen_changed_after_the_last_key_is_held) {
    push_key_press();
    device_->idle_poll();
    frame_->cells[1].character = 'B';  // the program printed its farewell after the key
    EXPECT_TRUE(finish_waited_for_a_key(std::chrono::milliseconds(300)));
}

}  // namespace
}  // namespace kuoppala
