// One stroke rolled as the game rolls it, without a device: the same floating steps, the capture
// of the ball's background that fails off the screen, the game's probe and terrain rules.
#pragma once
#include <memory>

#include "course_view.h"
#include "game/game_state.h"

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

// Rolls strokes on one course; each thread needs its own (the probe reads through a screen).
class Roller {
public:
    explicit Roller(const CourseView& view);
    StrokeResult roll(float x, float y, float aim_angle, float power);

private:
    const CourseView& view_;
    std::unique_ptr<Screen> screen_;
    std::unique_ptr<GameState> game_;
};

}  // namespace kuoppala::checker
