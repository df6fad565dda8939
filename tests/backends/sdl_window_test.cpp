// The real window's size on SDL's dummy video driver, whose desktop is 1024x768: the default
// and a scale that fits are kept, a larger one is lowered with one line on standard error, and
// the window cannot be made smaller than the picture. The device follows the window: a window
// resized by the user keeps the pointer on the picture where it is shown, and one that leaves
// fullscreen comes back at its own size.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "backends/sdl/sdl_device.h"
#include "support/sdl_dummy.h"

namespace kuoppala {
namespace {

using testing::the_window;

struct Opened {
    int w = 0, h = 0, min_w = 0, min_h = 0;
    std::string error_output;
};

// A device on a graphics screen, asked for `scale`.
struct WindowDevice {
    explicit WindowDevice(int scale) {
        testing::use_sdl_dummy_drivers();
        SdlOptions options = testing::dummy_window_options("size");
        options.scale = scale;
        device = make_sdl_device(options);
        frame = std::make_unique<Frame>();
        frame->mode = DisplayMode::graphics;
        device->attach(frame.get());
    }

    std::unique_ptr<Device> device;
    std::unique_ptr<Frame> frame;
};

// Opens the window of a device asked for `scale` and reads back what SDL made of it.
Opened open_with_scale(int scale) {
    WindowDevice opened_device(scale);
    ::testing::internal::CaptureStderr();
    opened_device.device->idle_poll();  // opens the window
    Opened opened;
    opened.error_output = ::testing::internal::GetCapturedStderr();
    SDL_Window* window = the_window();
    if (window != nullptr) {
        SDL_GetWindowSize(window, &opened.w, &opened.h);
        SDL_GetWindowMinimumSize(window, &opened.min_w, &opened.min_h);
    }
    return opened;
}

TEST(SdlWindow, the_window_opens_at_the_largest_scale_that_fits_and_no_smaller) {
    testing::use_sdl_dummy_drivers();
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

// Lets the device read the window's events (a wait that ends at once reads them all).
void read_events(Device& device) {
    device.wait_input_for(0);
}

// Where the device puts the program's pointer for a motion to window point (x, y).
std::pair<int, int> pointer_for(Device& device, int x, int y) {
    testing::push_mouse_motion(x, y);
    read_events(device);
    return {device.input.mouse.x, device.input.mouse.y};
}

TEST(SdlWindow, a_resized_window_maps_the_pointer_onto_the_picture_where_it_now_is) {
    WindowDevice opened(1);
    opened.device->idle_poll();
    SDL_Window* window = the_window();
    ASSERT_NE(window, nullptr);
    const struct {
        int w, h;    // the window resized to
        int x, y;    // a window point
        int px, py;  // the pointer on the 640x480 picture
    } cases[] = {
        {1280, 960, 1279, 959, 639, 479},  // doubled: the corner is the corner
        {1280, 960, 640, 480, 320, 240},
        {1000, 480, 180, 0, 0, 0},  // wider: the picture centred, bars left and right
        {1000, 480, 500, 240, 320, 240},
        {640, 960, 0, 240, 0, 0},  // taller: bars above and below
    };
    for (const auto& c : cases) {
        SDL_SetWindowSize(window, c.w, c.h);
        EXPECT_EQ(pointer_for(*opened.device, c.x, c.y), std::make_pair(c.px, c.py))
            << c.w << "x" << c.h << " at " << c.x << "," << c.y;
    }
}

TEST(SdlWindow, leaving_fullscreen_gives_the_window_back_its_own_size) {
    WindowDevice opened(1);
    opened.device->idle_poll();
    SDL_Window* window = the_window();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 800, 600);  // the user's own size
    read_events(*opened.device);
    int w = 0, h = 0;
    testing::push_key_press(SDLK_F11, SDL_SCANCODE_F11);
    read_events(*opened.device);
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(1024, 768)) << "fullscreen covers the desktop";
    EXPECT_EQ(pointer_for(*opened.device, 1023, 767), std::make_pair(639, 479));
    testing::push_key_press(SDLK_F11, SDL_SCANCODE_F11);
    read_events(*opened.device);
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(800, 600));
    EXPECT_EQ(pointer_for(*opened.device, 799, 599), std::make_pair(639, 479));
}

}  // namespace
}  // namespace kuoppala
