// The raster surface: display modes and the pixel-exact drawing primitives (pixels, lines,
// boxes, circles, the span flood fill) on the Screen's frame. Builds on the frame alone.
#pragma once
#include <cstdint>

#include "screen/screen.h"

namespace kuoppala {

enum class LineShape { line, box, filled_box };

// Rounds a real coordinate to the nearest integer, halves to even; outside the 16-bit range
// raises error 6.
std::int16_t round_coordinate(double value);

// The colour a colour argument draws: -1 the foreground, else the low 8 bits, above 15 is 15.
int resolve_colour(const Screen& screen, int colour);

// Raises error 5 unless the graphics mode is in force.
void require_graphics(const Screen& screen);

void set_mode(Screen& screen, int mode);  // 12 or 0; the mode already in force does nothing
void clear_screen(Screen& screen);
void set_pixel(Screen& screen, double x, double y, int colour = -1);
int get_pixel(Screen& screen, double x, double y);  // -1 off the surface
void draw_line(Screen& screen, double x1, double y1, double x2, double y2, int colour = -1,
               LineShape shape = LineShape::line);
void draw_line_relative(Screen& screen, double x1, double y1, double dx, double dy, int colour = -1,
                        LineShape shape = LineShape::line);
void draw_circle(Screen& screen, double cx, double cy, double radius, int colour = -1);
void flood_fill(Screen& screen, double x, double y, int paint, int border = -1);

// Raw pixel access for code that has already checked the bounds (no current point change).
inline std::uint8_t& pixel_at(Screen& screen, int x, int y) {
    return screen.frame.pixels[y * surface_width + x];
}

}  // namespace kuoppala
