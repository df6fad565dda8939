// What the ball reads and how it reacts: the 16 probe points around its rounded-down position
// and the terrain rules, applied in order (hole, water, the four corners, the four sides).
#pragma once
#include <array>

#include "game/game_state.h"
#include "screen/screen.h"

namespace kuoppala {

struct ProbeOffset {
    int dx;
    int dy;
};

// Points 1-12 ring the ball clockwise from its upper-left corner; 13-16 are its 2x2 centre.
extern const std::array<ProbeOffset, 17> probe_offsets;  // entries 1-16

void probe_terrain(Screen& screen, GameState& game, int px, int py);

enum class TerrainResponse { roll_on, holed, water };

// Applies the first rule that the probe colours meet; walls turn game.ball_dx, ball_dy.
TerrainResponse respond_to_terrain(GameState& game);

}  // namespace kuoppala
