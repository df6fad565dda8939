// The stages of a game, each returning the stage that follows it: start-up and course selection,
// turn and stroke start, aiming and striking, the roll, hole end and turn end, the end of the
// round, and the error screen.
#pragma once
#include <array>
#include <string>

#include "game/game_state.h"
#include "screen/screen.h"

namespace kuoppala {

// Start-up: game.command_line (the command tail) decides between help, clearing the statistics and
// a game. Returns begin_turn for a game, end_program otherwise.
Stage game_start_up(Screen& screen, GameState& game);
void show_help_screen(Screen& screen, const GameState& game);
// Draws random_count courses without repetition from the pool file named by the command line
// (or "radat.dat") into "randomra.ta", and makes that the command line.
void pick_random_courses(Screen& screen, GameState& game, float random_count);
void clear_statistics(Screen& screen);
void ask_player_count(Screen& screen, GameState& game);

// Turn start: next player or next hole, the course on the screen, the ball at the start.
Stage begin_turn(Screen& screen, GameState& game);
// The title pictures and the sweeping bands, until a key.
void show_opening_screen(Screen& screen, GameState& game);
// Stroke start: the panel and its five values; the cursor shown.
Stage begin_stroke(Screen& screen, GameState& game);

// Aiming until a strike (returns roll_ball) or Esc (returns end_program).
Stage aim_and_strike(Screen& screen, GameState& game);
// The motion of one stroke of game.motion_steps steps.
Stage roll_ball(Screen& screen, GameState& game);

// Hole end and turn end.
Stage on_ball_holed(Screen& screen, GameState& game);
Stage finish_turn(Screen& screen, GameState& game);
void show_scoreboard(Screen& screen, GameState& game);
// The summaries with the name prompts, the statistics records and the statistics shown.
Stage end_round(Screen& screen, GameState& game);

// The blue error screen; waits for a key and leaves the last line on a cleared screen.
void show_fatal_error(Screen& screen, int error_number);

// The names used for a player who gives none.
extern const std::array<std::string, 7> joke_names;  // entries 1-6

}  // namespace kuoppala
