// What the course designer waits for at the slowest tool: the two-colour fill over the whole
// course area (the undo snapshot, both prompts, the fill and the random pass over every pixel).
// The plain fills, block images and course files are measured in surface_bench.cpp.
#include <benchmark/benchmark.h>

#include <memory>

#include "backends/headless/headless_device.h"
#include "editor/editor_state.h"
#include "editor/tools.h"
#include "platform/key_strokes.h"
#include "screen/surface.h"

namespace kuoppala {
namespace {

struct EditorScreen {
    std::unique_ptr<HeadlessDevice> device = make_headless_device(HeadlessOptions{});
    std::unique_ptr<Screen> screen = std::make_unique<Screen>();
    std::unique_ptr<EditorState> state = std::make_unique<EditorState>();

    // The editor's new-course picture: the green course area above the wall line at row 350.
    EditorScreen() {
        screen->device = device.get();
        device->attach(&screen->frame);
        set_mode(*screen, 12);
        draw_line(*screen, 0, 0, 639, 349, 2, LineShape::filled_box);
        draw_line(*screen, 0, 350, 639, 350, 7);
        draw_line(*screen, 60, 40, 95, 70, 8, LineShape::filled_box);
    }
};

void BM_two_colour_fill_tool_course_area(benchmark::State& state) {
    EditorScreen editor;
    editor.state->cursor_x = 300;
    editor.state->cursor_y = 200;
    for (auto _ : state) {
        // The answers to "1. Väri" and "2. Väri"; the fill covers every pixel above row 350
        // that is not wall, whatever the previous round left there.
        editor.device->feed(key_strokes({"1", "\r", "4", "\r"}));
        two_colour_fill(*editor.screen, *editor.state);
        benchmark::DoNotOptimize(editor.screen->frame.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * surface_width * 350);
}
BENCHMARK(BM_two_colour_fill_tool_course_area)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kuoppala
