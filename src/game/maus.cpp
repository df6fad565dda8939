#include "game/maus.h"

namespace kuoppala {

// Screen masks of rows 0-15, then cursor masks of rows 0-15.
// clang-format off
const CursorMasks pallo_shape = {
    0x1C3F, 0x100F, 0x2007, 0xC003, 0x8001, 0x8001, 0x0000, 0x0000,
    0x0000, 0x0000, 0x8001, 0x8001, 0xC003, 0xE007, 0xF00F, 0xFC3F,
    0xE000, 0x83C0, 0x8FF0, 0x1AB8, 0x3FFC, 0x3554, 0x7FFE, 0x6AAA,
    0x7FFE, 0x7556, 0x3FFC, 0x3AAC, 0x1FF8, 0x0F70, 0x03C0, 0x0000,
};

const CursorMasks maila_shape = {
    0xFFFB, 0xFFF1, 0xFFE3, 0xFFE3, 0xFFC7, 0xFFC7, 0xFF8F, 0xFF8F,
    0xFF1F, 0xFF1F, 0xE033, 0xC021, 0x8040, 0x8040, 0xC0E1, 0xE1F3,
    0x0000, 0x0004, 0x0008, 0x0008, 0x0010, 0x0010, 0x0020, 0x0020,
    0x0040, 0x0040, 0x0080, 0x1F8C, 0x2B1E, 0x351E, 0x1E0C, 0x0000,
};
// clang-format on

void show_mouse_cursor(Screen& screen) {
    show_cursor(screen.device->input.mouse);
}

void hide_mouse_cursor(Screen& screen) {
    hide_cursor(screen.device->input.mouse);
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

void read_mouse(Screen& screen, MouseReading& reading) {
    const bool changed = take_mouse_reading(screen, reading);
    // Nothing new from the mouse: this poll found nothing, unless a key is already waiting for
    // the keyboard poll that follows it in every loop of the game.
    if (!changed && screen.device->input.keyboard.keys.empty()) screen.device->idle_poll();
}

void wait_mouse_release(Screen& screen, MouseReading& reading) {
    for (;;) {
        const bool changed = take_mouse_reading(screen, reading);
        if (reading.buttons == 0) return;
        if (!changed) screen.device->idle_poll();
    }
}

void set_cursor_shape(Screen& screen, CursorShape cursor_shape) {
    define_cursor(screen.device->input.mouse,
                  cursor_shape == CursorShape::maila ? maila_shape : pallo_shape, 0, 0);
}

}  // namespace kuoppala
