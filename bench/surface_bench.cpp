// The surface's heavy operations: a full-screen fill, long lines, a course half in and out of a
// block image, and a course pair written and read back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "course/course_image.h"
#include "screen/block_image.h"
#include "screen/surface.h"

namespace kuoppala {
namespace {

// Hands each benchmark a screen of its own, already in mode 12, so nothing drawn by one carries
// over to the next.
std::unique_ptr<Screen> graphics_screen() {
    auto screen = std::make_unique<Screen>();
    set_mode(*screen, 12);
    return screen;
}

// The border colour -1 matches no stored pixel, so no wall stops the fill.
void full_screen_fill(benchmark::State& state) {
    auto screen = graphics_screen();
    int colour = 1;
    for (auto _ : state) {
        flood_fill(*screen, 320, 240, colour, -1);
        // Runs through 1 to 15 and back to 1 (15 % 15 + 1), never 0, so each fill meets a screen
        // in another colour than its own.
        colour = colour % 15 + 1;
        benchmark::DoNotOptimize(screen->frame.pixels.data());
    }
}
BENCHMARK(full_screen_fill);

// A fill through a maze of random walls: many short spans and a long queue.
void maze_fill(benchmark::State& state) {
    auto screen = graphics_screen();
    std::mt19937 random(1);
    std::bernoulli_distribution wall(0.3);
    for (auto& pixel : screen->frame.pixels) pixel = wall(random) ? 7 : 0;
    const auto maze = screen->frame.pixels;
    pixel_at(*screen, 320, 240) = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The fill paints in the wall colour 7, so without a fresh maze the next pass would find
        // its area already walled; the copy is made with the clock stopped.
        screen->frame.pixels = maze;
        // The maze was copied before its start pixel was cleared, so a wall may stand there again.
        pixel_at(*screen, 320, 240) = 0;
        state.ResumeTiming();
        flood_fill(*screen, 320, 240, 7, 7);
    }
}
BENCHMARK(maze_fill);

void line_raster(benchmark::State& state) {
    auto screen = graphics_screen();
    std::mt19937 random(2);
    // Ends lie up to 100 pixels outside the 640 by 480 screen, so lines that leave it are timed
    // too.
    std::uniform_int_distribution<int> x(-100, 739), y(-100, 579);
    int points[256][4];
    for (auto& p : points) p[0] = x(random), p[1] = y(random), p[2] = x(random), p[3] = y(random);
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index, 256 giving 0 again, so the points are drawn up once, outside
        // the timing.
        const int* p = points[i++ & 255];
        draw_line(*screen, p[0], p[1], p[2], p[3], 3);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(line_raster);

void course_half_get_and_put(benchmark::State& state) {
    auto screen = graphics_screen();
    std::mt19937 random(3);
    for (auto& pixel : screen->frame.pixels) pixel = std::uint8_t(random() & 15);
    auto buffer = std::make_unique<CourseBuffer>();
    for (auto _ : state) {
        // Rows 0 to 174 go to rows 175 to 349; the source is never overwritten, so every pass
        // moves the same pixels.
        get_block(*screen, 0, 0, 639, 174, *buffer);
        put_block(*screen, 0, 175, *buffer, PutAction::overwrite);
    }
}
BENCHMARK(course_half_get_and_put);

void course_pair_save_and_load(benchmark::State& state) {
    const auto previous = std::filesystem::current_path();
    std::string directory =
        (std::filesystem::temp_directory_path() / "kuoppala-bench-XXXXXX").string();
    if (!::mkdtemp(directory.data())) {
        state.SkipWithError("no temporary directory");
        return;
    }
    std::filesystem::current_path(directory);
    auto screen = graphics_screen();
    std::mt19937 random(4);
    for (auto& pixel : screen->frame.pixels) pixel = std::uint8_t(random() & 15);
    auto upper = std::make_unique<CourseBuffer>();
    auto lower = std::make_unique<CourseBuffer>();
    capture_course(*screen, *upper, *lower);
    for (auto _ : state) {
        save_course_files("rata", *upper, *lower);
        // Saved in small letters but asked for in capitals, and read into the same buffers that
        // the next pass saves.
        load_course_files("RATA", *upper, *lower);
    }
    // Leaves the scratch directory before deleting it, so later benchmarks have a valid current
    // directory.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(directory);
}
BENCHMARK(course_pair_save_and_load)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kuoppala
