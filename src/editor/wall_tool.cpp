// Walls: a band 10 pixels wide (offsets -4 to +5 around its centre line) between the anchor
// and the cursor, with a 10x10 square at each end. Only vertical, horizontal and 45-degree
// walls exist; any other direction beeps and keeps the anchor.
#include <cstdlib>

#include "editor/tools.h"
#include "screen/surface.h"
#include "services/sound.h"

namespace kuoppala {

namespace {

constexpr int band_offsets[9] = {-1, -2, -3, -4, 1, 2, 3, 4, 5};

void end_square(Screen& screen, int x, int y, int colour) {
    draw_line(screen, x - 4, y - 4, x + 5, y + 5, colour, LineShape::filled_box);
}

}  // namespace

void wall_tool(Screen& screen, EditorState& state, int colour) {
    const int x = state.cursor_x, y = state.cursor_y;
    if (state.anchor_x == no_anchor) {
        anchor_at_cursor(screen, state, 1);
        return;
    }
    const int ax = state.anchor_x, ay = state.anchor_y;
    if (ax == x) {
        end_square(screen, ax, ay, colour);
        draw_line(screen, ax, ay, x, y, colour);
        for (int k : band_offsets) draw_line(screen, ax + k, ay, x + k, y, colour);
        end_square(screen, x, y, colour);
    }
    if (ay == y) {
        end_square(screen, ax, ay, colour);
        draw_line(screen, ax, ay, x, y, colour);
        for (int k : band_offsets) draw_line(screen, ax, ay + k, x, y + k, colour);
        end_square(screen, x, y, colour);
    }
    if (ax != x && ay != y) {
        if (std::abs(ax - x) != std::abs(ay - y)) {
            beep(screen);
            return;
        }
        end_square(screen, ax, ay, colour);
        const double mx = (ax + x) / 2.0, my = (ay + y) / 2.0;
        draw_line(screen, ax - 4, ay - 4, x - 4, y - 4, colour);
        draw_line(screen, ax - 4, ay + 5, x - 4, y + 5, colour);
        draw_line(screen, ax + 5, ay + 5, x + 5, y + 5, colour);
        draw_line(screen, ax + 5, ay - 4, x + 5, y - 4, colour);
        end_square(screen, x, y, colour);
        flood_fill(screen, mx - 2, my, colour, colour);
        flood_fill(screen, mx + 2, my, colour, colour);
    }
    state.anchor_x = no_anchor;
}

}  // namespace kuoppala
