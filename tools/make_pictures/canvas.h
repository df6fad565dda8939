// Drawing helpers for the game's pictures, all on top of the screen services: ink masks of
// text as the console prints it, smooth enlargement of such masks, dithered gradients, filled
// ellipses and bevelled frames.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "screen/screen.h"

namespace kuoppala::pictures {

// A one-bit picture: which pixels of a w x h rectangle carry ink.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> ink;  // width * height values 0 or 1

    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && ink[std::size_t(y) * width + x];
    }
};

// The ink of `text` (code page 437, at most 80 characters) as print_text draws it on the
// graphics screen: 8 pixels per character, 16 rows.
Mask text_mask(std::string_view text);

// The ink of `text` set tight: each glyph's empty side columns dropped and `gap` blank columns
// between glyphs, so that an enlarged word keeps even spacing. A blank is 4 columns wide.
Mask word_mask(std::string_view text, int gap);

// The mask cut down to the smallest rectangle that holds all of its ink.
Mask trim(const Mask& mask);

// Edge-preserving enlargements: diagonals stay diagonal instead of turning into steps.
Mask enlarge_smooth2(const Mask& mask);
Mask enlarge_smooth3(const Mask& mask);

// Paints the ink of `mask` with its top-left corner at (x, y); `colour` gives the colour of
// each screen pixel (a negative colour leaves that pixel alone).
void draw_mask(Screen& screen, const Mask& mask, int x, int y,
               const std::function<int(int x, int y)>& colour);
void draw_mask(Screen& screen, const Mask& mask, int x, int y, int colour);

// Text without a background box, at any pixel position, in the console's own glyphs.
void draw_text(Screen& screen, int x, int y, std::string_view text, int colour);

// Text centred on column `centre_x`, its top row at y.
void draw_text_centred(Screen& screen, int centre_x, int y, std::string_view text, int colour);

// Text printed with the console in its cell (row, column): glyph pixels in `colour`, the rest
// of each cell black, exactly as the game prints its values.
void print_at(Screen& screen, int row, int column, std::string_view text, int colour);

// Colour at (x, y) for a blend t (0 = first, 1 = second) of two colours by ordered dithering.
int dither(int first, int second, double t, int x, int y);

// Filled ellipse with centre (cx, cy) and radii rx, ry.
void fill_ellipse(Screen& screen, double cx, double cy, double rx, double ry,
                  const std::function<int(int x, int y)>& colour);
void fill_ellipse(Screen& screen, double cx, double cy, double rx, double ry, int colour);

// A frame of `width` pixels around the inner rectangle (x1, y1)-(x2, y2), which is left black:
// a light outer edge, a dark band and a light inner edge.
void bezel(Screen& screen, int x1, int y1, int x2, int y2, int width);

// A rectangle outline with its corner pixels left out, which reads as a rounded frame.
void rounded_box(Screen& screen, int x1, int y1, int x2, int y2, int colour);

}  // namespace kuoppala::pictures
