// The window's scale against the usable desktop area: the default takes the largest scale that
// fits with the title bar counted in, an explicit scale that does not fit is lowered.
#include <gtest/gtest.h>

#include "backends/sdl/sdl_window_size.h"

namespace kuoppala {
namespace {

// Runs choose_window_scale over a table of desktops and checks both the scale it picks and whether
// it reports a request as lowered. The expected values rest on a 640x480 picture: scale s fits
// when 640*s is at most the area's width and 480*s plus the area's third number, the title bar's
// height, is at most its height. Scale 1 is the floor even where it does not fit.
TEST(SdlWindowSize, scale_is_chosen_against_the_usable_area_and_the_frame) {
    struct Case {
        const char* what;
        // 0 asks for the default; other values are an explicit scale.
        int requested;
        DesktopArea area;
        int scale;
        // True only where an explicit scale was reduced, so a default that ends at 1 stays false.
        bool lowered;
    };
    // At 1280x990 with a 30-pixel title bar, 2*480 + 30 = 990 just fits; a height of 989 drops the
    // scale to 1.
    const Case cases[] = {
        {"4K screen, default", 0, {3840, 2160 - 48, 30}, 4, false},
        {"1080p with a panel: 960 and the title bar fit 1040", 0, {1920, 1040, 30}, 2, false},
        {"1080p without a frame: 960 fits", 0, {1920, 1080, 0}, 2, false},
        {"exactly 1280x960 under its title bar fits", 0, {1280, 990, 30}, 2, false},
        {"one pixel short of that: the title bar may not go off", 0, {1280, 989, 30}, 1, false},
        {"1280x1024: the frame's side edges may go off the screen", 0, {1280, 1024, 28}, 2, false},
        {"one pixel narrower than the picture", 0, {1279, 1024, 28}, 1, false},
        {"width limits: 16:9 turned portrait", 0, {1080, 1920, 0}, 1, false},
        {"desktop smaller than the picture still gets scale 1", 0, {800, 400, 0}, 1, false},
        {"explicit scale that fits is kept", 2, {3840, 2160, 0}, 2, false},
        {"explicit 5 on a 4K screen is lowered to 4", 5, {3840, 2160, 0}, 4, true},
        {"explicit 3 on 1080p is lowered to 2", 3, {1920, 1080, 30}, 2, true},
        {"explicit 1 on a tiny desktop is not lowered", 1, {320, 200, 0}, 1, false},
        {"unknown area keeps an explicit scale", 3, {0, 0, 0}, 3, false},
        {"unknown area and no request: scale 1", 0, {0, 0, 0}, 1, false},
    };
    for (const Case& c : cases) {
        const WindowScale chosen = choose_window_scale(c.requested, c.area);
        // The row's text goes into the failure message, and a failed row does not stop the later
        // ones.
        EXPECT_EQ(chosen.scale, c.scale) << c.what;
        EXPECT_EQ(chosen.lowered, c.lowered) << c.what;
    }
}

}  // namespace
}  // namespace kuoppala
