// The real window's last text screen, on SDL's dummy drivers: it stays up until a key, unless a
// key has already answered that very screen (an error report's "press any key"). The key is in
// the window's queue before the device finishes: a hold reads it, and ends by it; a screen not
// held leaves it unread.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "backends/sdl/sdl_device.h"
#include "support/sdl_dummy.h"

namespace kuoppala {
namespace {

using testing::push_key_press;
using testing::unread_key_presses;

class SdlFinalScreen : public testing::SdlDummyTest {
protected:
    void SetUp() override {
        SdlDummyTest::SetUp();
        SdlOptions options = testing::dummy_window_options("hold");
        options.hold_final_text_screen = true;
        options.held_screen_title = "hold - a key closes";
        device_ = make_sdl_device(options);
        frame_ = std::make_unique<Frame>();
        frame_->mode = DisplayMode::character;
        frame_->cells[0].character = 'A';
        device_->attach(frame_.get());
        device_->idle_poll();  // a program that waited for input has its window open
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    std::string window_title() const { return SDL_GetWindowTitle(testing::the_window()); }

    std::unique_ptr<Device> device_;
    std::unique_ptr<Frame> frame_;
};

TEST_F(SdlFinalScreen, a_last_text_screen_stays_until_a_key) {
    push_key_press();
    device_->finish();
    EXPECT_EQ(unread_key_presses(), 0);  // finish read the key that ended the hold
    EXPECT_EQ(window_title(), "hold - a key closes");
}

TEST_F(SdlFinalScreen, a_screen_already_answered_by_a_key_is_not_held_again) {
    push_key_press();
    device_->idle_poll();  // the key is read while the screen shows 'A'
    push_key_press();
    device_->finish();
    EXPECT_EQ(unread_key_presses(), 1);  // left for nobody: finish did not wait
    EXPECT_EQ(window_title(), "hold");
}

TEST_F(SdlFinalScreen, a_screen_changed_after_the_last_key_is_held) {
    push_key_press();
    device_->idle_poll();
    frame_->cells[1].character = 'B';  // the program printed its farewell after the key
    push_key_press();
    device_->finish();
    EXPECT_EQ(unread_key_presses(), 0);
    EXPECT_EQ(window_title(), "hold - a key closes");
}

}  // namespace
}  // namespace kuoppala
