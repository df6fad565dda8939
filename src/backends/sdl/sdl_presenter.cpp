#include "backends/sdl/sdl_presenter.h"

#include <algorithm>
#include <cstring>

#include "backends/sdl/host.h"
#include "platform/font8x16.h"

namespace kuoppala {

namespace {

Texture make_texture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
    return Texture(SDL_CreateTexture(renderer, format, access, w, h));
}

bool same_pointer(const MouseState& a, const MouseState& b) {
    return a.x == b.x && a.y == b.y && a.shape_set == b.shape_set && a.shape == b.shape &&
           a.hot_x == b.hot_x && a.hot_y == b.hot_y;
}

// Whether the text cursor is drawn alike in both.
bool same_text_cursor(const Frame& a, const Frame& b) {
    return a.text_cursor_shown == b.text_cursor_shown && a.text_cursor_row == b.text_cursor_row &&
           a.text_cursor_column == b.text_cursor_column &&
           a.text_cursor_colour == b.text_cursor_colour;
}

bool frame_uses_blink(const Frame& frame) {
    if (frame.text_cursor_shown) return true;
    if (frame.mode != DisplayMode::character) return false;
    return std::any_of(frame.cells.begin(), frame.cells.end(),
                       [](const TextCell& cell) { return (cell.attribute & 0x80) != 0; });
}

// Rows [y0, y1) of a picture `width` pixels wide, each pixel k times across and each row k times
// down, into `out` (row y0 at its top, `pitch` bytes a row).
void enlarge_rows(const std::uint32_t* rgb, int width, int y0, int y1, int k, std::uint8_t* out,
                  int pitch) {
    const std::size_t row_bytes = static_cast<std::size_t>(width) * k * 4;
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* first = out + static_cast<std::size_t>(y - y0) * k * pitch;
        auto* row = reinterpret_cast<std::uint32_t*>(first);
        const std::uint32_t* in = rgb + static_cast<std::size_t>(y) * width;
        if (k == 1) {
            std::memcpy(row, in, row_bytes);
        } else if (k == 2) {
            // The usual case, in a loop the compiler turns into wide moves.
            for (int x = 0; x < width; ++x) row[2 * x] = row[2 * x + 1] = in[x];
        } else {
            for (int x = 0; x < width; ++x) std::fill_n(row + x * k, k, in[x]);
        }
        for (int r = 1; r < k; ++r) std::memcpy(first + r * pitch, first, row_bytes);
    }
}

// How the window's pictures are drawn: nine-pixel cells, the pointer (or none), the blink phase.
PresentOptions window_options(const MouseState* pointer, bool blink_on) {
    PresentOptions options;
    options.blink_on = blink_on;
    options.nine_pixel_cells = true;
    options.mouse = pointer;
    return options;
}

}  // namespace

bool SdlPresenter::take(const Frame& current, const MouseState* pointer) {
    Frame& shown = *shown_;
    const bool same_kind = shown_valid_ && current.mode == shown.mode;
    const bool graphics = current.mode == DisplayMode::graphics;
    bool changed = !same_kind;
    if (!same_kind) {
        surface_valid_ = false;
        if (graphics) {
            shown.pixels = current.pixels;
        } else {
            shown.cells = current.cells;
        }
    } else if (graphics) {
        // Only the rows that differ are copied, and marked for the window surface.
        for (int y = 0; y < surface_height; ++y) {
            const std::uint8_t* now = current.pixels.data() + std::size_t(y) * surface_width;
            std::uint8_t* before = shown.pixels.data() + std::size_t(y) * surface_width;
            if (std::memcmp(now, before, surface_width) == 0) continue;
            std::memcpy(before, now, surface_width);
            dirty_rows_[y] = true;
            changed = true;
        }
    } else if (std::memcmp(current.cells.data(), shown.cells.data(),
                           current.cells.size() * sizeof(TextCell)) != 0) {
        shown.cells = current.cells;
        changed = true;
    }
    if (!same_text_cursor(current, shown)) {
        if (same_kind && graphics) {
            mark_cursor_cell(shown);
            mark_cursor_cell(current);
        }
        changed = true;
    }
    const bool visible = pointer != nullptr;
    if (visible != shown_cursor_visible_ || (visible && !same_pointer(*pointer, shown_mouse_))) {
        if (same_kind && graphics) {
            if (shown_cursor_visible_)
                mark_rows(pointer_top(shown_mouse_), pointer_top(shown_mouse_) + 16);
            if (visible) mark_rows(pointer_top(*pointer), pointer_top(*pointer) + 16);
        }
        changed = true;
    }
    if (!changed) return false;
    shown.mode = current.mode;
    shown.text_cursor_shown = current.text_cursor_shown;
    shown.text_cursor_row = current.text_cursor_row;
    shown.text_cursor_column = current.text_cursor_column;
    shown.text_cursor_colour = current.text_cursor_colour;
    shown_valid_ = true;
    shown_uses_blink_ = frame_uses_blink(current);
    shown_cursor_visible_ = visible;
    if (visible) shown_mouse_ = *pointer;
    for (Layer& layer : layers_) layer.source_ready = layer.fitted_ready = false;
    return true;
}

void SdlPresenter::mark_rows(int y0, int y1) {
    for (int y = std::max(y0, 0); y < std::min(y1, surface_height); ++y) dirty_rows_[y] = true;
}

// The text cursor's cell on the graphics screen, wherever it stands.
void SdlPresenter::mark_cursor_cell(const Frame& frame) {
    const int row = std::clamp(frame.text_cursor_row, 1, text_rows_graphics);
    mark_rows((row - 1) * cell_height_px, row * cell_height_px);
}

void SdlPresenter::forget_textures() {
    for (Layer& layer : layers_) {
        layer = Layer{};
    }
    surface_valid_ = false;
    enlarged_.reset();
    enlarged_w_ = enlarged_h_ = 0;
}

// The whole number by which the layer's texture is made larger than the frame: with the
// software renderer, a whole-number enlargement done here while filling the texture leaves SDL
// a plain copy, which costs a fraction of its own pixel-by-pixel scaling. 1 otherwise.
int SdlPresenter::enlargement_for(const PictureRect& picture, int frame_w, int frame_h) const {
    if (!software_renderer_ || frame_w <= 0 || frame_h <= 0) return 1;
    if (picture.w % frame_w != 0 || picture.h % frame_h != 0) return 1;
    const int k = picture.w / frame_w;
    return k >= 1 && picture.h / frame_h == k ? k : 1;
}

// The frame as render_rgb draws it in one blink phase (with the mouse pointer and text cursor),
// enlarged as enlargement_for says.
void SdlPresenter::render_layer(Layer& layer, const Frame& frame, const MouseState* pointer,
                                bool blink_on, const PictureRect& picture) {
    int width = 0, height = 0;
    render_rgb_into(frame, window_options(pointer, blink_on), rgb_, width, height);
    const int k = enlargement_for(picture, width, height);
    if (layer.source == nullptr || width * k != layer.source_w || height * k != layer.source_h) {
        layer.source.reset();
        layer.source = make_texture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    width * k, height * k);
        layer.source_w = width * k;
        layer.source_h = height * k;
    }
    layer.frame_w = width;
    layer.frame_h = height;
    layer.enlarged_by = k;
    void* pixels = nullptr;
    int pitch = 0;
    if (layer.source == nullptr || rgb_.empty()) {
        // Nothing to fill.
    } else if (k == 1) {
        SDL_UpdateTexture(layer.source.get(), nullptr, rgb_.data(), width * 4);
    } else if (SDL_LockTexture(layer.source.get(), nullptr, &pixels, &pitch) == 0) {
        enlarge_rows(rgb_.data(), width, 0, height, k, static_cast<std::uint8_t*>(pixels), pitch);
        SDL_UnlockTexture(layer.source.get());
    }
    layer.source_ready = layer.source != nullptr;
    layer.fitted_ready = false;
}

SDL_Texture* SdlPresenter::target_texture(Texture& texture, int& w, int& h, int want_w,
                                          int want_h) {
    if (texture != nullptr && w == want_w && h == want_h) return texture.get();
    texture.reset();
    texture =
        make_texture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, want_w, want_h);
    w = want_w;
    h = want_h;
    return texture.get();
}

// Enlarges the layer once to the size of the picture rectangle, so that each present is a plain
// copy. A whole-number enlargement keeps sharp pixels; any other size is first enlarged by whole
// pixels and then smoothed down, so pixels keep even widths without blurring.
bool SdlPresenter::fit_layer(Layer& layer, const PictureRect& picture) {
    if (layer.fitted_ready && layer.fitted_w == picture.w && layer.fitted_h == picture.h) {
        return true;
    }
    if (!SDL_RenderTargetSupported(renderer_)) return false;
    SDL_Texture* fitted =
        target_texture(layer.fitted, layer.fitted_w, layer.fitted_h, picture.w, picture.h);
    if (fitted == nullptr) return false;
    SDL_SetTextureScaleMode(layer.source.get(), SDL_ScaleModeNearest);
    const bool whole = picture.w % layer.source_w == 0 && picture.h % layer.source_h == 0;
    bool ok = true;
    if (whole) {
        ok = SDL_SetRenderTarget(renderer_, fitted) == 0 &&
             SDL_RenderCopy(renderer_, layer.source.get(), nullptr, nullptr) == 0;
    } else {
        const int w = layer.source_w * ((picture.w + layer.source_w - 1) / layer.source_w);
        const int h = layer.source_h * ((picture.h + layer.source_h - 1) / layer.source_h);
        SDL_Texture* enlarged = target_texture(enlarged_, enlarged_w_, enlarged_h_, w, h);
        ok = enlarged != nullptr && SDL_SetRenderTarget(renderer_, enlarged) == 0 &&
             SDL_RenderCopy(renderer_, layer.source.get(), nullptr, nullptr) == 0 &&
             SDL_SetRenderTarget(renderer_, fitted) == 0;
        if (ok) {
            SDL_SetTextureScaleMode(enlarged, SDL_ScaleModeLinear);
            ok = SDL_RenderCopy(renderer_, enlarged, nullptr, nullptr) == 0;
        }
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    layer.fitted_ready = ok;
    return ok;
}

// Draws the shown picture in blink phase `phase` into the window, with black bars where it
// leaves room for them, and presents it.
void SdlPresenter::draw(const Frame& frame, const MouseState* pointer, int phase) {
    if (draw_into_page(frame, pointer, phase) || draw_into_surface(frame, pointer, phase)) {
        presented_phase_ = phase;
        return;
    }
    // The renderer draws all of the window; the surface path starts afresh after it.
    surface_valid_ = false;
    int output_w = 0, output_h = 0;
    SDL_GetRendererOutputSize(renderer_, &output_w, &output_h);
    const PictureRect picture = fit_picture(output_w, output_h);
    Layer& layer = layers_[phase];
    if (!layer.source_ready ||
        enlargement_for(picture, layer.frame_w, layer.frame_h) != layer.enlarged_by) {
        render_layer(layer, frame, pointer, phase == 1, picture);
    }
    // Black bars only where the picture leaves room for them.
    if (picture.w != output_w || picture.h != output_h) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    if (layer.source_ready && picture.w > 0 && picture.h > 0) {
        const SDL_Rect target{picture.x, picture.y, picture.w, picture.h};
        const bool whole = picture.w % layer.source_w == 0 && picture.h % layer.source_h == 0;
        // A whole-number enlargement is one copy straight from the frame; an enlarged layer
        // kept aside would cost a second full-size copy on every changed frame.
        if (!whole && fit_layer(layer, picture)) {
            SDL_SetTextureScaleMode(layer.fitted.get(), SDL_ScaleModeNearest);
            SDL_RenderCopy(renderer_, layer.fitted.get(), nullptr, &target);
        } else {
            SDL_SetTextureScaleMode(layer.source.get(),
                                    whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            SDL_RenderCopy(renderer_, layer.source.get(), nullptr, &target);
        }
    }
    SDL_RenderPresent(renderer_);
    presented_phase_ = phase;
}

template <typename DrawRows>
void SdlPresenter::for_each_run_to_draw(bool whole, DrawRows draw_rows) {
    for (int y = 0; y < surface_height;) {
        if (!whole && !dirty_rows_[y]) {
            ++y;
            continue;
        }
        int end = y + 1;
        while (end < surface_height && (whole || dirty_rows_[end])) ++end;
        draw_rows(y, end);
        y = end;
    }
    std::fill(dirty_rows_.begin(), dirty_rows_.end(), false);
}

// A page's canvas, where the page sizes the picture: a graphics screen's changed rows alone,
// put straight onto the canvas (SDL's own window surface would convert and put all of it on
// every present). False where this does not apply (the renderer draws instead).
bool SdlPresenter::draw_into_page(const Frame& frame, const MouseState* pointer, int phase) {
    if (!host::page_sizes_picture() || frame.mode != DisplayMode::graphics) return false;
    const PresentOptions options = window_options(pointer, phase == 1);
    const bool whole = !surface_valid_ || drawn_surface_ != nullptr;
    if (!whole && phase != drawn_phase_ && frame.text_cursor_shown) mark_cursor_cell(frame);
    const std::size_t size = static_cast<std::size_t>(surface_width) * surface_height;
    rgb_.resize(size);
    page_rgba_.resize(size);
    for_each_run_to_draw(whole, [&](int y0, int y1) {
        render_rgb_rows(frame, options, rgb_.data(), y0, y1);
        const std::size_t from = static_cast<std::size_t>(y0) * surface_width;
        const std::size_t to = static_cast<std::size_t>(y1) * surface_width;
        for (std::size_t i = from; i < to; ++i) {
            const std::uint32_t c = rgb_[i];
            page_rgba_[i] = 0xff000000u | ((c & 0xffu) << 16) | (c & 0xff00u) | ((c >> 16) & 0xffu);
        }
        host::put_page_rows(page_rgba_.data(), surface_width, y0, y1);
    });
    surface_valid_ = true;
    drawn_surface_ = nullptr;
    drawn_phase_ = phase;
    return true;
}

// The software renderer's window surface, drawn by hand: a graphics screen enlarged by whole
// pixels, only its changed rows once the surface holds the previous picture, sent to the window
// system as those rows alone. False where this does not apply (the renderer draws instead).
bool SdlPresenter::draw_into_surface(const Frame& frame, const MouseState* pointer, int phase) {
    if (!software_renderer_ || frame.mode != DisplayMode::graphics) return false;
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr || surface->format->format != SDL_PIXELFORMAT_RGB888) return false;
    const PictureRect picture = fit_picture(surface->w, surface->h);
    const int k = picture.w / surface_width;
    if (k < 1 || picture.w != k * surface_width || picture.h != k * surface_height) return false;

    const PresentOptions options = window_options(pointer, phase == 1);
    // The renderer's pictures share rgb_; after one of them the surface is drawn whole.
    const bool whole = !surface_valid_ || surface != drawn_surface_ || surface->w != drawn_w_ ||
                       surface->h != drawn_h_;
    if (!whole && phase != drawn_phase_ && frame.text_cursor_shown) mark_cursor_cell(frame);
    rgb_.resize(static_cast<std::size_t>(surface_width) * surface_height);

    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    auto at_row = [&](int y) {
        return pixels + static_cast<std::size_t>(picture.y + y * k) * surface->pitch +
               static_cast<std::size_t>(picture.x) * 4;
    };
    rects_.clear();
    if (whole && (picture.w != surface->w || picture.h != surface->h)) {
        SDL_FillRect(surface, nullptr, 0);
    }
    for_each_run_to_draw(whole, [&](int y0, int y1) {
        render_rgb_rows(frame, options, rgb_.data(), y0, y1);
        enlarge_rows(rgb_.data(), surface_width, y0, y1, k, at_row(y0), surface->pitch);
        if (!whole) {
            rects_.push_back(SDL_Rect{picture.x, picture.y + y0 * k, picture.w, (y1 - y0) * k});
        }
    });
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) {
        SDL_UpdateWindowSurface(window);
    } else if (!rects_.empty()) {
        SDL_UpdateWindowSurfaceRects(window, rects_.data(), static_cast<int>(rects_.size()));
    }
    surface_valid_ = true;
    drawn_surface_ = surface;
    drawn_w_ = surface->w;
    drawn_h_ = surface->h;
    drawn_phase_ = phase;
    return true;
}

}  // namespace kuoppala
