// The game's mouse module: showing and hiding the driver's cursor, reading its buttons and
// position and waiting until the buttons are let go, over the device's mouse state (the driver
// counts shows against hides).
#pragma once
#include "game/game_state.h"
#include "screen/screen.h"

namespace kuoppala {

// Raises the driver's show counter, to at most 0 (visible at 0).
void show_mouse_cursor(Screen& screen);
// Lowers the show counter: the cursor disappears until as many shows have come.
void hide_mouse_cursor(Screen& screen);
// Pumps the device and copies the driver's buttons and position into `reading`. True when the
// mouse has changed since `reading` was last taken.
bool take_mouse_reading(Screen& screen, MouseReading& reading);
// Reads the buttons again and again until they read 0; `reading` then holds that reading.
// Returns at once when no button is down.
void wait_mouse_release(Screen& screen, MouseReading& reading);

}  // namespace kuoppala
