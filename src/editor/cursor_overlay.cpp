// The cursor marks and the rubber band, drawn over the picture while the loop waits for a key
// and taken off again before the command runs, so that no command sees them; and the anchor
// the band runs from.
#include "editor/course_files.h"
#include "editor/tools.h"
#include "screen/surface.h"

namespace kuoppala {

namespace {

struct Offset {
    int dx, dy;
};

// Top-left, bottom-left, top-right, bottom-right corner, centre.
constexpr Offset cursor_points[5] = {{-4, -4}, {-4, 5}, {5, -4}, {5, 5}, {0, 0}};

float band_x(const EditorState& state, int i) {
    return float(state.anchor_x) + float(i) * state.overlay.step_x;
}
float band_y(const EditorState& state, int i) {
    return float(state.anchor_y) + float(i) * state.overlay.step_y;
}

}  // namespace

void draw_cursor_overlay(Screen& screen, EditorState& state) {
    CursorOverlay& overlay = state.overlay;
    const int x = state.cursor_x, y = state.cursor_y;
    for (int i = 0; i < 5; ++i) {
        overlay.saved_points[i] =
            get_pixel(screen, x + cursor_points[i].dx, y + cursor_points[i].dy);
    }
    for (int i = 0; i < 4; ++i) {
        set_pixel(screen, x + cursor_points[i].dx, y + cursor_points[i].dy, 15);
    }
    set_pixel(screen, x, y, 0);

    if (state.anchor_x == no_anchor) return;
    overlay.step_x = float(x - state.anchor_x) / 6.0f;
    overlay.step_y = float(y - state.anchor_y) / 6.0f;
    for (int i = 1; i <= 6; ++i) {
        overlay.saved_band[i - 1] = get_pixel(screen, band_x(state, i), band_y(state, i));
    }
    for (int i = 1; i <= 6; ++i) set_pixel(screen, band_x(state, i), band_y(state, i), 1);
}

void remove_cursor_overlay(Screen& screen, EditorState& state) {
    const CursorOverlay& overlay = state.overlay;
    // Off-surface points were saved as -1; set_pixel does nothing there, so the colour
    // passed for them never matters.
    if (state.anchor_x != no_anchor) {
        for (int i = 1; i <= 6; ++i) {
            const int saved = overlay.saved_band[i - 1];
            if (saved >= 0) set_pixel(screen, band_x(state, i), band_y(state, i), saved);
        }
    }
    const int x = state.cursor_x, y = state.cursor_y;
    for (int i = 0; i < 5; ++i) {
        const int saved = overlay.saved_points[i];
        if (saved >= 0) set_pixel(screen, x + cursor_points[i].dx, y + cursor_points[i].dy, saved);
    }
}

void anchor_at_cursor(Screen& screen, EditorState& state, int mark_colour) {
    take_snapshot(screen, state);
    state.anchor_x = state.cursor_x;
    state.anchor_y = state.cursor_y;
    set_pixel(screen, state.cursor_x, state.cursor_y, mark_colour);
    discard_waiting_keys(screen);
}

}  // namespace kuoppala
