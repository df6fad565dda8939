// The picture in the real window: the frame as the window last showed it, one ready texture
// per blink phase (the frame as render_rgb draws it, enlarged to the window), and drawing it
// with black bars where the window leaves room. With SDL's software renderer a graphics screen
// enlarged by whole pixels is drawn straight into the window's own surface instead, and only
// the rows that changed since the last present are drawn and sent to the window system.
// The device decides when to look and present.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "backends/sdl/sdl_events.h"
#include "platform/frame.h"
#include "platform/frame_render.h"
#include "platform/input.h"

namespace kuoppala {

// SDL's textures, destroyed with their owner (before the renderer that made them).
struct TextureDestroyer {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using Texture = std::unique_ptr<SDL_Texture, TextureDestroyer>;

class SdlPresenter {
public:
    // The window's renderer (not owned); `software`: SDL's own software renderer.
    void use_renderer(SDL_Renderer* renderer, bool software) {
        renderer_ = renderer;
        software_renderer_ = software;
    }
    // The textures' contents are gone (or the renderer is about to be): made again when needed.
    void forget_textures();
    // Whatever the frame holds, the next look finds it changed.
    void forget_shown() { shown_valid_ = false; }
    // The window lost what it showed (exposed, resized): the next draw draws all of it.
    void repaint_all() { surface_valid_ = false; }

    // Takes `frame`, with the pointer drawn at `pointer` (or none), as what the window is to
    // show; false when it is what the window shows already.
    bool take(const Frame& frame, const MouseState* pointer);
    // Whether what is shown has blinking characters or the text cursor.
    bool uses_blink() const { return shown_uses_blink_; }
    // The blink phase last drawn (0 blinking things hidden, 1 shown), -1 before the first.
    int presented_phase() const { return presented_phase_; }

    // Draws the taken picture in blink phase `phase` and presents it.
    void draw(const Frame& frame, const MouseState* pointer, int phase);

private:
    // One picture per blink phase, ready to present: the frame as render_rgb made it and the
    // same enlarged to the picture rectangle, so a blink or a repaint costs only a copy.
    struct Layer {
        Texture source;
        int source_w = 0, source_h = 0;
        bool source_ready = false;
        int frame_w = 0, frame_h = 0;  // the frame's own size; source is that times enlarged_by
        int enlarged_by = 1;
        Texture fitted;
        int fitted_w = 0, fitted_h = 0;
        bool fitted_ready = false;
    };
    int enlargement_for(const PictureRect& picture, int frame_w, int frame_h) const;
    void render_layer(Layer& layer, const Frame& frame, const MouseState* pointer, bool blink_on,
                      const PictureRect& picture);
    SDL_Texture* target_texture(Texture& texture, int& w, int& h, int want_w, int want_h);
    bool fit_layer(Layer& layer, const PictureRect& picture);
    bool draw_into_surface(const Frame& frame, const MouseState* pointer, int phase);
    bool draw_into_page(const Frame& frame, const MouseState* pointer, int phase);
    void mark_rows(int y0, int y1);
    // Calls draw_rows(y0, y1) for the rows to draw: all of them in one run when `whole`,
    // otherwise each run of rows marked since the last draw; then clears the marks.
    template <typename DrawRows>
    void for_each_run_to_draw(bool whole, DrawRows draw_rows);
    void mark_cursor_cell(const Frame& frame);

    SDL_Renderer* renderer_ = nullptr;
    bool software_renderer_ = false;
    Layer layers_[2];   // by blink phase: 0 off, 1 on
    Texture enlarged_;  // scratch: enlarged by whole pixels before smoothing
    int enlarged_w_ = 0, enlarged_h_ = 0;
    std::vector<std::uint32_t> rgb_;  // render_rgb's picture, kept from frame to frame

    std::unique_ptr<Frame> shown_ = std::make_unique<Frame>();
    bool shown_valid_ = false;
    bool shown_uses_blink_ = false;
    int presented_phase_ = -1;
    bool shown_cursor_visible_ = false;
    MouseState shown_mouse_;

    // The window surface's picture, when the last draw went there: the rows of the screen
    // that changed since (take() marks them), the surface and blink phase drawn.
    std::vector<bool> dirty_rows_ = std::vector<bool>(surface_height, false);
    bool surface_valid_ = false;
    SDL_Surface* drawn_surface_ = nullptr;
    int drawn_w_ = 0, drawn_h_ = 0;
    int drawn_phase_ = -1;
    std::vector<SDL_Rect> rects_;           // scratch: the changed rows' rectangles in the window
    std::vector<std::uint32_t> page_rgba_;  // a page's canvas: its bytes R, G, B, 255
};

}  // namespace kuoppala
