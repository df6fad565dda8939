// The course checker on one course: every stroke of its search rolled with the game's motion
// rules, with one thread, two, and one per core; and a shipped course on two. (The game's own
// motion steps are measured in game_bench.cpp.)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "checker/course_view.h"
#include "checker/search.h"
#include "screen/surface.h"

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
    state.SetLabel(options.threads == 0 ? "one thread per core"
                                        : "threads: " + std::to_string(options.threads));
}
BENCHMARK(BM_course_checker_one_course)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A shipped course of the distribution (KUJA: two strokes round a wall, a pond), as tarkistin
// checks it: loading, the clearance map and the search, on two threads (the CI's two cores).
void BM_course_checker_shipped_course(benchmark::State& state) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(KUOPPALA_DIST_DIR);
    checker::SearchOptions options;
    options.threads = int(state.range(0));
    for (auto _ : state) {
        const checker::CourseView view = checker::load_course_view("KUJA");
        const checker::SearchResult result = checker::search_course(view, options);
        benchmark::DoNotOptimize(result.strokes_rolled);
        state.counters["strokes_rolled"] = double(result.strokes_rolled);
    }
    std::filesystem::current_path(previous);
    state.SetLabel("KUJA, threads: " + std::to_string(options.threads));
}
BENCHMARK(BM_course_checker_shipped_course)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
}  // namespace kuoppala
