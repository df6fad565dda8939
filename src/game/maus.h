// The game's mouse module: showing and hiding the driver's cursor, reading its buttons and
// position, waiting until the buttons are let go, and loading the game's two cursor shapes,
// "pallo" (a golf ball, over the panel) and "maila" (a club with a ball, over the course), over
// the device's mouse state and its driver calls.
#pragma once
#include "game/game_state.h"
#include "platform/input.h"
#include "screen/screen.h"

namespace kuoppala {

extern const CursorMasks pallo_shape;
extern const CursorMasks maila_shape;

// Raises the driver's show counter, to at most 0 (visible at 0).
void show_mouse_cursor(Screen& screen);
// Lowers the show counter: the cursor disappears until as many shows have come.
void hide_mouse_cursor(Screen& screen);

// Pumps the device and copies the driver's buttons and position into `reading`. True when the
// mouse has changed since `reading` was last taken.
bool take_mouse_reading(Screen& screen, MouseReading& reading);
// Takes the driver's buttons and position into `reading`. When nothing has changed since the
// last read and no key is waiting, lets a poll's worth of time pass, so that waiting loops
// stay idle.
void read_mouse(Screen& screen, MouseReading& reading);
// Reads the buttons again and again until they read 0; `reading` then holds that reading.
// Returns at once when no button is down.
void wait_mouse_release(Screen& screen, MouseReading& reading);

// Loads `cursor_shape` (pallo or maila) with the hot spot (0, 0).
void set_cursor_shape(Screen& screen, CursorShape cursor_shape);

}  // namespace kuoppala
