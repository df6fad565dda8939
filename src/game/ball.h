// The ball on the screen: its 12 pixels, and the 4x4 block under it that is captured before it
// is drawn and put back to erase it. Positions are floating, rounded per coordinate halves to
// even.
#pragma once
#include "game/game_state.h"
#include "screen/screen.h"

namespace kuoppala {

// The 4x4 block under the ball at (x, y): from one pixel left of and above its rounded position
// to two right of and below it. Rounding the position first keeps the block 4 pixels wide at
// every position; the game captures and puts it, the checker asks whether it is on the screen.
struct BallBlock {
    int left, top, right, bottom;
};
BallBlock ball_block(float x, float y);

void draw_ball(Screen& screen, float x, float y);
void capture_ball_background(Screen& screen, GameState& game, float x, float y);
void restore_ball_background(Screen& screen, const GameState& game, float x, float y);

}  // namespace kuoppala
