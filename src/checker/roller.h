// One stroke rolled as the game rolls it, without a device: the same floating steps, the capture
// of the ball's background that fails off the screen, and at every step the response of the
// game's probe and terrain rules at the rounded-down position. Where the ball is far from any
// wall, water, hole and edge, the steps that cannot reach one are taken without asking.
#pragma once
#include <vector>

#include "checker/course_view.h"

namespace kuoppala::checker {

enum class StrokeEnd { stopped, holed, water, escaped };
enum class Edge { none, left, right, top, bottom };

struct StrokeResult {
    float x = 0;  // where the ball stopped, dropped or left the course
    float y = 0;
    StrokeEnd end = StrokeEnd::stopped;
    Edge edge = Edge::none;  // for escaped
    int area = -1;           // index of the hole or water area for holed and water
};

// The steps of one stroke, the same from every position: for each step i = 1, 2, ... while
// i <= n (n = 130 x power), how far the ball moves along either component of its direction,
// (n - i) x |d| / n computed as the game computes it. A wall only swaps and negates the
// components, so these two lists serve every step of the roll.
struct StrokeSteps {
    float dx = 0;  // the direction the stroke starts in
    float dy = 0;
    std::vector<float> along_dx;  // index i - 1, for |dx|
    std::vector<float> along_dy;  // the same for |dy|
};

void make_stroke_steps(float aim_angle, float power, StrokeSteps& steps);

// A position of the ball after one step.
struct TrackPoint {
    float x = 0;
    float y = 0;
};

// With `track`, every step's position is kept there (and every step is asked).
StrokeResult roll_steps(const CourseView& view, float x, float y, const StrokeSteps& steps,
                        std::vector<TrackPoint>* track = nullptr);

// Rolls one stroke of `power` (1-20) in the direction `aim_angle` (degrees) from (x, y).
StrokeResult roll_stroke(const CourseView& view, float x, float y, float aim_angle, float power,
                         std::vector<TrackPoint>* track = nullptr);

}  // namespace kuoppala::checker
