/*
 * Turns the desktop's usable size into a whole-number window scale by integer division, then holds
 * the caller's request against it.
 */
#include "backends/sdl/sdl_window_size.h"

#include <algorithm>

#include "platform/frame.h"

namespace kuoppala {

int largest_fitting_scale(const DesktopArea& area) {
    const int room_w = area.usable_w;
    const int room_h = area.usable_h - std::max(0, area.frame_top);
    // With 1920x1080 usable and a 30-unit title bar: min(1920/640, 1050/480) = min(3, 2) = 2.
    return std::max(1, std::min(room_w / surface_width, room_h / surface_height));
}

WindowScale choose_window_scale(int requested, const DesktopArea& area) {
    const bool known = area.usable_w > 0 && area.usable_h > 0;
    // Decided before the division, which would turn a zero area into scale 1 and lower larger
    // requests.
    if (!known) return WindowScale{std::max(1, requested), false};
    const int fitting = largest_fitting_scale(area);
    if (requested <= 0) return WindowScale{fitting, false};
    if (requested <= fitting) return WindowScale{requested, false};
    return WindowScale{fitting, true};
}

}  // namespace kuoppala
