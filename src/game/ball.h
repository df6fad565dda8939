// The ball on the screen: its 12 pixels, and the 4x4 block under it that is captured before it
// is drawn and put back to erase it. Positions are floating, rounded per coordinate halves to
// even.
#pragma once
#include "game/game_state.h"
#include "screen/screen.h"

namespace kuoppala {

void draw_ball(Screen& screen, float x, float y);
void capture_ball_background(Screen& screen, GameState& game, float x, float y);
void restore_ball_background(Screen& screen, const GameState& game, float x, float y);

}  // namespace kuoppala
