// Display modes, clearing, single pixels and circles on the raster surface. Lines and boxes are
// in line_raster.cpp, the span fill in flood_fill.cpp.
#include "screen/surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "system/number_reading.h"
#include "system/run_error.h"

namespace kuoppala {

namespace {

bool on_surface(int x, int y) {
    return x >= 0 && x < surface_width && y >= 0 && y < surface_height;
}

// The drawing colour is taken from the console foreground, so a caller that changes the foreground
// must do it first, as set_mode does. Replacing the path state also drops a pending B or N.
void clear_graphics(Screen& screen) {
    screen.frame.pixels.fill(0);
    screen.frame.graphics_text.fill(0);
    screen.current_point = Point{};
    screen.drawing_colour = screen.console.foreground;
    screen.path = PathState{};
    screen.console.row = 1;
    screen.console.column = 1;
}

// Foreground 20 on background 1 gives 16 + 4 + 128 = 148: only the low four bits of the foreground
// fit beside the background, and 16 or more sets the top bit.
std::uint8_t console_attribute(const ConsoleState& console) {
    int attribute = (console.background % 8) * 16 + console.foreground % 16;
    if (console.foreground >= 16) attribute += 128;
    return static_cast<std::uint8_t>(attribute);
}

void clear_character(Screen& screen) {
    screen.frame.cells.fill(TextCell{' ', console_attribute(screen.console)});
    screen.console.row = 1;
    screen.console.column = 1;
}

}  // namespace

std::int16_t round_coordinate(double value) {
    const double rounded = round_half_even(value);
    // Written as a negated range test so that NaN, which fails both comparisons, raises the error
    // instead of reaching the cast.
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) raise_error(error::overflow);
    return static_cast<std::int16_t>(rounded);
}

int resolve_colour(const Screen& screen, int colour) {
    // The test for -1 comes before the mask; other negatives wrap, so -2 becomes 254 and then 15.
    // A foreground above 15 is limited in the same way.
    const int low = (colour == -1 ? screen.console.foreground : colour) & 0xFF;
    return low > 15 ? 15 : low;
}

void require_graphics(const Screen& screen) {
    if (screen.frame.mode != DisplayMode::graphics) raise_error(error::illegal_function_call);
}

void set_mode(Screen& screen, int mode) {
    if (mode != 0 && mode != 12) raise_error(error::illegal_function_call);
    const DisplayMode wanted = mode == 12 ? DisplayMode::graphics : DisplayMode::character;
    // Asking for the mode in force keeps the picture and the colours; clear_screen is the call
    // that clears.
    if (screen.frame.mode == wanted) return;
    screen.frame.mode = wanted;
    screen.frame.text_cursor_shown = false;
    if (wanted == DisplayMode::graphics) {
        screen.console.foreground = 15;
        screen.console.background = 0;
        clear_graphics(screen);
    } else {
        // The picture is gone; what remains is a blank character screen in 7 on 0.
        screen.frame.pixels.fill(0);
        screen.frame.graphics_text.fill(0);
        screen.console.foreground = 7;
        screen.console.background = 0;
        // The current point and path state keep their old values here; the next switch to graphics
        // resets them.
        clear_character(screen);
    }
}

void clear_screen(Screen& screen) {
    screen.frame.text_cursor_shown = false;
    if (screen.frame.mode == DisplayMode::graphics) {
        clear_graphics(screen);
    } else {
        clear_character(screen);
    }
}

void set_pixel(Screen& screen, double x, double y, int colour) {
    require_graphics(screen);
    const std::int16_t px = round_coordinate(x);
    const std::int16_t py = round_coordinate(y);
    const int c = resolve_colour(screen, colour);
    // A point off the surface is no error: nothing is painted, yet the current point and drawing
    // colour still change.
    if (on_surface(px, py)) pixel_at(screen, px, py) = static_cast<std::uint8_t>(c);
    screen.current_point = Point{px, py};
    screen.drawing_colour = c;
}

int get_pixel(Screen& screen, double x, double y) {
    require_graphics(screen);
    const std::int16_t px = round_coordinate(x);
    const std::int16_t py = round_coordinate(y);
    // Coordinates beyond 16 bits have already raised overflow, so -1 covers just those that fit
    // but miss the surface.
    if (!on_surface(px, py)) return -1;
    return pixel_at(screen, px, py);
}

void draw_circle(Screen& screen, double cx, double cy, double radius, int colour) {
    require_graphics(screen);
    const std::int16_t x0 = round_coordinate(cx);
    const std::int16_t y0 = round_coordinate(cy);
    // Tested before rounding, so -0.3 is refused and not taken as 0.
    if (radius < 0) raise_error(error::illegal_function_call);
    const double rounded = round_half_even(radius);
    if (!(rounded <= 32767.0)) raise_error(error::overflow);
    const int c = resolve_colour(screen, colour);
    const auto paint = static_cast<std::uint8_t>(c);
    auto plot = [&](int x, int y) {
        // Each point is clipped on its own, so a circle partly off the surface still shows its
        // visible arcs.
        if (on_surface(x, y)) pixel_at(screen, x, y) = paint;
    };
    const int r = static_cast<int>(rounded);
    long long x = 0;
    long long y = r;
    // Walks one eighth of the circle and mirrors it; d tells whether y must step down. For r = 3,
    // d starts at -2 and the points are (0,3), (1,3), (2,2).
    long long d = 1 - r;
    for (;;) {
        const int ix = static_cast<int>(x);
        const int iy = static_cast<int>(y);
        plot(x0 + ix, y0 + iy);
        plot(x0 - ix, y0 + iy);
        plot(x0 + ix, y0 - iy);
        plot(x0 - ix, y0 - iy);
        plot(x0 + iy, y0 + ix);
        plot(x0 - iy, y0 + ix);
        plot(x0 + iy, y0 - ix);
        plot(x0 - iy, y0 - ix);
        // Tested after plotting, so radius 0 still paints the centre.
        if (x >= y) break;
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            d += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
    screen.current_point = Point{x0, y0};
    screen.drawing_colour = c;
}

}  // namespace kuoppala
