// Printing a whole screen of text: 30 rows of 80 characters on the graphics screen (each cell
// 8x16 pixels), 25 rows on the character screen, the last row scrolling the screen once.
#include <benchmark/benchmark.h>

#include <string>

#include "screen/console.h"
#include "system/number_format.h"

namespace kuoppala {
namespace {

void print_full_screen(benchmark::State& state, DisplayMode mode, int rows) {
    Screen screen;
    screen.frame.mode = mode;
    screen.console.foreground = 15;
    const std::string line(79, '\x84');
    for (auto _ : state) {
        screen.console.row = 1;
        screen.console.column = 1;
        for (int row = 0; row < rows; ++row) print_text(screen, line, true);
        benchmark::DoNotOptimize(screen.frame.pixels.data());
        benchmark::DoNotOptimize(screen.frame.cells.data());
    }
    state.SetItemsProcessed(state.iterations() * rows * 79);
}

void BM_print_graphics_screen(benchmark::State& state) {
    print_full_screen(state, DisplayMode::graphics, text_rows_graphics);
}
BENCHMARK(BM_print_graphics_screen);

void BM_print_character_screen(benchmark::State& state) {
    print_full_screen(state, DisplayMode::character, text_rows_character);
}
BENCHMARK(BM_print_character_screen);

void BM_format_float(benchmark::State& state) {
    float value = 1.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(format_float(value));
        value *= 1.37f;
        if (value > 1e30f) value = 1e-30f;
    }
}
BENCHMARK(BM_format_float);

}  // namespace
}  // namespace kuoppala
