// The game's own work per ball motion step, without the pause that "kuoppa.dat" adds: the
// step's cost must stay far below the ~1.5 ms a step lasts at play speed.
#include <benchmark/benchmark.h>

#include <memory>

#include "backends/headless/headless_device.h"
#include "game/aiming.h"
#include "game/ball.h"
#include "game/game_state.h"
#include "game/stages.h"
#include "platform/script.h"
#include "screen/surface.h"

namespace {

using namespace kuoppala;

struct BenchGame {
    BenchGame() : screen(std::make_unique<Screen>()), game(std::make_unique<GameState>()) {
        HeadlessOptions options;
        options.script = parse_script("wait 100000");
        device = make_headless_device(options);
        screen->device = device.get();
        device->attach(&screen->frame);
        set_mode(*screen, 12);
        draw_line(*screen, 0, 0, 639, 348, 2, LineShape::filled_box);
        draw_line(*screen, 2, 2, 637, 347, 7, LineShape::box);
        draw_line(*screen, 0, 350, 640, 350, 7);
        game->current_player = 1;
    }
    std::unique_ptr<Device> device;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<GameState> game;
};

// A full-power stroke (2600 steps) that crosses the course and rebounds from its walls.
void BM_full_power_stroke(benchmark::State& state) {
    BenchGame bench;
    GameState& game = *bench.game;
    for (auto _ : state) {
        game.ball_x = start_x;
        game.ball_y = start_y;
        capture_ball_background(*bench.screen, game, game.ball_x, game.ball_y);
        draw_ball(*bench.screen, game.ball_x, game.ball_y);
        const Direction direction = direction_from_angle(20);
        game.ball_dx = direction.dx;
        game.ball_dy = direction.dy;
        game.strokes_on_hole[1] = 1;
        game.motion_steps = 2600;
        benchmark::DoNotOptimize(roll_ball(*bench.screen, game));
        restore_ball_background(*bench.screen, game, game.ball_x, game.ball_y);
    }
    state.SetItemsProcessed(state.iterations() * 2600);  // items: motion steps
}
BENCHMARK(BM_full_power_stroke)->Unit(benchmark::kMicrosecond);

}  // namespace
