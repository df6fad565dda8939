// kuoppa's entry: on the screen the program start made, runs the stages of play from start-up
// to the program's end, and turns any failure into the error screen.
#pragma once
#include <string>

#include "game/game_state.h"
#include "screen/screen.h"

namespace kuoppala {

// The whole program on `screen`: returns its exit status (ProgramExit passes through).
int run_game(Screen& screen, const std::string& command_line);

// Runs stages from `first` until the program ends; a failure of any operation shows the error
// screen. Returns the exit status (ProgramExit passes through to the caller).
int run_stages(Screen& screen, GameState& game, Stage first);

}  // namespace kuoppala
