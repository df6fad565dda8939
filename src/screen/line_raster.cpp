// Lines, boxes and filled boxes. A line's pixels depend only on its two end points: the minor
// coordinate steps once the exact line has passed a quarter of a pixel, and only the pixels
// that lie on the surface are set.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "screen/surface.h"
#include "system/run_error.h"

namespace kuoppala {

namespace {

void raster_line(Screen& screen, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    // The start is the end with the smaller x; with equal x the first point.
    const bool swap = x2 < x1;
    const long long sx = swap ? x2 : x1;
    const long long sy0 = swap ? y2 : y1;
    const long long ex = swap ? x1 : x2;
    const long long ey = swap ? y1 : y2;
    const long long dx = ex - sx;
    const long long dy = std::llabs(ey - sy0);
    const long long step_y = ey > sy0 ? 1 : -1;
    if (dy < dx) {
        // Shallow: one pixel per column; only the columns on the surface are visited.
        const long long first = std::max(0LL, -sx);
        const long long last = std::min(dx, surface_width - 1 - sx);
        for (long long k = first; k <= last; ++k) {
            const long long y = sy0 + step_y * ((4 * dy * k + 3 * dx) / (4 * dx));
            if (y >= 0 && y < surface_height) pixel_at(screen, int(sx + k), int(y)) = colour;
        }
    } else {
        // Steep, diagonal or a single point: one pixel per row.
        const long long first =
            step_y > 0 ? std::max(0LL, -sy0) : std::max(0LL, sy0 - (surface_height - 1));
        const long long last =
            step_y > 0 ? std::min(dy, surface_height - 1 - sy0) : std::min(dy, sy0);
        for (long long k = first; k <= last; ++k) {
            const long long x = dy == 0 ? sx : sx + (4 * dx * k + 3 * dy) / (4 * dy);
            if (x >= 0 && x < surface_width)
                pixel_at(screen, int(x), int(sy0 + step_y * k)) = colour;
        }
    }
}

void fill_box(Screen& screen, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), surface_width - 1);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), surface_height - 1);
    if (left > right || top > bottom) return;
    for (int y = top; y <= bottom; ++y) {
        std::uint8_t* row = &pixel_at(screen, left, y);
        std::fill(row, row + (right - left + 1), colour);
    }
}

void draw_shape(Screen& screen, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                int colour, LineShape shape) {
    const int c = resolve_colour(screen, colour);
    const auto paint = static_cast<std::uint8_t>(c);
    switch (shape) {
        case LineShape::line:
            raster_line(screen, x1, y1, x2, y2, paint);
            break;
        case LineShape::box:
            raster_line(screen, x1, y1, x2, y1, paint);
            raster_line(screen, x1, y2, x2, y2, paint);
            raster_line(screen, x2, y1, x2, y2, paint);
            raster_line(screen, x1, y1, x1, y2, paint);
            break;
        case LineShape::filled_box:
            fill_box(screen, x1, y1, x2, y2, paint);
            break;
    }
    screen.current_point = Point{x2, y2};
    screen.drawing_colour = c;
}

std::int16_t checked_sum(std::int16_t a, std::int16_t b) {
    const int sum = int(a) + int(b);
    if (sum < -32768 || sum > 32767) raise_error(error::overflow);
    return static_cast<std::int16_t>(sum);
}

}  // namespace

void draw_line(Screen& screen, double x1, double y1, double x2, double y2, int colour,
               LineShape shape) {
    require_graphics(screen);
    draw_shape(screen, round_coordinate(x1), round_coordinate(y1), round_coordinate(x2),
               round_coordinate(y2), colour, shape);
}

void draw_line_relative(Screen& screen, double x1, double y1, double dx, double dy, int colour,
                        LineShape shape) {
    require_graphics(screen);
    const std::int16_t ax = round_coordinate(x1);
    const std::int16_t ay = round_coordinate(y1);
    draw_shape(screen, ax, ay, checked_sum(ax, round_coordinate(dx)),
               checked_sum(ay, round_coordinate(dy)), colour, shape);
}

}  // namespace kuoppala
