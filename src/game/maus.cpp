#include "game/maus.h"

#include <algorithm>

namespace kuoppala {

void show_mouse_cursor(Screen& screen) {
    MouseState& mouse = screen.device->input.mouse;
    mouse.show_counter = std::min(mouse.show_counter + 1, 0);
}

void hide_mouse_cursor(Screen& screen) {
    --screen.device->input.mouse.show_counter;
}

bool take_mouse_reading(Screen& screen, MouseReading& reading) {
    screen.device->pump();
    MouseState& mouse = screen.device->input.mouse;
    ++mouse.read_count;
    const bool changed = mouse.change_count != reading.seen_change_count;
    reading.buttons = mouse.buttons;
    reading.x = mouse.x;
    reading.y = mouse.y;
    reading.seen_change_count = mouse.change_count;
    return changed;
}

void wait_mouse_release(Screen& screen, MouseReading& reading) {
    for (;;) {
        const bool changed = take_mouse_reading(screen, reading);
        if (reading.buttons == 0) return;
        if (!changed) screen.device->idle_poll();
    }
}

}  // namespace kuoppala
