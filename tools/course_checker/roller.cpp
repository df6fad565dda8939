#include "roller.h"

#include <cmath>

#include "game/aiming.h"
#include "game/ball_motion.h"
#include "screen/surface.h"

namespace kuoppala::checker {

namespace {

// The game captures the block from (x - 1, y - 1) to (x + 2, y + 2) after every move; a block
// that does not lie wholly on the screen ends the game. Returns the edge it crosses.
Edge capture_leaves_screen(float x, float y) {
    if (round_coordinate(x - 1.0f) < 0) return Edge::left;
    if (round_coordinate(x + 2.0f) >= surface_width) return Edge::right;
    if (round_coordinate(y - 1.0f) < 0) return Edge::top;
    if (round_coordinate(y + 2.0f) >= surface_height) return Edge::bottom;
    return Edge::none;
}

}  // namespace

Roller::Roller(const CourseView& view)
    : view_(view),
      screen_(std::make_unique<Screen>(*view.screen)),
      game_(std::make_unique<GameState>()) {}

StrokeResult Roller::roll(float x, float y, float aim_angle, float power) {
    const Direction direction = direction_from_angle(aim_angle);
    GameState& game = *game_;
    game.ball_dx = direction.dx;
    game.ball_dy = direction.dy;
    const float n = 130.0f * power;
    for (float i = 1; i <= n; i = i + 1) {
        x = x + (n - i) * game.ball_dx / n;
        y = y + (n - i) * game.ball_dy / n;
        // Cheap test first: well inside the screen the capture always fits.
        if (!(x >= 2 && x <= 636 && y >= 2)) {
            const Edge edge = capture_leaves_screen(x, y);
            if (edge != Edge::none) return {StrokeEnd::escaped, x, y, edge, -1};
        }
        const int px = int(std::floor(x));
        const int py = int(std::floor(y));
        // Below row 348 the probe would read the status panel: the ball has crossed the wall
        // line at row 350.
        if (py > 348) return {StrokeEnd::escaped, x, y, Edge::bottom, -1};
        if (!view_.needs_probe(px, py)) continue;
        probe_terrain(*screen_, game, px, py);
        switch (respond_to_terrain(game)) {
            case TerrainResponse::holed: return {StrokeEnd::holed, x, y, Edge::none,
                                                 view_.hole_at(px, py)};
            case TerrainResponse::water: return {StrokeEnd::water, x, y, Edge::none,
                                                 view_.water_at(px, py)};
            case TerrainResponse::roll_on: break;
        }
    }
    return {StrokeEnd::stopped, x, y, Edge::none, -1};
}

}  // namespace kuoppala::checker
