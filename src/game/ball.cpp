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

BallBlock ball_block(float x, float y) {
    const int bx = round_coordinate(x);
    const int by = round_coordinate(y);
    return {bx - 1, by - 1, bx + 2, by + 2};
}

// The block is the 4x4 square of the drawn ball, taken from the ball's rounded position. (Rounding
// each corner on its own, halves to even, would make the block 3 pixels wide or high when a
// coordinate ends in exactly one half, and erasing the ball would then leave two of its pixels
// on the course.)
void capture_ball_background(Screen& screen, GameState& game, float x, float y) {
    const BallBlock block = ball_block(x, y);
    get_block(screen, block.left, block.top, block.right, block.bottom, game.ball_background);
}

void restore_ball_background(Screen& screen, const GameState& game, float x, float y) {
    const BallBlock block = ball_block(x, y);
    put_block(screen, block.left, block.top, game.ball_background, PutAction::overwrite);
}

}  // namespace kuoppala
