// The real window and its renderer, owned by handles: opened at the scale chosen against the
// desktop, made smaller once the window manager's frame is known, switched to and from
// fullscreen (by the window manager, or by covering the screen itself where there is none),
// and the picture's place in window coordinates. Builds on sdl_window_size for the arithmetic
// and host for what differs between a desktop and a page.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "backends/sdl/sdl_events.h"
#include "backends/sdl/sdl_window_size.h"

namespace kuoppala {

struct WindowDestroyer {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererDestroyer {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
using WindowHandle = std::unique_ptr<SDL_Window, WindowDestroyer>;
using RendererHandle = std::unique_ptr<SDL_Renderer, RendererDestroyer>;

struct WindowRequest {
    std::string title;
    int scale = 0;  // 0: the largest integer scale that fits; a larger one is lowered to it
    bool fullscreen = false;
};

class SdlWindow {
public:
    // Opens the window and its renderer (SDL's video already started); a window that cannot be
    // opened or drawn in is reported on standard error and ends the program (ProgramExit 1).
    // `now_s` is the device's clock, from which the wait for the frame is counted.
    SdlWindow(const WindowRequest& request, double now_s);

    SDL_Window* window() const { return window_.get(); }
    SDL_Renderer* renderer() const { return renderer_.get(); }
    bool software_renderer() const { return software_; }
    // The picture in window coordinates, as mouse events give them.
    const PictureRect& picture_rect() const { return picture_rect_; }
    // The scale the window opened at, or was made smaller to.
    int scale() const { return scale_.scale; }
    bool frame_fitted() const { return frame_fitted_; }

    // After the window changed size: where the picture now is.
    void update_geometry();
    // Once the window's frame is known (at the latest a second after opening), a window that
    // does not fit the desktop with it is made smaller by whole scales and centred again; true
    // when the window changed.
    bool fit_frame(double now_s);
    // F11 / Alt+Enter; true when the window changed.
    bool toggle_fullscreen();
    void set_title(const std::string& title) { SDL_SetWindowTitle(window_.get(), title.c_str()); }

private:
    bool toggle_covering();
    void report_lowered_scale() const;

    WindowRequest request_;
    WindowHandle window_;
    RendererHandle renderer_;
    bool software_ = false;
    PictureRect picture_rect_;
    DesktopArea desktop_;
    WindowScale scale_;
    double opened_s_ = 0;
    bool frame_fitted_ = false;
    int windowed_w_ = 0, windowed_h_ = 0;  // restored on leaving fullscreen
    int windowed_x_ = 0, windowed_y_ = 0;  // and the place, where the window covers the screen
    bool covering_ = false;                // fullscreen made by the window itself
};

}  // namespace kuoppala
