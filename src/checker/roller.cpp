#include "checker/roller.h"

#include <algorithm>
#include <cmath>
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

void make_stroke_steps(float aim_angle, float power, StrokeSteps& steps) {
    const Direction direction = direction_from_angle(aim_angle);
    steps.dx = direction.dx;
    steps.dy = direction.dy;
    const float n = 130.0f * power;
    const float ax = std::fabs(direction.dx);
    const float ay = std::fabs(direction.dy);
    steps.along_dx.clear();
    steps.along_dy.clear();
    // Rounding is symmetric, so a negated component moves by the negated step.
    for (float i = 1; i <= n; i = i + 1) {
        steps.along_dx.push_back((n - i) * ax / n);
        steps.along_dy.push_back((n - i) * ay / n);
    }
}

StrokeResult roll_steps(const CourseView& view, float x, float y, const StrokeSteps& steps,
                        std::vector<TrackPoint>* track) {
    // The component moving along x uses the list `step_x` with the sign `sign_x`; a wall swaps
    // the two and flips the signs, exactly as the game's rules change (dx, dy).
    const float* step_x = steps.along_dx.data();
    const float* step_y = steps.along_dy.data();
    float sign_x = std::copysign(1.0f, steps.dx);
    float sign_y = std::copysign(1.0f, steps.dy);
    const int count = int(steps.along_dx.size());
    int i = 0;
    while (i < count) {
        // The square of side c (the clearance) reaching from the ball's cell into the quarter
        // it moves towards lets it roll on everywhere, so it may move c - 1 pixels along
        // either axis unasked; the steps only shrink, so k steps move it at most k times the
        // next one. An eighth of a pixel is kept for the rounding of the sums (each at most
        // 2^-15 on this screen, 2600 steps at most).
        const int quarter = (sign_x < 0 ? 1 : 0) + (sign_y < 0 ? 2 : 0);
        const float budget = float(view.clearance_at(x, y, quarter)) - 1.125f;
        if (budget > 0 && !track) {
            const float next = std::max(step_x[i], step_y[i]);
            const int free_steps =
                next * float(count - i) <= budget ? count - i : int(budget / next);
            if (free_steps > 0) {
                const int end = i + free_steps;
                for (; i < end; ++i) {
                    x = x + sign_x * step_x[i];
                    y = y + sign_y * step_y[i];
                }
                continue;
            }
        }
        x = x + sign_x * step_x[i];
        y = y + sign_y * step_y[i];
        ++i;
        if (track) track->push_back({x, y});
        // Cheap test first: well inside the screen the capture always fits.
        if (!(x >= 2 && x <= 636 && y >= 2)) {
            const Edge edge = capture_leaves_screen(x, y);
            if (edge != Edge::none) return {x, y, StrokeEnd::escaped, edge, -1};
        }
        // Past the capture test both coordinates are above 0.5, where truncation is the
        // game's rounding down.
        const int px = int(x);
        const int py = int(y);
        // Below row 348 the probe would read the status panel: the ball has crossed the wall
        // line at row 350.
        if (py > 348) return {x, y, StrokeEnd::escaped, Edge::bottom, -1};
        const Response response = view.response_at(px, py);
        if (response == Response::roll_on) [[likely]]
            continue;
        switch (response) {
            case Response::roll_on:
                break;
            case Response::holed:
                return {x, y, StrokeEnd::holed, Edge::none, view.hole_at(px, py)};
            case Response::water:
                return {x, y, StrokeEnd::water, Edge::none, view.water_at(px, py)};
            case Response::swap:
                std::swap(step_x, step_y);
                std::swap(sign_x, sign_y);
                break;
            case Response::swap_negated:
                std::swap(step_x, step_y);
                std::swap(sign_x, sign_y);
                sign_x = -sign_x;
                sign_y = -sign_y;
                break;
            case Response::negate_x:
                sign_x = -sign_x;
                break;
            case Response::negate_y:
                sign_y = -sign_y;
                break;
            case Response::negate_both:
                sign_x = -sign_x;
                sign_y = -sign_y;
                break;
        }
    }
    return {x, y, StrokeEnd::stopped, Edge::none, -1};
}

StrokeResult roll_stroke(const CourseView& view, float x, float y, float aim_angle, float power,
                         std::vector<TrackPoint>* track) {
    StrokeSteps steps;
    make_stroke_steps(aim_angle, power, steps);
    return roll_steps(view, x, y, steps, track);
}

}  // namespace kuoppala::checker
