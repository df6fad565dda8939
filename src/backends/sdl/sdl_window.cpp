// The window's opening, sizing and fullscreen.
#include "backends/sdl/sdl_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "backends/sdl/host.h"
#include "platform/frame.h"
#include "platform/program_exit.h"

namespace kuoppala {

namespace {

[[noreturn]] void refuse_window(const std::string& title, const char* what) {
    std::fprintf(stderr, "%s: %s: %s\n", title.c_str(), what, SDL_GetError());
    throw ProgramExit{1};
}

// Whether an OpenGL renderer runs on a software rasteriser (Mesa's llvmpipe and the like).
bool is_software_opengl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        std::strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    using GetString = const unsigned char*(SDLCALL*)(unsigned int);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string == nullptr) return false;
    constexpr unsigned int gl_renderer = 0x1F01;
    const auto* name = reinterpret_cast<const char*>(get_string(gl_renderer));
    if (name == nullptr) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (std::strstr(name, soft) != nullptr) return true;
    }
    return false;
}

// No vsync: presentation is timed by the device's clock, and a blocked present would slow the
// ball. OpenGL drawn by the processor (no graphics card, a virtual display) costs many times
// what SDL's own software renderer does; that is used instead unless the user chose a driver.
RendererHandle open_renderer(SDL_Window* window) {
    RendererHandle renderer{SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)};
    if (renderer && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr &&
        is_software_opengl(renderer.get())) {
        renderer.reset();
    }
    if (!renderer) {
        // Straight to the window's own framebuffer, not through another OpenGL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
    }
    return renderer;
}

}  // namespace

SdlWindow::SdlWindow(const WindowRequest& request, double now_s) : request_(request) {
    // The frame around the window (title bar, borders) is known only once the window manager
    // has framed it; it is first taken as none, and fit_frame() makes the window smaller when
    // it then does not fit.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        desktop_.usable_w = usable.w;
        desktop_.usable_h = usable.h;
    }
    scale_ = choose_window_scale(request_.scale, desktop_);
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (request_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int scale = scale_.scale;
    if (host::page_sizes_picture()) {
        // A page scales the 640x480 picture by whole pixels itself, and goes fullscreen itself.
        scale = 1;
        flags = 0;
    }
    window_.reset(SDL_CreateWindow(request_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, surface_width * scale,
                                   surface_height * scale, flags));
    if (!window_) refuse_window(request_.title, "cannot open a window");
    windowed_w_ = surface_width * scale_.scale;
    windowed_h_ = surface_height * scale_.scale;
    opened_s_ = now_s;
    if (scale_.lowered) report_lowered_scale();
    fit_frame(now_s);
    SDL_SetWindowMinimumSize(window_.get(), surface_width, surface_height);
    renderer_ = open_renderer(window_.get());
    if (!renderer_) refuse_window(request_.title, "cannot draw in the window");
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_.get(), &info) == 0 &&
                (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Started fullscreen where nothing resizes the window: the window covers the screen itself.
    if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 &&
        !host::fullscreen_is_managed(window_.get())) {
        SDL_SetWindowFullscreen(window_.get(), 0);
        SDL_SetWindowSize(window_.get(), windowed_w_, windowed_h_);  // the size to come back to
        toggle_covering();
    }
    update_geometry();
}

void SdlWindow::update_geometry() {
    int output_w = 0, output_h = 0, window_w = 0, window_h = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &output_w, &output_h);
    SDL_GetWindowSize(window_.get(), &window_w, &window_h);
    if (output_w <= 0 || output_h <= 0) {
        output_w = window_w;
        output_h = window_h;
    }
    // Mouse events come in window coordinates, which differ from pixels on a high-density screen.
    const PictureRect output = fit_picture(output_w, output_h);
    const double sx = output_w > 0 ? static_cast<double>(window_w) / output_w : 1.0;
    const double sy = output_h > 0 ? static_cast<double>(window_h) / output_h : 1.0;
    picture_rect_.x = static_cast<int>(std::lround(output.x * sx));
    picture_rect_.y = static_cast<int>(std::lround(output.y * sy));
    picture_rect_.w = std::max(1, static_cast<int>(std::lround(output.w * sx)));
    picture_rect_.h = std::max(1, static_cast<int>(std::lround(output.h * sy)));
}

bool SdlWindow::fit_frame(double now_s) {
    if (frame_fitted_) return false;
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool known = SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right) == 0 &&
                       top + left + bottom + right > 0;
    if (!known) {
        if (now_s - opened_s_ > 1.0) frame_fitted_ = true;
        return false;
    }
    frame_fitted_ = true;
    desktop_.frame_top = top;
    const WindowScale framed = choose_window_scale(request_.scale, desktop_);
    if (framed.scale >= scale_.scale) return false;
    const bool reported = scale_.lowered;
    scale_ = framed;
    if (framed.lowered && !reported) report_lowered_scale();
    windowed_w_ = surface_width * framed.scale;
    windowed_h_ = surface_height * framed.scale;
    if ((SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    SDL_SetWindowSize(window_.get(), windowed_w_, windowed_h_);
    SDL_SetWindowPosition(window_.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    if (renderer_) update_geometry();
    return true;
}

void SdlWindow::report_lowered_scale() const {
    std::fprintf(stderr, "%s: KUOPPALA_SCALE=%d does not fit the screen; the window opens at %d\n",
                 request_.title.c_str(), request_.scale, scale_.scale);
}

bool SdlWindow::toggle_fullscreen() {
    if (host::page_sizes_picture()) {
        host::toggle_page_fullscreen();
        return false;
    }
    SDL_Window* window = window_.get();
    const Uint32 flags = SDL_GetWindowFlags(window);
    const bool full = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!full && (covering_ || !host::fullscreen_is_managed(window))) return toggle_covering();
    if (!full) SDL_GetWindowSize(window, &windowed_w_, &windowed_h_);
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Without a window manager nothing gives the window its size back.
    if (full) SDL_SetWindowSize(window, windowed_w_, windowed_h_);
    update_geometry();
    return true;
}

// Fullscreen where nothing resizes the window for it: the window itself is moved over the whole
// screen, and back.
bool SdlWindow::toggle_covering() {
    SDL_Window* window = window_.get();
    if (!covering_) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &bounds) != 0) {
            return false;
        }
        SDL_GetWindowSize(window, &windowed_w_, &windowed_h_);
        SDL_GetWindowPosition(window, &windowed_x_, &windowed_y_);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
    } else {
        SDL_SetWindowSize(window, windowed_w_, windowed_h_);
        SDL_SetWindowPosition(window, windowed_x_, windowed_y_);
    }
    covering_ = !covering_;
    if (renderer_) update_geometry();
    return true;
}

}  // namespace kuoppala
