// The water edge: a polyline in colour 9, one segment per press, closed by a press on a
// colour-9 pixel. The first point is marked 13 and the open end 10.
#include "editor/tools.h"
#include "screen/surface.h"

namespace kuoppala {

void water_edge_tool(Screen& screen, EditorState& state) {
    const int x = state.cursor_x, y = state.cursor_y;
    if (state.anchor_x == no_anchor) {
        anchor_at_cursor(screen, state, 13);
        return;
    }
    if (get_pixel(screen, x, y) != water_colour) {
        draw_line(screen, state.anchor_x, state.anchor_y, x, y, water_colour);
        set_pixel(screen, x, y, 10);
        state.anchor_x = x;
        state.anchor_y = y;
    }
    if (get_pixel(screen, x, y) == water_colour) {
        draw_line(screen, state.anchor_x, state.anchor_y, x, y, water_colour);
        state.anchor_x = no_anchor;
    }
}

}  // namespace kuoppala
