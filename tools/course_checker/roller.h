// One stroke rolled as the game rolls it, without a device: the same floating steps, the capture
// of the ball's background that fails off the screen, and at every step the response of the
// game's probe and terrain rules at the rounded-down position.
#pragma once
#include "course_view.h"

namespace kuoppala::checker {

enum class StrokeEnd { stopped, holed, water, escaped };
enum class Edge { none, left, right, top, bottom };

struct StrokeResult {
    StrokeEnd end = StrokeEnd::stopped;
    float x = 0;  // where the ball stopped, dropped or left the course
    float y = 0;
    Edge edge = Edge::none;  // for escaped
    int area = -1;           // index of the hole or water area for holed and water
};

// Rolls one stroke of `power` (1-20) in the direction `aim_angle` (degrees) from (x, y).
StrokeResult roll_stroke(const CourseView& view, float x, float y, float aim_angle, float power);

}  // namespace kuoppala::checker
