#include "game/ball.h"

#include "screen/block_image.h"
#include "screen/surface.h"

namespace kuoppala {

void draw_ball(Screen& screen, float x, float y) {
    const int bx = round_coordinate(x);
    const int by = round_coordinate(y);
    // A 4x4 square without its corners, row by row, left to right.
    const int rows[4][2] = {{0, 1}, {-1, 2}, {-1, 2}, {0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int dx = rows[r][0]; dx <= rows[r][1]; ++dx)
            set_pixel(screen, bx + dx, by + r - 1, 15);
}

// The block's corners are rounded from the floating position each on its own, as every real
// coordinate is, so the block is 3 to 5 pixels wide.
void capture_ball_background(Screen& screen, GameState& game, float x, float y) {
    get_block(screen, x - 1.0f, y - 1.0f, x + 2.0f, y + 2.0f, game.ball_background);
}

void restore_ball_background(Screen& screen, const GameState& game, float x, float y) {
    put_block(screen, x - 1.0f, y - 1.0f, game.ball_background, PutAction::overwrite);
}

}  // namespace kuoppala
