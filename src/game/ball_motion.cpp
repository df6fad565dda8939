// The roll of one stroke: steps that shrink linearly to nothing, each erasing the ball, moving
// it, reading 16 pixels around it, drawing it and reacting to the terrain; then the pause.
#include "game/ball_motion.h"

#include <cmath>

#include "course/terrain.h"
#include "game/ball.h"
#include "game/stages.h"
#include "screen/surface.h"
#include "services/sound.h"

namespace kuoppala {

// clang-format off
const std::array<ProbeOffset, 17> probe_offsets = {{
    {0, 0},
    {-1, -1}, {0, -2}, {1, -2}, {2, -1},  // upper-left corner, above, upper-right corner
    {3, 0}, {3, 1}, {2, 2}, {1, 3},       // right, lower-right corner, below
    {0, 3}, {-1, 2}, {-2, 1}, {-2, 0},    // below, lower-left corner, left
    {0, 0}, {1, 0}, {1, 1}, {0, 1},       // the centre
}};
// clang-format on

void probe_terrain(Screen& screen, GameState& game, int px, int py) {
    for (int k = 1; k <= 16; ++k)
        game.probe_colours[k] =
            float(get_pixel(screen, px + probe_offsets[k].dx, py + probe_offsets[k].dy));
}

namespace {

bool all_read(const GameState& game, std::initializer_list<int> points, TerrainColour colour) {
    for (int k : points)
        if (game.probe_colours[k] != float(int(colour))) return false;
    return true;
}

const TerrainColour wall = TerrainColour::wall;

Stage stroke_limit(Screen& screen, GameState& game, float score) {
    game.strokes_on_hole[game.current_player] = score;
    play_notes(screen, "l32ededl8c");
    return Stage::finish_turn;
}

}  // namespace

TerrainResponse respond_to_terrain(GameState& game) {
    if (all_read(game, {13, 14, 15, 16}, TerrainColour::hole)) return TerrainResponse::holed;
    if (all_read(game, {13, 14, 15, 16}, TerrainColour::water)) return TerrainResponse::water;
    float& dx = game.ball_dx;
    float& dy = game.ball_dy;
    const float old_dx = dx;
    const float old_dy = dy;
    if (all_read(game, {3, 4, 5}, wall)) {
        dx = old_dy;  // upper-right corner: a mirror from upper left to lower right
        dy = old_dx;
    } else if (all_read(game, {6, 7, 8}, wall)) {
        dx = -old_dy;  // lower-right corner: a mirror from lower left to upper right
        dy = -old_dx;
    } else if (all_read(game, {9, 10, 11}, wall)) {
        dx = old_dy;
        dy = old_dx;
    } else if (all_read(game, {12, 1, 2}, wall)) {
        dx = -old_dy;
        dy = -old_dx;
    } else {
        if (all_read(game, {2, 3}, wall)) dy = -dy;    // above
        if (all_read(game, {5, 6}, wall)) dx = -dx;    // right
        if (all_read(game, {8, 9}, wall)) dy = -dy;    // below
        if (all_read(game, {11, 12}, wall)) dx = -dx;  // left
    }
    return TerrainResponse::roll_on;
}

Stage roll_ball(Screen& screen, GameState& game) {
    const float n = game.motion_steps;
    float& strokes = game.strokes_on_hole[game.current_player];
    for (float i = 1; i <= n; i = i + 1) {
        restore_ball_background(screen, game, game.ball_x, game.ball_y);
        game.ball_x = game.ball_x + (n - i) * game.ball_dx / n;
        game.ball_y = game.ball_y + (n - i) * game.ball_dy / n;
        capture_ball_background(screen, game, game.ball_x, game.ball_y);
        probe_terrain(screen, game, int(std::floor(game.ball_x)), int(std::floor(game.ball_y)));
        draw_ball(screen, game.ball_x, game.ball_y);

        switch (respond_to_terrain(game)) {
            case TerrainResponse::holed:
                return Stage::on_ball_holed;
            case TerrainResponse::water:
                play_notes(screen, "l32fedc");
                restore_ball_background(screen, game, game.ball_x, game.ball_y);
                game.ball_x = start_x;
                game.ball_y = start_y;
                capture_ball_background(screen, game, game.ball_x, game.ball_y);
                draw_ball(screen, game.ball_x, game.ball_y);
                strokes = strokes + 1;
                if (strokes > 8) return stroke_limit(screen, game, 10);
                return Stage::begin_stroke;
            case TerrainResponse::roll_on:
                break;
        }
        // The pause counts whole passes from 1 up to the count.
        screen.device->pause_passes(std::floor(game.step_delay_count));
    }
    strokes = strokes + 1;
    if (strokes > 10) return stroke_limit(screen, game, 12);
    return Stage::begin_stroke;
}

}  // namespace kuoppala
