// The hole: a black disc of radius 6 around the cursor.
#include "editor/course_files.h"
#include "editor/tools.h"
#include "screen/surface.h"

namespace kuoppala {

void place_hole(Screen& screen, EditorState& state) {
    take_snapshot(screen, state);
    draw_circle(screen, state.cursor_x, state.cursor_y, 6, hole_colour);
    flood_fill(screen, state.cursor_x, state.cursor_y, hole_colour, hole_colour);
}

}  // namespace kuoppala
