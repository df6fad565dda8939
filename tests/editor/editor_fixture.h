// A fresh editor on a headless device for the editor's unit tests: the start screen built,
// a device whose script lies far in the future, so that key polls find nothing and go on.
#pragma once
#include <memory>

#include "editor/command_loop.h"
#include "editor/editor_state.h"
#include "screen/surface.h"
#include "support/test_screen.h"

namespace kuoppala {

struct EditorFixture : testing::HeadlessScreen {
    explicit EditorFixture(const std::string& script = "+1000 wait 1\n")
        : HeadlessScreen(script), state(std::make_unique<EditorState>()) {
        build_start_screen(*screen, *state);
    }

    void move_cursor_to(int x, int y) {
        state->cursor_x = x;
        state->cursor_y = y;
    }
    int pixel(int x, int y) { return get_pixel(*screen, x, y); }

    std::unique_ptr<EditorState> state;
};

}  // namespace kuoppala
