// Shared fixtures of the game's unit tests: a Screen on a headless device driven by a script, a
// fresh game state, a temporary current directory, and a plain course drawn straight on the
// screen with the ball placed at the start.
#pragma once
#include <memory>
#include <string>

#include "game/game_state.h"
#include "platform/device.h"
#include "screen/screen.h"
#include "support/temp_directory.h"
#include "support/test_screen.h"

namespace game_test {

struct Game : kuoppala::testing::HeadlessScreen {
    explicit Game(const std::string& script_text = "", const kuoppala::LocalTime& start = {});
    std::unique_ptr<kuoppala::GameState> state;
    kuoppala::Screen& s() { return *screen; }
    kuoppala::GameState& g() { return *state; }
};

// Switches the current directory to a fresh temporary one for the test's lifetime.
using InTempDir = kuoppala::testing::TempCurrentDirectory;

// Graphics mode, rows 0-348 in `ground`, the separator lines, and the ball drawn at the start
// over its captured background, as a turn leaves the screen before aiming.
void lay_out_course(Game& game, int ground = 2);

// The whole of a file in the current directory, byte for byte.
std::string read_text(const std::string& name);

// A course of one ground colour inside a wall box, saved as NAME.kv2 and NAME.kv1 in the
// current directory.
void write_course_files(const std::string& name, int ground);

// The block images the game loads, of the right sizes, written to the current directory.
void write_game_pictures();

}  // namespace game_test
