// Reading the mouse and loading the game's two cursor shapes, "pallo" (a golf ball, over the
// panel) and "maila" (a club with a ball, over the course), into the driver. Builds on maus's
// readings of the device's mouse state.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "game/game_state.h"
#include "screen/screen.h"

namespace kuoppala {

using CursorShape = std::array<std::uint16_t, 32>;  // 16 screen-mask words, 16 cursor-mask words

extern const CursorShape pallo_shape;
extern const CursorShape maila_shape;

// Takes the driver's buttons and position into `reading`. When nothing has changed since the
// last read and no key is waiting, lets a poll's worth of time pass, so that waiting loops
// stay idle.
void read_mouse(Screen& screen, MouseReading& reading);

// Loads the shape named by `cursor_shape` ("pallo" or "maila") with the hot spot (0, 0).
void set_cursor_shape(Screen& screen, const std::string& cursor_shape);

}  // namespace kuoppala
