// Turning a frame into the presented RGB picture: the graphics surface with the mouse pointer
// and the text cursor, and the character screen in 8- and 9-pixel cells; and the indexed
// picture that shots start from.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/frame_render.h"

namespace kuoppala {
namespace {

std::unique_ptr<Frame> busy_graphics_frame() {
    auto frame = std::make_unique<Frame>();
    frame->mode = DisplayMode::graphics;
    for (std::size_t i = 0; i < frame->pixels.size(); ++i)
        frame->pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
    frame->text_cursor_shown = true;
    frame->text_cursor_row = 24;
    frame->text_cursor_column = 10;
    return frame;
}

std::unique_ptr<Frame> busy_character_frame() {
    auto frame = std::make_unique<Frame>();
    for (std::size_t i = 0; i < frame->cells.size(); ++i) {
        // Every character, colours changing per cell, every eighth one blinking.
        frame->cells[i].character = static_cast<std::uint8_t>(i);
        frame->cells[i].attribute =
            static_cast<std::uint8_t>((i * 13) % 128 | (i % 8 == 0 ? 128 : 0));
    }
    frame->text_cursor_shown = true;
    return frame;
}

void BM_present_graphics_screen(benchmark::State& state) {
    const auto frame = busy_graphics_frame();
    MouseState mouse;
    mouse.show_counter = 0;
    PresentOptions options;
    options.mouse = &mouse;
    int width = 0, height = 0;
    for (auto _ : state) {
        mouse.x = (mouse.x + 1) % 640;
        benchmark::DoNotOptimize(render_rgb(*frame, options, width, height).data());
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_present_graphics_screen);

void BM_present_character_screen(benchmark::State& state) {
    const auto frame = busy_character_frame();
    PresentOptions options;
    options.nine_pixel_cells = state.range(0) == 9;
    int width = 0, height = 0;
    for (auto _ : state) {
        options.blink_on = !options.blink_on;
        benchmark::DoNotOptimize(render_rgb(*frame, options, width, height).data());
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_present_character_screen)->Arg(8)->Arg(9);

void BM_indexed_picture_of_the_character_screen(benchmark::State& state) {
    const auto frame = busy_character_frame();
    for (auto _ : state) benchmark::DoNotOptimize(render_indexed(*frame).indices.data());
    state.SetItemsProcessed(state.iterations() * 640 * 400);
}
BENCHMARK(BM_indexed_picture_of_the_character_screen);

}  // namespace
}  // namespace kuoppala
