// What the course designer waits for: a fill of the whole screen, the two-colour fill tool over
// the whole course area (snapshot, both prompts, the fill and the random pass), capturing and
// putting a course half, and saving and loading a course pair on disk.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench_device.h"
#include "course/course_image.h"
#include "editor/editor_state.h"
#include "editor/tools.h"
#include "screen/block_image.h"
#include "screen/surface.h"

namespace kuoppala {
namespace {

struct EditorScreen {
    bench::BenchDevice device;
    std::unique_ptr<Screen> screen = std::make_unique<Screen>();
    std::unique_ptr<EditorState> state = std::make_unique<EditorState>();

    // The editor's new-course picture: the green course area above the wall line at row 350.
    EditorScreen() {
        screen->device = &device;
        set_mode(*screen, 12);
        draw_line(*screen, 0, 0, 639, 349, 2, LineShape::filled_box);
        draw_line(*screen, 0, 350, 639, 350, 7);
        draw_line(*screen, 60, 40, 95, 70, 8, LineShape::filled_box);
    }
};

void BM_flood_fill_full_screen(benchmark::State& state) {
    EditorScreen editor;
    Screen& screen = *editor.screen;
    clear_screen(screen);
    int colour = 1;
    for (auto _ : state) {
        // Each fill repaints all 640 x 480 pixels in the other colour.
        colour = colour == 1 ? 2 : 1;
        flood_fill(screen, 320, 240, colour, colour);
        benchmark::DoNotOptimize(screen.frame.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * surface_width * surface_height);
}
BENCHMARK(BM_flood_fill_full_screen)->Unit(benchmark::kMillisecond);

void BM_two_colour_fill_tool_course_area(benchmark::State& state) {
    EditorScreen editor;
    editor.state->cursor_x = 300;
    editor.state->cursor_y = 200;
    for (auto _ : state) {
        // The answers to "1. Väri" and "2. Väri"; the fill covers every pixel above row 350
        // that is not wall, whatever the previous round left there.
        editor.device.keys_to_type = {"1", "\r", "4", "\r"};
        two_colour_fill(*editor.screen, *editor.state);
        benchmark::DoNotOptimize(editor.screen->frame.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * surface_width * 350);
}
BENCHMARK(BM_two_colour_fill_tool_course_area)->Unit(benchmark::kMillisecond);

void BM_get_block_course_half(benchmark::State& state) {
    EditorScreen editor;
    auto buffer = std::make_unique<CourseBuffer>();
    for (auto _ : state) {
        get_block(*editor.screen, 0, 175, 639, 349, *buffer);
        benchmark::DoNotOptimize(buffer->data());
    }
    state.SetItemsProcessed(state.iterations() * surface_width * 175);
}
BENCHMARK(BM_get_block_course_half)->Unit(benchmark::kMicrosecond);

void BM_put_block_course_half(benchmark::State& state) {
    EditorScreen editor;
    auto buffer = std::make_unique<CourseBuffer>();
    get_block(*editor.screen, 0, 0, 639, 174, *buffer);
    const PutAction action = state.range(0) == 0 ? PutAction::overwrite : PutAction::exclusive_or;
    for (auto _ : state) {
        put_block(*editor.screen, 0, 0, *buffer, action);
        benchmark::DoNotOptimize(editor.screen->frame.pixels.data());
    }
    state.SetLabel(state.range(0) == 0 ? "overwrite" : "exclusive_or");
    state.SetItemsProcessed(state.iterations() * surface_width * 175);
}
BENCHMARK(BM_put_block_course_half)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A directory of its own on the disk the user's courses would be on (the temporary directory),
// made the current one while the benchmark runs.
struct DiskDirectory {
    std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::path path;
    DiskDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kuoppala-bench-XXXXXX");
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
        std::filesystem::current_path(path);
    }
    ~DiskDirectory() {
        std::filesystem::current_path(saved);
        std::filesystem::remove_all(path);
    }
};

void BM_save_course_pair(benchmark::State& state) {
    EditorScreen editor;
    DiskDirectory directory;
    auto upper = std::make_unique<CourseBuffer>();
    auto lower = std::make_unique<CourseBuffer>();
    for (auto _ : state) {
        // What the editor's save does: capture both halves, write both files (each through a
        // temporary file, synced, and renamed over the old one).
        capture_course(*editor.screen, *upper, *lower);
        save_course_files("RATA", *upper, *lower);
    }
    state.SetBytesProcessed(state.iterations() * 2 * 56018);
}
BENCHMARK(BM_save_course_pair)->Unit(benchmark::kMillisecond);

void BM_load_course_pair(benchmark::State& state) {
    EditorScreen editor;
    DiskDirectory directory;
    auto upper = std::make_unique<CourseBuffer>();
    auto lower = std::make_unique<CourseBuffer>();
    capture_course(*editor.screen, *upper, *lower);
    save_course_files("RATA", *upper, *lower);
    for (auto _ : state) {
        // What the editor's load does: read both files (the name matched without regard to
        // case), put both halves.
        load_course_files("rata", *upper, *lower);
        put_course(*editor.screen, *upper, *lower, PutAction::overwrite);
    }
    state.SetBytesProcessed(state.iterations() * 2 * 56018);
}
BENCHMARK(BM_load_course_pair)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kuoppala
