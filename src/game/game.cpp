/*
 * Drives the game as a state machine: each stage function returns the next stage, and run_stages
 * loops until it gets Stage::end_program. All stages share one GameState, which carries the data
 * between them and the exit status out. A RunError or a failed allocation ends the loop for good
 * and leads to the error screen.
 */
#include "game/game.h"

#include <memory>
#include <new>

#include "game/stages.h"
#include "system/run_error.h"

namespace kuoppala {

namespace {

Stage run_stage(Screen& screen, GameState& game, Stage stage) {
    switch (stage) {
        case Stage::start_up:
            return game_start_up(screen, game);
        case Stage::begin_turn:
            return begin_turn(screen, game);
        case Stage::begin_stroke:
            return begin_stroke(screen, game);
        case Stage::aim_and_strike:
            return aim_and_strike(screen, game);
        case Stage::roll_ball:
            return roll_ball(screen, game);
        case Stage::on_ball_holed:
            return on_ball_holed(screen, game);
        case Stage::finish_turn:
            return finish_turn(screen, game);
        case Stage::end_round:
            return end_round(screen, game);
        case Stage::end_program:
            break;
    }
    return Stage::end_program;
}

}  // namespace

int run_stages(Screen& screen, GameState& game, Stage first) {
    int error_number = 0;
    try {
        for (Stage stage = first; stage != Stage::end_program;)
            stage = run_stage(screen, game, stage);
        return game.exit_status;
    } catch (const RunError& failure) {
        error_number = failure.number;
    } catch (const std::bad_alloc&) {
        error_number = error::out_of_memory;
    }
    // Runs outside the try block, so an exception raised while showing the error goes to the
    // caller. After the error screen the status is 0, whatever exit_status holds.
    show_fatal_error(screen, error_number);
    return 0;
}

int run_game(Screen& screen, const std::string& command_line) {
    // On the heap, as the state contains its picture buffers, tens of thousands of bytes.
    auto game = std::make_unique<GameState>();
    game->command_line = command_line;
    return run_stages(screen, *game, Stage::start_up);
}

}  // namespace kuoppala
