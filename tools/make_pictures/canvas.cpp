/*
 * Turns text into one-bit masks, reshapes them and paints them on a Screen, next to a few helpers
 * for dithered and framed shapes. Text goes through the screen's own console to become a mask,
 * which can be closed up, trimmed or enlarged before draw_mask colours its ink. The reshaping
 * steps return new masks and leave their input alone. Where a colour is given as a function, it is
 * asked per screen pixel, and a negative answer leaves that pixel as it was.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "screen/console.h"
#include "screen/surface.h"

namespace kuoppala::pictures {

namespace {

Mask blank_mask(int width, int height) {
    Mask mask;
    mask.width = width;
    mask.height = height;
    mask.ink.assign(std::size_t(width) * height, 0);
    return mask;
}

// Does no range check: x and y must lie inside the mask.
void set_ink(Mask& mask, int x, int y, bool ink) {
    mask.ink[std::size_t(y) * mask.width + x] = ink ? 1 : 0;
}

// A fully lit pixel of the 4 x 4 ordered-dither matrix needs a blend above its threshold.
constexpr int bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace

Mask text_mask(std::string_view text) {
    // The console draws on a scratch screen; its pixels are read back as the mask.
    auto scratch = std::make_unique<Screen>();
    set_mode(*scratch, 12);
    locate(*scratch, 1, 1);
    print_text(*scratch, text);
    // Each character cell is 8 x 16 pixels. The text must fit on one console row, since only the
    // top 16 pixel rows are read back.
    Mask mask = blank_mask(int(text.size()) * 8, 16);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) set_ink(mask, x, y, get_pixel(*scratch, x, y) > 0);
    return mask;
}

// Sets the letters by their inked width instead of the fixed 8-pixel cell, with `gap` blank
// columns between them.
Mask word_mask(std::string_view text, int gap) {
    const Mask glyphs = text_mask(text);
    std::vector<int> columns;  // source columns in order; -1 is a blank column
    for (std::size_t i = 0; i < text.size(); ++i) {
        // These start values mean no ink seen yet; last stays -1 for a blank character.
        int first = 8, last = -1;
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 16; ++y)
                if (glyphs.at(int(i) * 8 + x, y)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        // A blank becomes 4 columns, and the next letter still adds its gap: with gap 1, "A B" has
        // 5 blank columns between the letters.
        if (last < 0) {
            columns.insert(columns.end(), 4, -1);
            continue;
        }
        if (!columns.empty()) columns.insert(columns.end(), gap, -1);
        for (int x = first; x <= last; ++x) columns.push_back(int(i) * 8 + x);
    }
    Mask word = blank_mask(int(columns.size()), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < word.width; ++x)
            set_ink(word, x, y, columns[x] >= 0 && glyphs.at(columns[x], y));
    // Trimming also drops empty rows, so the height is usually below 16 and varies with the
    // letters.
    return trim(word);
}

Mask trim(const Mask& mask) {
    int left = mask.width, right = -1, top = mask.height, bottom = -1;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.at(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // A mask without ink has no bounding box; it becomes 0 x 0.
    if (right < 0) return blank_mask(0, 0);
    Mask out = blank_mask(right - left + 1, bottom - top + 1);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) set_ink(out, x, y, mask.at(x + left, y + top));
    return out;
}

// Doubles the size and smooths diagonals by the Scale2x rule. Edge pixels ask for neighbours
// outside the mask, so at() must accept coordinates from -1 up to width and height.
Mask enlarge_smooth2(const Mask& m) {
    Mask out = blank_mask(m.width * 2, m.height * 2);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            const bool p = m.at(x, y), a = m.at(x, y - 1), b = m.at(x + 1, y), c = m.at(x - 1, y),
                       d = m.at(x, y + 1);
            // The corner takes the value of its two adjoining neighbours when they agree and the
            // opposite ones differ. An empty p with ink above and to the left, but none right or
            // below, gets an inked upper left quarter.
            set_ink(out, 2 * x, 2 * y, (c == a && c != d && a != b) ? a : p);
            set_ink(out, 2 * x + 1, 2 * y, (a == b && a != c && b != d) ? b : p);
            set_ink(out, 2 * x, 2 * y + 1, (d == c && d != b && c != a) ? c : p);
            set_ink(out, 2 * x + 1, 2 * y + 1, (b == d && b != a && d != c) ? d : p);
        }
    return out;
}

// The threefold counterpart, Scale3x, which also looks at the diagonal neighbours. It has the same
// need for at() to answer one pixel outside the mask.
Mask enlarge_smooth3(const Mask& m) {
    Mask out = blank_mask(m.width * 3, m.height * 3);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            // Neighbours:  a b c / d e f / g h i.
            const bool a = m.at(x - 1, y - 1), b = m.at(x, y - 1), c = m.at(x + 1, y - 1);
            const bool d = m.at(x - 1, y), e = m.at(x, y), f = m.at(x + 1, y);
            const bool g = m.at(x - 1, y + 1), h = m.at(x, y + 1), i = m.at(x + 1, y + 1);
            bool o[9];
            // If opposite neighbours match, the pixel is on a straight edge or in a flat area and
            // is copied unchanged.
            if (b != h && d != f) {
                o[0] = d == b ? d : e;
                // An edge cell changes only if the far corner differs from e too. With e empty and
                // ink at b and d only, just o[0] fills; ink at c as well extends it to o[1].
                o[1] = (d == b && e != c) || (b == f && e != a) ? b : e;
                o[2] = b == f ? f : e;
                o[3] = (d == b && e != g) || (d == h && e != a) ? d : e;
                o[4] = e;
                o[5] = (b == f && e != i) || (h == f && e != c) ? f : e;
                o[6] = d == h ? d : e;
                o[7] = (d == h && e != i) || (h == f && e != g) ? h : e;
                o[8] = h == f ? f : e;
            } else {
                std::fill(std::begin(o), std::end(o), e);
            }
            for (int k = 0; k < 9; ++k) set_ink(out, 3 * x + k % 3, 3 * y + k / 3, o[k]);
        }
    return out;
}

// `colour` gets screen coordinates, not mask ones, so a pattern stays aligned across masks drawn
// side by side.
void draw_mask(Screen& screen, const Mask& mask, int x, int y,
               const std::function<int(int x, int y)>& colour) {
    for (int my = 0; my < mask.height; ++my)
        for (int mx = 0; mx < mask.width; ++mx) {
            if (!mask.at(mx, my)) continue;
            const int c = colour(x + mx, y + my);
            if (c >= 0) set_pixel(screen, x + mx, y + my, c);
        }
}

void draw_mask(Screen& screen, const Mask& mask, int x, int y, int colour) {
    draw_mask(screen, mask, x, y, [colour](int, int) { return colour; });
}

void draw_text(Screen& screen, int x, int y, std::string_view text, int colour) {
    draw_mask(screen, text_mask(text), x, y, colour);
}

void draw_text_centred(Screen& screen, int centre_x, int y, std::string_view text, int colour) {
    // Half of an 8-pixel cell per character: three characters start 12 pixels left of the centre.
    draw_text(screen, centre_x - int(text.size()) * 4, y, text, colour);
}

// Row and column are text cells here, not pixels, and the screen's colour stays changed
// afterwards.
void print_at(Screen& screen, int row, int column, std::string_view text, int colour) {
    locate(screen, row, column);
    set_color(screen, colour);
    print_text(screen, text);
}

int dither(int first, int second, double t, int x, int y) {
    // The level runs from 0 to 16 against thresholds of 0.5 to 15.5, so t = 0 gives only `first`
    // and t = 1 only `second`. At 0.5 the level is 8, which passes 8 of the 16 cells.
    const double level = std::clamp(t, 0.0, 1.0) * 16.0;
    return level > bayer4[y & 3][x & 3] + 0.5 ? second : first;
}

// Fills row by row, taking the pixels whose coordinates fall within the curve. ry is a divisor and
// must be above zero.
void fill_ellipse(Screen& screen, double cx, double cy, double rx, double ry,
                  const std::function<int(int x, int y)>& colour) {
    for (int y = int(std::ceil(cy - ry)); y <= int(std::floor(cy + ry)); ++y) {
        const double dy = (y - cy) / ry;
        // The max keeps a rounding error at the top or bottom row from giving sqrt a negative
        // number.
        const double half = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        for (int x = int(std::ceil(cx - half)); x <= int(std::floor(cx + half)); ++x) {
            const int c = colour(x, y);
            if (c >= 0) set_pixel(screen, x, y, c);
        }
    }
}

void fill_ellipse(Screen& screen, double cx, double cy, double rx, double ry, int colour) {
    fill_ellipse(screen, cx, cy, rx, ry, [colour](int, int) { return colour; });
}

// The corners given are those of the opening; the frame grows outwards by `width`. The order
// matters, as each filled box covers what lies under it: the frame first, then its two outlines,
// the opening last.
void bezel(Screen& screen, int x1, int y1, int x2, int y2, int width) {
    draw_line(screen, x1 - width, y1 - width, x2 + width, y2 + width, 8, LineShape::filled_box);
    draw_line(screen, x1 - width, y1 - width, x2 + width, y2 + width, 7, LineShape::box);
    draw_line(screen, x1 - 1, y1 - 1, x2 + 1, y2 + 1, 7, LineShape::box);
    draw_line(screen, x1, y1, x2, y2, 0, LineShape::filled_box);
}

// Draws only an outline; each side stops one pixel short, and the four missing corner pixels make
// it look rounded.
void rounded_box(Screen& screen, int x1, int y1, int x2, int y2, int colour) {
    draw_line(screen, x1 + 1, y1, x2 - 1, y1, colour);
    draw_line(screen, x1 + 1, y2, x2 - 1, y2, colour);
    draw_line(screen, x1, y1 + 1, x1, y2 - 1, colour);
    draw_line(screen, x2, y1 + 1, x2, y2 - 1, colour);
}

}  // namespace kuoppala::pictures
