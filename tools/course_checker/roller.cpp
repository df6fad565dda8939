#include "roller.h"

#include <utility>

#include "game/aiming.h"
#include "game/ball.h"
#include "screen/surface.h"

namespace kuoppala::checker {

namespace {

// The game captures the ball's block after every move; a block that does not lie wholly on the
// screen ends the game. Returns the edge it crosses.
Edge capture_leaves_screen(float x, float y) {
    const BallBlock block = ball_block(x, y);
    if (block.left < 0) return Edge::left;
    if (block.right >= surface_width) return Edge::right;
    if (block.top < 0) return Edge::top;
    if (block.bottom >= surface_height) return Edge::bottom;
    return Edge::none;
}

}  // namespace

StrokeResult roll_stroke(const CourseView& view, float x, float y, float aim_angle, float power) {
    const Direction direction = direction_from_angle(aim_angle);
    float dx = direction.dx;
    float dy = direction.dy;
    const float n = 130.0f * power;
    for (float i = 1; i <= n; i = i + 1) {
        x = x + (n - i) * dx / n;
        y = y + (n - i) * dy / n;
        // Cheap test first: well inside the screen the capture always fits.
        if (!(x >= 2 && x <= 636 && y >= 2)) {
            const Edge edge = capture_leaves_screen(x, y);
            if (edge != Edge::none) return {StrokeEnd::escaped, x, y, edge, -1};
        }
        // Past the capture test both coordinates are above 0.5, where truncation is the
        // game's rounding down.
        const int px = int(x);
        const int py = int(y);
        // Below row 348 the probe would read the status panel: the ball has crossed the wall
        // line at row 350.
        if (py > 348) return {StrokeEnd::escaped, x, y, Edge::bottom, -1};
        const Response response = view.response_at(px, py);
        if (response == Response::roll_on) [[likely]]
            continue;
        switch (response) {
            case Response::roll_on:
                break;
            case Response::holed:
                return {StrokeEnd::holed, x, y, Edge::none, view.hole_at(px, py)};
            case Response::water:
                return {StrokeEnd::water, x, y, Edge::none, view.water_at(px, py)};
            case Response::swap:
                std::swap(dx, dy);
                break;
            case Response::swap_negated: {
                const float old_dx = dx;
                dx = -dy;
                dy = -old_dx;
                break;
            }
            case Response::negate_x:
                dx = -dx;
                break;
            case Response::negate_y:
                dy = -dy;
                break;
            case Response::negate_both:
                dx = -dx;
                dy = -dy;
                break;
        }
    }
    return {StrokeEnd::stopped, x, y, Edge::none, -1};
}

}  // namespace kuoppala::checker
