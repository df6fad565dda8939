// The window's size: the whole-number scale of the 640x480 picture that the window opens at,
// chosen against the usable desktop area (the screen less panels and docks) with the window's
// frame (title bar and borders) counted in. Pure arithmetic, no SDL calls.
#pragma once

namespace kuoppala {

// The usable desktop area and the window frame around the drawable area, in screen units.
struct DesktopArea {
    int usable_w = 0;
    int usable_h = 0;
    int frame_w = 0;  // left + right border
    int frame_h = 0;  // title bar + bottom border
};

struct WindowScale {
    int scale = 1;
    // An explicit scale had to be lowered to fit (the user is told).
    bool lowered = false;
};

// The largest scale whose window with its frame fits `area`, at least 1 (a desktop smaller
// than 640x480 still gets the picture at its own size).
int largest_fitting_scale(const DesktopArea& area);

// `requested` 0 picks the largest fitting scale; an explicit scale is kept when it fits and is
// otherwise lowered to the largest that does. An unknown area (size 0) keeps the request, or
// 1 when there is none.
WindowScale choose_window_scale(int requested, const DesktopArea& area);

}  // namespace kuoppala
