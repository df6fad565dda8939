// The window's size: the whole-number scale of the 640x480 picture that the window opens at,
// chosen against the usable desktop area (the screen less panels and docks) with the window's
// title bar counted in. Pure arithmetic, no SDL calls.
#pragma once

namespace kuoppala {

// The usable desktop area and the top of the window's frame, in screen units. The frame's thin
// left, right and bottom edges may go off the screen as long as the whole picture is on it (a
// player would rather have the larger picture); the title bar above it may not, or the window
// could not be moved.
struct DesktopArea {
    int usable_w = 0;
    int usable_h = 0;
    int frame_top = 0;  // the title bar and the frame's top edge
};

struct WindowScale {
    int scale = 1;
    // An explicit scale had to be lowered to fit (the user is told).
    bool lowered = false;
};

// The largest scale whose picture, under its title bar, fits `area`, at least 1 (a desktop smaller
// than 640x480 still gets the picture at its own size).
int largest_fitting_scale(const DesktopArea& area);

// `requested` 0 picks the largest fitting scale; an explicit scale is kept when it fits and is
// otherwise lowered to the largest that does. An unknown area (size 0) keeps the request, or
// 1 when there is none.
WindowScale choose_window_scale(int requested, const DesktopArea& area);

}  // namespace kuoppala
