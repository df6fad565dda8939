// The title pictures: the game's name in large letters, the version, and a small course below
// them with walls, water, a hole with its flag and a ball on its way there.
#include <cmath>
#include <cstdint>

#include "canvas.h"
#include "pictures.h"
#include "platform/cp437.h"
#include "screen/surface.h"

namespace kuoppala::pictures {

namespace {

// Deterministic speckle noise, so that every build writes the same bytes.
struct Speckles {
    std::uint32_t state = 0x2545F491u;
    bool next(int per_mille) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 16) % 1000) < per_mille;
    }
};

// Draws the name and returns the column just right of its last letter.
int draw_name(Screen& screen) {
    const Mask name = enlarge_smooth3(enlarge_smooth2(word_mask("Kuoppala", 1)));
    const int x = 320 - name.width / 2;
    const int y = 84;
    // A solid extrusion gives the letters depth; the face runs from white through yellow to red.
    for (int depth = 6; depth >= 1; --depth)
        draw_mask(screen, name, x + depth, y + depth, depth > 3 ? 4 : 6);
    draw_mask(screen, name, x, y, [y, &name](int px, int py) {
        const double t = double(py - y) / name.height;
        if (t < 0.3) return dither(15, 14, t / 0.3, px, py);
        if (t < 0.65) return 14;
        return dither(14, 12, (t - 0.65) / 0.35, px, py);
    });
    return x + name.width;
}

// The course floor: a dog-leg of two rectangles.
struct Rect {
    int x1, y1, x2, y2;
};
constexpr Rect course_parts[] = {{150, 262, 400, 316}, {346, 262, 490, 374}};

void fill_parts(Screen& screen, int grow, int colour) {
    for (const Rect& r : course_parts)
        draw_line(screen, r.x1 - grow, r.y1 - grow, r.x2 + grow, r.y2 + grow, colour,
                  LineShape::filled_box);
}

bool on_course(int x, int y, int grow) {
    for (const Rect& r : course_parts)
        if (x >= r.x1 - grow && x <= r.x2 + grow && y >= r.y1 - grow && y <= r.y2 + grow)
            return true;
    return false;
}

void draw_tree(Screen& screen, int cx, int cy, int r) {
    fill_ellipse(screen, cx + 2, cy + 3, r, r, 8);  // shadow
    fill_ellipse(screen, cx, cy, r, r, [cx, cy, r](int x, int y) {
        const double light = double((x - cx) + (y - cy)) / (2.0 * r);  // lit from top left
        return light < -0.3 ? dither(10, 2, (light + 1) / 0.7, x, y) : 2;
    });
}

constexpr int hole_x = 452, hole_y = 337;

void draw_course(Screen& screen) {
    draw_tree(screen, 118, 282, 12);
    draw_tree(screen, 126, 352, 16);
    draw_tree(screen, 522, 290, 14);
    draw_tree(screen, 300, 368, 11);

    // Walls: light on the outer top and left edges, shaded on the others.
    fill_parts(screen, 5, 8);
    fill_parts(screen, 4, 7);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (on_course(x, y, 5) && (!on_course(x - 1, y, 5) || !on_course(x, y - 1, 5)))
                set_pixel(screen, x, y, 15);
    fill_parts(screen, 0, 2);

    Speckles speckles;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (on_course(x, y, 0) && speckles.next(90)) set_pixel(screen, x, y, 10);

    // A pond in the bend and a wall block in the straight.
    fill_ellipse(screen, 392, 346, 30, 16, 1);
    fill_ellipse(screen, 392, 345, 27, 13, [](int x, int y) {
        return (x + 2 * y) % 11 == 0 ? 11 : 9;  // glints on the water
    });
    draw_line(screen, 262, 262, 272, 296, 8, LineShape::filled_box);
    draw_line(screen, 262, 262, 271, 295, 7, LineShape::filled_box);
    draw_line(screen, 262, 262, 262, 295, 15);

    // The ball's way: a bank shot along the straight, off the far wall and into the hole,
    // dotted every 12 pixels.
    constexpr double path[][2] = {{184, 289}, {488, 331.6}, {452, 336.6}};
    double carried = 6;
    for (int leg = 0; leg < 2; ++leg) {
        const double dx = path[leg + 1][0] - path[leg][0], dy = path[leg + 1][1] - path[leg][1];
        const double length = std::hypot(dx, dy);
        double at = carried;
        for (; at < length; at += 12) {
            const int x = int(path[leg][0] + dx * at / length);
            const int y = int(path[leg][1] + dy * at / length);
            if (std::hypot(x - hole_x, y - hole_y) > 10)
                draw_line(screen, x, y, x + 1, y + 1, 15, LineShape::filled_box);
        }
        carried = at - length;
    }

    // The hole with its flag.
    fill_ellipse(screen, hole_x, hole_y, 6, 5, 0);
    draw_line(screen, hole_x, hole_y - 30, hole_x, hole_y - 1, 15);
    draw_line(screen, hole_x + 1, hole_y - 29, hole_x + 1, hole_y - 1, 8);
    for (int i = 0; i < 9; ++i)
        draw_line(screen, hole_x + 2, hole_y - 30 + i, hole_x + 22 - 2 * i, hole_y - 30 + i, 12);
    draw_line(screen, hole_x + 2, hole_y - 22, hole_x + 6, hole_y - 22, 4);

    // The ball at its start, as the game draws it.
    const int bx = 180, by = 289;
    draw_line(screen, bx, by - 1, bx + 1, by - 1, 15);
    draw_line(screen, bx - 1, by, bx + 2, by + 1, 15, LineShape::filled_box);
    draw_line(screen, bx, by + 2, bx + 1, by + 2, 15);
}

}  // namespace

void draw_title(Screen& screen) {
    const int name_end = draw_name(screen);
    draw_text(screen, name_end - 40, 180, "v1.12", 11);
    draw_text_centred(screen, 320, 200, "minigolf 1-9 pelaajalle", 10);
    draw_course(screen);
    draw_text_centred(screen, 320, 390, cp437("Paina jotain näppäintä"), 7);
}

}  // namespace kuoppala::pictures
