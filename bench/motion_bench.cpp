// The ball's motion without its pauses: how many motion steps (erase, move, capture, 16 probe
// reads, draw, terrain response) a second the game could roll, which bounds how small a pause
// count still gives the ball its set speed; and the course checker on one course.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_device.h"
#include "course_view.h"
#include "game/aiming.h"
#include "game/ball.h"
#include "game/stages.h"
#include "screen/surface.h"
#include "search.h"

namespace kuoppala {
namespace {

// A course like the shipped ones: ground of two colours inside a wall box, two inner walls, a
// pond and a hole far from the start.
void draw_test_course(Screen& screen) {
    set_mode(screen, 12);
    draw_line(screen, 0, 0, 639, 349, 2, LineShape::filled_box);
    draw_line(screen, 300, 0, 639, 349, 10, LineShape::filled_box);
    draw_line(screen, 10, 10, 629, 339, 7, LineShape::box);
    draw_line(screen, 200, 10, 200, 250, 7);
    draw_line(screen, 420, 100, 420, 339, 7);
    draw_circle(screen, 310, 290, 30, 9);
    flood_fill(screen, 310, 290, 9, 9);
    draw_circle(screen, 560, 60, 6, 0);
    flood_fill(screen, 560, 60, 0, 0);
    draw_line(screen, 0, 349, 639, 349, 8);
    draw_line(screen, 0, 350, 639, 350, 7);
    draw_line(screen, 0, 351, 639, 351, 8);
}

void BM_roll_full_power_stroke(benchmark::State& state) {
    bench::BenchDevice device;
    auto screen = std::make_unique<Screen>();
    screen->device = &device;
    draw_test_course(*screen);
    auto game = std::make_unique<GameState>();
    game->player_count = 1;
    game->current_player = 1;
    game->step_delay_count = 1540;  // the shipped setting; the pauses cost nothing here
    game->power = 20;
    // Up and to the right: the ball bounces off the box and the inner walls for all its steps.
    const Direction direction = direction_from_angle(35);
    capture_ball_background(*screen, *game, game->ball_x, game->ball_y);
    for (auto _ : state) {
        state.PauseTiming();
        restore_ball_background(*screen, *game, game->ball_x, game->ball_y);
        game->ball_x = start_x;
        game->ball_y = start_y;
        game->ball_dx = direction.dx;
        game->ball_dy = direction.dy;
        game->motion_steps = 130 * game->power;
        game->strokes_on_hole[1] = 0;
        capture_ball_background(*screen, *game, game->ball_x, game->ball_y);
        draw_ball(*screen, game->ball_x, game->ball_y);
        state.ResumeTiming();
        if (roll_ball(*screen, *game) != Stage::begin_stroke) {
            state.SkipWithError("the stroke did not roll all its steps");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2600);
    state.SetLabel("items = motion steps");
}
BENCHMARK(BM_roll_full_power_stroke)->Unit(benchmark::kMillisecond);

void BM_course_checker_one_course(benchmark::State& state) {
    auto screen = std::make_unique<Screen>();
    draw_test_course(*screen);
    const checker::CourseView view = checker::make_course_view("TESTI", std::move(screen));
    checker::SearchOptions options;
    options.threads = int(state.range(0));
    for (auto _ : state) {
        const checker::SearchResult result = checker::search_course(view, options);
        benchmark::DoNotOptimize(result.strokes_rolled);
        state.counters["strokes_rolled"] = double(result.strokes_rolled);
        state.counters["fewest_strokes"] = result.fewest_strokes();
    }
    state.SetLabel(options.threads == 0 ? "one thread per core" : "threads: " +
                                                                    std::to_string(options.threads));
}
BENCHMARK(BM_course_checker_one_course)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace kuoppala
