// The holed-ball picture: "Reikä!" over a cup on the green with the ball in it and the flag.
#include <cmath>

#include "canvas.h"
#include "pictures.h"
#include "platform/cp437.h"
#include "screen/surface.h"

namespace kuoppala::pictures {

namespace {

// The picture covers (270, 190)-(369, 289); the game frames it in black one row higher, over
// column 270 and row 289, so the visible part is (271, 190)-(369, 288).
constexpr int left = 271, top = 190, right = 369, bottom = 288;

bool in_ellipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

}  // namespace

void draw_holed(Screen& screen) {
    // Sky above, the green below, and a light border inside the game's black frame.
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const double t = double(y - top) / (bottom - top);
            set_pixel(screen, x, y, t < 0.42 ? 1 : dither(2, 10, (t - 0.42) * 0.9, x, y));
        }
    draw_line(screen, left + 1, top + 1, right - 1, bottom - 1, 3, LineShape::box);

    const Mask word = enlarge_smooth2(word_mask(cp437("Reikä!"), 1));
    const int wx = 320 - word.width / 2, wy = top + 8;
    draw_mask(screen, word, wx + 2, wy + 2, 0);
    draw_mask(screen, word, wx, wy, [wy, &word](int x, int y) {
        return dither(15, 14, 2.0 * (y - wy) / word.height, x, y);
    });

    // The cup seen at a slant: the far inner wall catches light, the depth is black.
    const double cx = 312, cy = 266, rx = 22, ry = 9;
    fill_ellipse(screen, cx, cy + 1, rx + 3, ry + 3,
                 [](int x, int y) { return dither(2, 8, 0.5, x, y); });
    fill_ellipse(screen, cx, cy, rx, ry, [cy, ry](int x, int y) {
        const double t = (y - (cy - ry)) / (2 * ry);
        return t < 0.45 ? dither(8, 0, t / 0.45, x, y) : 0;
    });

    // The ball has dropped in: only what rises above the near rim shows.
    const double bx = 306, by = 264, br = 8;
    for (int y = int(by - br); y <= int(by + br); ++y)
        for (int x = int(bx - br); x <= int(bx + br); ++x) {
            if (!in_ellipse(x, y, bx, by, br, br)) continue;
            if (y > cy && !in_ellipse(x, y, cx, cy, rx, ry)) continue;
            if (y > cy + 2) continue;
            const double shade = ((x - bx) + (y - by)) / (2 * br);  // lit from top left
            set_pixel(screen, x, y, shade < 0.15 ? 15 : dither(15, 7, (shade - 0.15) * 2.5, x, y));
        }

    // The flag stands at the back of the cup.
    const int pole_x = 326, pole_top = 229, pole_foot = int(cy) - 2;
    draw_line(screen, pole_x, pole_top, pole_x, pole_foot, 15);
    draw_line(screen, pole_x + 1, pole_top, pole_x + 1, pole_foot, 7);
    for (int i = 0; i < 13; ++i)
        draw_line(screen, pole_x + 2, pole_top + i, pole_x + 2 + 28 - int(std::abs(i - 6) * 4.5),
                  pole_top + i, i < 6 ? 12 : 4);
}

}  // namespace kuoppala::pictures
