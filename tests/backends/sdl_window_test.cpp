// The real window's size on SDL's dummy video driver, whose desktop is 1024x768: the default
// and a scale that fits are kept, a larger one is lowered with one line on standard error, and
// the window cannot be made smaller than the picture.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "backends/sdl/sdl_device.h"

namespace kuoppala {
namespace {

struct Opened {
    int w = 0, h = 0, min_w = 0, min_h = 0;
    std::string error_output;
};

// Opens the window of a device asked for `scale` and reads back what SDL made of it.
Opened open_with_scale(int scale) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlOptions options;
    options.title = "size";
    options.scale = scale;
    auto device = make_sdl_device(options);
    auto frame = std::make_unique<Frame>();
    frame->mode = DisplayMode::graphics;
    device->attach(frame.get());
    testing::internal::CaptureStderr();
    device->idle_poll();  // opens the window
    Opened opened;
    opened.error_output = testing::internal::GetCapturedStderr();
    SDL_Window* window = SDL_GetKeyboardFocus();
    for (Uint32 id = 1; window == nullptr && id < 64; ++id) window = SDL_GetWindowFromID(id);
    if (window != nullptr) {
        SDL_GetWindowSize(window, &opened.w, &opened.h);
        SDL_GetWindowMinimumSize(window, &opened.min_w, &opened.min_h);
    }
    return opened;
}

TEST(SdlWindow, the_window_opens_at_the_largest_scale_that_fits_and_no_smaller) {
    SDL_Rect usable{};
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ASSERT_LT(usable.w, 2 * 640) << "the dummy desktop is expected to fit scale 1 only";

    const Opened by_default = open_with_scale(0);
    EXPECT_EQ(by_default.w, 640);
    EXPECT_EQ(by_default.h, 480);
    EXPECT_EQ(by_default.error_output, "");
    EXPECT_EQ(by_default.min_w, 640);
    EXPECT_EQ(by_default.min_h, 480);

    const Opened too_large = open_with_scale(3);
    EXPECT_EQ(too_large.w, 640);
    EXPECT_EQ(too_large.h, 480);
    EXPECT_EQ(too_large.error_output,
              "size: KUOPPALA_SCALE=3 does not fit the screen; the window opens at 1\n");
}

}  // namespace
}  // namespace kuoppala
