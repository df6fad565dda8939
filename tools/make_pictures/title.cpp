// The title pictures: the game's name in large letters, the version, and a small course below
// them with walls, water, a hole with its flag and a ball on its way there.
#include <cstdint>

#include "canvas.h"
#include "pictures.h"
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

void draw_name(Screen& screen) {
    const Mask name = enlarge_smooth3(enlarge_smooth2(trim(text_mask("Kuoppala"))));
    const int x = 320 - name.width / 2;
    const int y = 84;
    // A solid extrusion gives the letters depth; the face runs from white through yellow.
    for (int depth = 6; depth >= 1; --depth)
        draw_mask(screen, name, x + depth, y + depth, depth > 3 ? 4 : 6);
    draw_mask(screen, name, x, y, [y, &name](int px, int py) {
        const double t = double(py - y) / name.height;
        if (t < 0.3) return dither(15, 14, t / 0.3, px, py);
        if (t < 0.65) return 14;
        return dither(14, 12, (t - 0.65) / 0.35, px, py);
    });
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

void draw_tree(Screen& screen, int cx, int cy, int r) {
    fill_ellipse(screen, cx + 2, cy + 3, r, r, 8);  // shadow
    fill_ellipse(screen, cx, cy, r, r, [cx, cy, r](int x, int y) {
        const double light = double((x - cx) + (y - cy)) / (2.0 * r);  // lit from top left
        return light < -0.3 ? dither(10, 2, (light + 1) / 0.7, x, y) : 2;
    });
}

void draw_course(Screen& screen) {
    draw_tree(screen, 118, 282, 12);
    draw_tree(screen, 126, 352, 16);
    draw_tree(screen, 522, 290, 14);
    draw_tree(screen, 300, 368, 11);

    // Walls: light on the top and left edges, shaded on the others.
    fill_parts(screen, 5, 8);
    fill_parts(screen, 4, 7);
    for (const Rect& r : course_parts) {
        draw_line(screen, r.x1 - 5, r.y1 - 5, r.x2 + 4, r.y1 - 5, 15);
        draw_line(screen, r.x1 - 5, r.y1 - 5, r.x1 - 5, r.y2 + 4, 15);
    }
    fill_parts(screen, 0, 2);

    Speckles speckles;
    for (const Rect& r : course_parts)
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x)
                if (speckles.next(90)) set_pixel(screen, x, y, 10);

    // A pond in the bend and a wall block in the straight.
    fill_ellipse(screen, 392, 346, 30, 16, 1);
    fill_ellipse(screen, 392, 345, 27, 13, [](int x, int y) {
        return (x + 2 * y) % 11 == 0 ? 11 : 9;  // glints on the water
    });
    draw_line(screen, 262, 262, 272, 296, 8, LineShape::filled_box);
    draw_line(screen, 262, 262, 271, 295, 7, LineShape::filled_box);
    draw_line(screen, 262, 262, 262, 295, 15);

    // The ball's way: along the straight, off the far wall and down to the hole.
    const int trail[][2] = {{194, 299}, {206, 300}, {218, 301}, {230, 302}, {242, 303},
                            {254, 304}, {266, 305}, {278, 306}, {290, 307}, {302, 307},
                            {314, 306}, {326, 304}, {338, 301}, {350, 298}, {362, 295},
                            {374, 292}, {386, 289}, {398, 286}, {410, 283}, {422, 281},
                            {434, 280}, {446, 282}, {456, 288}, {462, 297}, {464, 308},
                            {462, 319}, {458, 329}};
    for (const auto& p : trail) set_pixel(screen, p[0], p[1], 15);

    // The hole with its flag.
    fill_ellipse(screen, 452, 342, 6, 5, 0);
    draw_line(screen, 452, 312, 452, 341, 15);
    draw_line(screen, 453, 313, 453, 341, 8);
    for (int i = 0; i < 9; ++i) draw_line(screen, 454, 312 + i, 474 - 2 * i, 312 + i, 12);
    draw_line(screen, 454, 320, 458, 320, 4);

    // The ball at its start, as the game draws it.
    const int bx = 180, by = 296;
    draw_line(screen, bx, by - 1, bx + 1, by - 1, 15);
    draw_line(screen, bx - 1, by, bx + 2, by + 1, 15, LineShape::filled_box);
    draw_line(screen, bx, by + 2, bx + 1, by + 2, 15);
}

}  // namespace

void draw_title(Screen& screen) {
    draw_name(screen);
    draw_text_centred(screen, 320, 196, "minigolf 1-9 pelaajalle", 10);
    draw_text(screen, 470, 180, "v1.12", 11);
    draw_course(screen);
    draw_text_centred(screen, 320, 390, "Paina jotain n\x84pp\x84int\x84", 7);
}

}  // namespace kuoppala::pictures
