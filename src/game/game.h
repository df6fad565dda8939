// kuoppa's entry: on the device the start-up made, builds the screen, runs the stages of play
// from start-up to the program's end, and turns any failure into the error screen.
#pragma once
#include "game/game_state.h"
#include "screen/screen.h"

namespace kuoppala {

// The whole program: returns its exit status.
int run_game(Device& device, int argc, char** argv);

// Runs stages from `first` until the program ends; a failure of any operation shows the error
// screen. Returns the exit status (ProgramExit passes through to the caller).
int run_stages(Screen& screen, GameState& game, Stage first);

}  // namespace kuoppala
