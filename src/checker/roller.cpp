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

// The ball during a roll. The component moving along x uses the list `step_x` with the sign
// `sign_x`; a wall swaps the two and flips the signs, exactly as the game's rules change
// (dx, dy). `i` counts the steps taken.
struct Ball {
    float x = 0;
    float y = 0;
    const float* step_x = nullptr;
    const float* step_y = nullptr;
    float sign_x = 1;
    float sign_y = 1;
    int i = 0;
};

// What a step may come to beside what its map tells: the ball left the screen; and the end of
// the steps in a run of responses.
constexpr int escaped = 256;
constexpr int ran_out = -1;

// One step as the game takes it and what `map` (laid out as the response map) holds at the
// ball's new position, or `escaped` with the edge it crossed.
[[gnu::always_inline]] inline int step(Ball& ball, const std::uint8_t* map,
                                       std::vector<TrackPoint>* track, Edge& edge) {
    ball.x = ball.x + ball.sign_x * ball.step_x[ball.i];
    ball.y = ball.y + ball.sign_y * ball.step_y[ball.i];
    ++ball.i;
    if (track) track->push_back({ball.x, ball.y});
    // Cheap test first: well inside the screen the capture always fits.
    if (!(ball.x >= 2 && ball.x <= 636 && ball.y >= 2)) [[unlikely]] {
        edge = capture_leaves_screen(ball.x, ball.y);
        if (edge != Edge::none) return escaped;
    }
    // Past the capture test both coordinates are above 0.5, where truncation is the game's
    // rounding down.
    const int px = int(ball.x);
    const int py = int(ball.y);
    // Below row 348 the probe would read the status panel: the ball has crossed the wall line
    // at row 350.
    if (py > 348) [[unlikely]] {
        edge = Edge::bottom;
        return escaped;
    }
    return map[(py + 2) * CourseView::response_map_width + px + 2];
}

constexpr int min_run_clearance = 8;

int quarter_of(const Ball& ball) {
    return (ball.sign_x < 0 ? 1 : 0) + (ball.sign_y < 0 ? 2 : 0);
}

// Applies the response R, then takes steps while the same response comes back: beside a wall
// it often does so step after step (a ball sliding along a wall, or turned back and forth in
// one place), and a run of one response is cheaper without the general dispatch. Returns the
// response of the first step with another, `escaped` or `ran_out`.
template <Response R>
int repeat(Ball& ball, int count, const CourseView& view, std::vector<TrackPoint>* track,
           Edge& edge) {
    static_assert(sizeof(Response) == 1);
    const auto* responses = reinterpret_cast<const std::uint8_t*>(view.responses.data());
    for (;;) {
        if constexpr (R == Response::swap || R == Response::swap_negated) {
            std::swap(ball.step_x, ball.step_y);
            std::swap(ball.sign_x, ball.sign_y);
        }
        if constexpr (R == Response::swap_negated || R == Response::negate_x ||
                      R == Response::negate_both)
            ball.sign_x = -ball.sign_x;
        if constexpr (R == Response::swap_negated || R == Response::negate_y ||
                      R == Response::negate_both)
            ball.sign_y = -ball.sign_y;
        if (ball.i >= count) return ran_out;
        const int outcome = step(ball, responses, track, edge);
        if (outcome != int(R)) return outcome;
    }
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
    Ball ball;
    ball.x = x;
    ball.y = y;
    ball.step_x = steps.along_dx.data();
    ball.step_y = steps.along_dy.data();
    ball.sign_x = std::copysign(1.0f, steps.dx);
    ball.sign_y = std::copysign(1.0f, steps.dy);
    const int count = int(steps.along_dx.size());
    Edge edge = Edge::none;
    // What the ball's position allows: its clearance, or reach_response + a response.
    int reach = view.clearance_at(x, y, quarter_of(ball));
    while (ball.i < count) {
        // The square of side c (the clearance) reaching from the ball's cell into the quarter
        // it moves towards lets it roll on everywhere, so it may move c - 1 pixels along
        // either axis unasked; the steps only shrink, so k steps move it at most k times the
        // next one. An eighth of a pixel is kept for the rounding of the sums (each at most
        // 2^-15 on this screen, 2600 steps at most). From a smaller square a run would be a
        // few steps, which cost less read one by one than counted out.
        if (reach >= min_run_clearance && !track) {
            const float budget = float(reach) - 1.125f;
            const int i = ball.i;
            const float next = std::max(ball.step_x[i], ball.step_y[i]);
            const int free_steps =
                next * float(count - i) <= budget ? count - i : int(budget / next);
            if (free_steps > 0) {
                float fx = ball.x, fy = ball.y;
                for (int k = i; k < i + free_steps; ++k) {
                    fx = fx + ball.sign_x * ball.step_x[k];
                    fy = fy + ball.sign_y * ball.step_y[k];
                }
                ball.x = fx;
                ball.y = fy;
                ball.i = i + free_steps;
                // The next step is read anyway; it tells the clearance from there.
                reach = 0;
                continue;
            }
        }
        reach = step(ball, view.reach_map(quarter_of(ball)), track, edge);
        // The responses, until a step rolls on (or the roll ends).
        while (reach >= CourseView::reach_response) {
            int outcome = 0;
            switch (reach - CourseView::reach_response) {
                case escaped - CourseView::reach_response:
                    return {ball.x, ball.y, StrokeEnd::escaped, edge, -1};
                case int(Response::holed):
                    return {ball.x, ball.y, StrokeEnd::holed, Edge::none,
                            view.hole_at(int(ball.x), int(ball.y))};
                case int(Response::water):
                    return {ball.x, ball.y, StrokeEnd::water, Edge::none,
                            view.water_at(int(ball.x), int(ball.y))};
                case int(Response::swap):
                    outcome = repeat<Response::swap>(ball, count, view, track, edge);
                    break;
                case int(Response::swap_negated):
                    outcome = repeat<Response::swap_negated>(ball, count, view, track, edge);
                    break;
                case int(Response::negate_x):
                    outcome = repeat<Response::negate_x>(ball, count, view, track, edge);
                    break;
                case int(Response::negate_y):
                    outcome = repeat<Response::negate_y>(ball, count, view, track, edge);
                    break;
                case int(Response::negate_both):
                    outcome = repeat<Response::negate_both>(ball, count, view, track, edge);
                    break;
            }
            if (outcome == ran_out) return {ball.x, ball.y, StrokeEnd::stopped, Edge::none, -1};
            if (outcome == escaped) return {ball.x, ball.y, StrokeEnd::escaped, edge, -1};
            reach = outcome == int(Response::roll_on)
                        ? view.clearance_at(ball.x, ball.y, quarter_of(ball))
                        : CourseView::reach_response + outcome;
        }
    }
    return {ball.x, ball.y, StrokeEnd::stopped, Edge::none, -1};
}

StrokeResult roll_stroke(const CourseView& view, float x, float y, float aim_angle, float power,
                         std::vector<TrackPoint>* track) {
    StrokeSteps steps;
    make_stroke_steps(aim_angle, power, steps);
    return roll_steps(view, x, y, steps, track);
}

}  // namespace kuoppala::checker
