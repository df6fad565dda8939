// The picture in the window with SDL's software renderer (dummy video driver): a graphics screen
// enlarged by whole pixels goes straight into the window's surface, after the first present only
// the rows that changed. Whatever changes between presents, the surface holds exactly the picture
// as render_rgb draws it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "backends/sdl/sdl_presenter.h"
#include "platform/frame_render.h"
#include "support/sdl_dummy.h"

namespace kuoppala {
namespace {

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Window(int w, int h) {
        testing::use_sdl_dummy_drivers();
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("presenter", 0, 0, w, h, 0);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    ~Window() {
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// Every pixel of the window surface against render_rgb's picture enlarged into `picture`, black
// around it; names the first that differs.
::testing::AssertionResult shows(SDL_Window* window, const Frame& frame, const MouseState* mouse,
                                 bool blink_on) {
    PresentOptions options;
    options.blink_on = blink_on;
    options.nine_pixel_cells = true;
    options.mouse = mouse;
    int width = 0, height = 0;
    const std::vector<std::uint32_t> rgb = render_rgb(frame, options, width, height);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    const PictureRect picture = fit_picture(surface->w, surface->h);
    const int k = picture.w / width;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            const int px = x - picture.x, py = y - picture.y;
            const bool inside = px >= 0 && py >= 0 && px < picture.w && py < picture.h;
            const std::uint32_t expected = inside ? rgb[(py / k) * width + px / k] : 0;
            if ((row[x] & 0xFFFFFF) != (expected & 0xFFFFFF))
                return ::testing::AssertionFailure()
                       << "window pixel (" << x << "," << y << ") is " << std::hex << row[x]
                       << ", expected " << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(SdlPresenter, the_surface_holds_the_picture_after_every_kind_of_change) {
    for (const auto& [w, h] :
         {std::pair{640, 480}, std::pair{1280, 960}, std::pair{1280, 1000}, std::pair{1400, 960}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Window window(w, h);
        ASSERT_NE(window.renderer, nullptr) << SDL_GetError();
        SdlPresenter presenter;
        presenter.use_renderer(window.renderer, true);
        auto frame = std::make_unique<Frame>();
        frame->mode = DisplayMode::graphics;
        std::mt19937 random(7);
        for (auto& pixel : frame->pixels) pixel = random() % 16;
        MouseState mouse;
        mouse.show_counter = 0;
        mouse.x = 300;
        mouse.y = 200;

        auto present = [&](const MouseState* pointer, int phase) {
            presenter.take(*frame, pointer);
            presenter.draw(*frame, pointer, phase);
        };
        present(nullptr, 1);
        EXPECT_TRUE(shows(window.window, *frame, nullptr, true));

        // A few rows, the last one among them; then the pointer comes.
        for (int x = 0; x < 640; ++x)
            frame->pixels[101 * 640 + x] = frame->pixels[479 * 640 + x] = 4;
        present(nullptr, 1);
        EXPECT_TRUE(shows(window.window, *frame, nullptr, true));
        present(&mouse, 1);
        EXPECT_TRUE(shows(window.window, *frame, &mouse, true));

        // The pointer moves to the bottom edge with a shape of its own, the text cursor appears.
        mouse.x = 630;
        mouse.y = 472;
        mouse.shape_set = true;
        mouse.shape.fill(0x0F0F);
        mouse.hot_y = 3;
        frame->text_cursor_shown = true;
        frame->text_cursor_row = 5;
        frame->text_cursor_column = 3;
        present(&mouse, 1);
        EXPECT_TRUE(shows(window.window, *frame, &mouse, true));
        // The cursor blinks off and on with nothing else changed, then moves on a row and goes.
        present(&mouse, 0);
        EXPECT_TRUE(shows(window.window, *frame, &mouse, false));
        present(&mouse, 1);
        EXPECT_TRUE(shows(window.window, *frame, &mouse, true));
        frame->text_cursor_row = 6;
        present(&mouse, 1);
        EXPECT_TRUE(shows(window.window, *frame, &mouse, true));
        frame->text_cursor_shown = false;
        present(nullptr, 1);
        EXPECT_TRUE(shows(window.window, *frame, nullptr, true));

        // The window lost its picture (an expose): drawn again whole.
        SDL_FillRect(SDL_GetWindowSurface(window.window), nullptr, 0x123456);
        presenter.repaint_all();
        present(nullptr, 1);
        EXPECT_TRUE(shows(window.window, *frame, nullptr, true));
    }
}

}  // namespace
}  // namespace kuoppala
