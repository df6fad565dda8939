#include "platform/sdl/sdl_device.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

#include "platform/frame_render.h"
#include "platform/local_time.h"
#include "platform/pacing.h"
#include "platform/program_exit.h"
#include "platform/sdl/host.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_speaker.h"
#include "platform/sdl/sdl_window_size.h"
#include "platform/sound_log.h"

namespace kuoppala {

namespace {

constexpr double frame_interval_s = 1.0 / 60.0;
// Blinking characters and the text cursor: on for half of a 0.5 s period.
constexpr double blink_period_s = 0.5;
// pump() looks at the window's events at most this often; it may be called in tight loops.
constexpr double event_poll_interval_s = 0.002;
constexpr double infinity = std::numeric_limits<double>::infinity();

static_assert(sizeof(TextCell) == 2, "cells are compared with memcmp");

// What the program has seen of its input; a wait ends when this changes.
struct InputMark {
    std::uint64_t presses = 0;
    std::size_t keys = 0;
    std::uint64_t mouse_changes = 0;
    bool close_pending = false;

    bool operator==(const InputMark&) const = default;
};

InputMark mark_of(const InputState& input) {
    return InputMark{input.keyboard.press_count, input.keyboard.keys.size(),
                     input.mouse.change_count, input.close_pending};
}

// SDL's textures, destroyed with their owner (before the renderer that made them).
struct TextureDestroyer {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using Texture = std::unique_ptr<SDL_Texture, TextureDestroyer>;

Texture make_texture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
    return Texture(SDL_CreateTexture(renderer, format, access, w, h));
}

bool cursor_visible(const Frame& frame, const MouseState& mouse) {
    return frame.mode == DisplayMode::graphics && mouse.show_counter == 0;
}

bool same_pointer(const MouseState& a, const MouseState& b) {
    return a.x == b.x && a.y == b.y && a.shape_set == b.shape_set && a.shape == b.shape &&
           a.hot_x == b.hot_x && a.hot_y == b.hot_y;
}

bool frame_uses_blink(const Frame& frame) {
    if (frame.text_cursor_shown) return true;
    if (frame.mode != DisplayMode::character) return false;
    return std::any_of(frame.cells.begin(), frame.cells.end(),
                       [](const TextCell& cell) { return (cell.attribute & 0x80) != 0; });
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

class SdlDevice final : public Device, private ScriptActions {
public:
    explicit SdlDevice(const SdlOptions& options);
    ~SdlDevice() override;

    void attach(const Frame* frame) override;
    void pump() override;
    void idle_poll() override;
    void wait_input() override;
    void wait_input_for(double seconds) override;
    void sleep(double seconds) override;
    void pause_passes(double passes) override;
    double now_s() override { return elapsed_s(); }
    LocalTime local_time() override;
    void queue_tone(int frequency_hz, double duration_s) override;
    void hold_final_screen();
    void remember_answered_screen();
    bool final_screen_answered() const;
    void stop_sound() override;
    double sound_end_s() override { return std::max(sound_end_s_, elapsed_s()); }
    void bell() override;
    void finish() override;

private:
    void write_shot(const std::string& path) override { write_script_shot(frame(), path); }
    void close_window() override { translate_window_close(input); }

    double elapsed_s() const {
        return static_cast<double>(SDL_GetPerformanceCounter() - start_counter_) /
               counter_frequency_hz_;
    }
    const Frame& frame() const { return frame_ != nullptr ? *frame_ : blank_frame_; }
    // The program's pointer is drawn where the host's pointer is over the picture (or a script
    // moves it); before the host's pointer has come over the window there is nowhere to draw it.
    bool pointer_drawn() const {
        return (pointer_hidden_ || player_) && cursor_visible(frame(), input.mouse);
    }

    void open_window();
    void update_geometry();
    void fit_frame();
    void report_lowered_scale() const;
    void toggle_fullscreen();
    void handle(const SDL_Event& event);
    void drain_events();
    bool deliver_script();
    void pump_all(bool rate_limited);
    bool wait_until(double deadline_s, bool end_when_used_up);
    double next_due_s(double now) const;
    void wait_for_input_until(double until_s);
    void rest_until(double until_s);

    bool blink_on(double now) const { return std::fmod(now, blink_period_s) < blink_period_s / 2; }
    // The layer the window should show now: 0 blinking things hidden, 1 shown.
    int blink_phase(double now) const { return shown_uses_blink_ && !blink_on(now) ? 0 : 1; }
    double next_blink_change(double now) const {
        const double half = blink_period_s / 2;
        return (std::floor(now / half) + 1) * half;
    }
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
    bool content_changed() const;
    void remember_shown();
    void destroy_textures();
    int enlargement_for(const PictureRect& picture, int frame_w, int frame_h) const;
    void render_layer(Layer& layer, bool blink_on, const PictureRect& picture);
    SDL_Texture* target_texture(Texture& texture, int& w, int& h, int want_w, int want_h);
    bool fit_layer(Layer& layer, const PictureRect& picture);
    void present(bool force);

    SdlOptions options_;
    std::optional<ScriptPlayer> player_;
    SoundLog sound_log_;
    SdlSpeaker speaker_;

    Uint64 start_counter_ = 0;
    double counter_frequency_hz_ = 1;
    double last_event_poll_s_ = -infinity;
    PauseDebt pause_debt_;
    double last_change_s_ = -infinity;  // when a present last found the picture changed
    double sound_end_s_ = 0;

    const Frame* frame_ = nullptr;
    Frame blank_frame_;

    // The window, opened on first need.
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    Layer layers_[2];                  // by blink phase: 0 off, 1 on
    Texture enlarged_;  // scratch: enlarged by whole pixels before smoothing
    int enlarged_w_ = 0, enlarged_h_ = 0;
    PictureRect window_rect_;  // the picture in window coordinates (pointer mapping)
    bool pointer_hidden_ = false;
    bool hold_release_ = false;  // a button press was handled; its release waits one pump
    bool window_closed_ = false;
    // The character screen as it was at the last key press: a last screen that a key has
    // already answered (an error report's "any key") is not held once more.
    bool answered_valid_ = false;
    std::array<TextCell, text_columns * text_rows_character> answered_cells_{};
    int windowed_w_ = surface_width, windowed_h_ = surface_height;  // restored on leaving fullscreen
    DesktopArea desktop_;
    WindowScale window_scale_;
    double window_opened_s_ = 0;
    bool frame_fitted_ = false;

    // What the window shows, to re-render only when something changed.
    std::unique_ptr<Frame> shown_ = std::make_unique<Frame>();
    bool shown_valid_ = false;
    bool shown_uses_blink_ = false;
    int presented_phase_ = -1;
    bool shown_cursor_visible_ = false;
    MouseState shown_mouse_;
    bool window_dirty_ = true;
    double last_present_s_ = -infinity;
    bool present_pending_ = false;  // a forced present came within a frame interval of the last
    bool software_renderer_ = false;
    std::vector<std::uint32_t> rgb_;  // render_rgb's picture, kept from frame to frame
    double last_look_s_ = -infinity;
};

SdlDevice::SdlDevice(const SdlOptions& options) : options_(options) {
    start_counter_ = SDL_GetPerformanceCounter();
    counter_frequency_hz_ = static_cast<double>(SDL_GetPerformanceFrequency());
    if (options_.script) player_.emplace(ScriptPlayer{*options_.script});
    sound_log_ = open_sound_log(options_.sound_log_path);
    if (!options_.title.empty()) SDL_SetHint(SDL_HINT_APP_NAME, options_.title.c_str());
}

SdlDevice::~SdlDevice() {
    speaker_.stop();
    destroy_textures();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    close_sound_log(sound_log_);
}

void SdlDevice::attach(const Frame* frame) {
    frame_ = frame;
    shown_valid_ = false;
}

// ---- the window

void SdlDevice::open_window() {
    if (window_ != nullptr) return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: cannot open a window: %s\n", options_.title.c_str(),
                     SDL_GetError());
        throw ProgramExit{1};
    }
    video_ = true;
    // The frame around the window (title bar, borders) is known only once the window manager
    // has framed it; it is first taken as none, and fit_frame() makes the window smaller when
    // it then does not fit.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        desktop_.usable_w = usable.w;
        desktop_.usable_h = usable.h;
    }
    window_scale_ = choose_window_scale(options_.scale, desktop_);
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int scale = window_scale_.scale;
    if (host::page_sizes_picture()) {
        // A page scales the 640x480 picture by whole pixels itself, and goes fullscreen itself.
        scale = 1;
        flags = 0;
    }
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, surface_width * scale,
                               surface_height * scale, flags);
    if (window_ == nullptr) {
        std::fprintf(stderr, "%s: cannot open a window: %s\n", options_.title.c_str(),
                     SDL_GetError());
        throw ProgramExit{1};
    }
    windowed_w_ = surface_width * window_scale_.scale;
    windowed_h_ = surface_height * window_scale_.scale;
    window_opened_s_ = elapsed_s();
    if (window_scale_.lowered) report_lowered_scale();
    fit_frame();
    SDL_SetWindowMinimumSize(window_, surface_width, surface_height);
    // No vsync: presentation is timed by the performance counter, and a blocked present would
    // slow the ball.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    // OpenGL drawn by the processor (no graphics card, a virtual display) costs many times
    // what SDL's own software renderer does; use that unless the user chose a driver.
    if (renderer_ != nullptr && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr &&
        is_software_opengl(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (renderer_ == nullptr) {
        // Straight to the window's own framebuffer, not through another OpenGL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
        std::fprintf(stderr, "%s: cannot draw in the window: %s\n", options_.title.c_str(),
                     SDL_GetError());
        throw ProgramExit{1};
    }
    SDL_RendererInfo info{};
    software_renderer_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_StartTextInput();
    update_geometry();
    window_dirty_ = true;
    shown_valid_ = false;
}

void SdlDevice::update_geometry() {
    int output_w = 0, output_h = 0, window_w = 0, window_h = 0;
    SDL_GetRendererOutputSize(renderer_, &output_w, &output_h);
    SDL_GetWindowSize(window_, &window_w, &window_h);
    if (output_w <= 0 || output_h <= 0) {
        output_w = window_w;
        output_h = window_h;
    }
    // Mouse events come in window coordinates, which differ from pixels on a high-density screen.
    const PictureRect output = fit_picture(output_w, output_h);
    const double sx = output_w > 0 ? static_cast<double>(window_w) / output_w : 1.0;
    const double sy = output_h > 0 ? static_cast<double>(window_h) / output_h : 1.0;
    window_rect_.x = static_cast<int>(std::lround(output.x * sx));
    window_rect_.y = static_cast<int>(std::lround(output.y * sy));
    window_rect_.w = std::max(1, static_cast<int>(std::lround(output.w * sx)));
    window_rect_.h = std::max(1, static_cast<int>(std::lround(output.h * sy)));
}

// Once the window's frame is known (at the latest a second after opening), a window that does
// not fit the desktop with it is made smaller by whole scales and centred again.
void SdlDevice::fit_frame() {
    if (frame_fitted_ || window_ == nullptr) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool known = SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
                       top + left + bottom + right > 0;
    if (!known) {
        if (elapsed_s() - window_opened_s_ > 1.0) frame_fitted_ = true;
        return;
    }
    frame_fitted_ = true;
    desktop_.frame_w = left + right;
    desktop_.frame_h = top + bottom;
    const WindowScale framed = choose_window_scale(options_.scale, desktop_);
    if (framed.scale >= window_scale_.scale) return;
    const bool reported = window_scale_.lowered;
    window_scale_ = framed;
    if (framed.lowered && !reported) report_lowered_scale();
    windowed_w_ = surface_width * framed.scale;
    windowed_h_ = surface_height * framed.scale;
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
    SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    update_geometry();
    window_dirty_ = true;
}

void SdlDevice::report_lowered_scale() const {
    std::fprintf(stderr, "%s: KUOPPALA_SCALE=%d does not fit the screen; the window opens at %d\n",
                 options_.title.c_str(), options_.scale, window_scale_.scale);
}

void SdlDevice::toggle_fullscreen() {
    if (host::page_sizes_picture()) {
        host::toggle_page_fullscreen();
        return;
    }
    const Uint32 flags = SDL_GetWindowFlags(window_);
    const bool full = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!full) SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Without a window manager nothing gives the window its size back.
    if (full) SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
    update_geometry();
    window_dirty_ = true;
}

// ---- events

void SdlDevice::handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT) window_closed_ = true;
    if (!frame_fitted_ && event.type == SDL_WINDOWEVENT) fit_frame();
    const std::uint64_t presses = input.keyboard.press_count;
    // A press stays visible to at least one read of the mouse: the release that follows it in
    // the same batch (a touchpad tap, a very short click) waits for the next pump.
    if (event.type == SDL_MOUSEBUTTONDOWN) hold_release_ = true;
    switch (handle_sdl_event(input, event, window_rect_)) {
        case SdlEventEffect::toggle_fullscreen:
            toggle_fullscreen();
            break;
        case SdlEventEffect::window_changed:
            update_geometry();
            window_dirty_ = true;
            break;
        case SdlEventEffect::render_reset:
            // The textures' contents are gone; build them again at the next present.
            destroy_textures();
            shown_valid_ = false;
            window_dirty_ = true;
            break;
        case SdlEventEffect::input:
        case SdlEventEffect::none:
            break;
    }
    if (input.keyboard.press_count != presses) remember_answered_screen();
    // The host's pointer is hidden over the picture, where the program draws its own.
    int wx = 0, wy = 0;
    bool moved = true;
    if (event.type == SDL_MOUSEMOTION) {
        wx = event.motion.x;
        wy = event.motion.y;
    } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        wx = event.button.x;
        wy = event.button.y;
    } else {
        moved = false;
    }
    const bool left_window =
        event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE;
    if (moved || left_window) {
        const bool inside = moved && window_rect_.contains(wx, wy);
        if (inside != pointer_hidden_) {
            SDL_ShowCursor(inside ? SDL_DISABLE : SDL_ENABLE);
            pointer_hidden_ = inside;
        }
    }
}

void SdlDevice::drain_events() {
    if (window_ == nullptr) return;
    last_event_poll_s_ = elapsed_s();
    SDL_Event event;
    for (;;) {
        SDL_PumpEvents();
        if (hold_release_) {
            if (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                event.type == SDL_MOUSEBUTTONUP) {
                hold_release_ = false;
                return;
            }
        }
        if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return;
        handle(event);
    }
}

// Delivers the script's due events; true when any of them was input.
bool SdlDevice::deliver_script() {
    if (!player_ || player_->used_up()) return false;
    const double now = elapsed_s();
    if (now < player_->next_time_s()) return false;
    return deliver_due_events(*player_, now, input, *this);
}

void SdlDevice::pump_all(bool rate_limited) {
    if (!rate_limited || elapsed_s() - last_event_poll_s_ >= event_poll_interval_s) {
        drain_events();
    }
    deliver_script();
    present(false);
}

// ---- waits

void SdlDevice::pump() {
    pump_all(true);
}

void SdlDevice::idle_poll() {
    open_window();
    host::keep_files();
    if (!deliver_script()) {
        if (player_ && player_->used_up()) throw ProgramExit{3};
        const InputMark before = mark_of(input);
        const double now = elapsed_s();
        if (now - last_event_poll_s_ >= event_poll_interval_s) drain_events();
        if (mark_of(input) == before) {
            // A picture that has stood still for a frame interval is compared with what the
            // window shows (and shown if it differs); while both agree the poll may wait for
            // the next event instead of looking again a millisecond later.
            bool unchanged = false;
            if (!hold_release_ && now - last_change_s_ >= frame_interval_s) {
                present(true);
                // A present held back by the frame-rate cap is a change still to show.
                unchanged = !present_pending_ && last_change_s_ < now;
            }
            wait_for_input_until(IdleSchedule::wait_until(now, unchanged, last_change_s_,
                                                          frame_interval_s, next_due_s(now)));
        }
        deliver_script();
    }
    present(false);
}

// The next time something must happen without input: a script event, a blink of the picture.
double SdlDevice::next_due_s(double now) const {
    double due = infinity;
    if (player_ && !player_->used_up()) due = std::min(due, player_->next_time_s());
    if (shown_uses_blink_) due = std::min(due, next_blink_change(now));
    return due;
}

// Lets time pass until `until_s` or the next window event. Asking the window system for events
// costs more than a short sleep, so a single poll's millisecond is slept out.
void SdlDevice::wait_for_input_until(double until_s) {
    const double left = until_s - elapsed_s();
    if (left <= 0) return;
    if (left <= IdleSchedule::poll_s * 1.5) {
        host::sleep_s(left);
        return;
    }
    SDL_Event event;
    if (host::wait_event(event, static_cast<int>(std::ceil(left * 1000)))) handle(event);
    drain_events();
}

// Waits for window and script events until new input arrives (true) or the deadline passes.
// Presents first, then wakes only for events, script times, blinking and a dirty window.
bool SdlDevice::wait_until(double deadline_s, bool end_when_used_up) {
    open_window();
    const InputMark before = mark_of(input);
    present(true);
    for (;;) {
        drain_events();
        const bool delivered = deliver_script();
        if (delivered || mark_of(input) != before) {
            present(false);
            return true;
        }
        if (end_when_used_up && player_ && player_->used_up()) throw ProgramExit{3};
        const double now = elapsed_s();
        if (now >= deadline_s) return false;
        double wake = deadline_s;
        if (player_) wake = std::min(wake, player_->next_time_s());
        if (shown_uses_blink_) wake = std::min(wake, next_blink_change(now));
        if (window_dirty_ || blink_phase(now) != presented_phase_) {
            wake = std::min(wake, last_look_s_ + frame_interval_s);
        }
        if (present_pending_) wake = std::min(wake, last_present_s_ + frame_interval_s);
        int timeout_ms = -1;
        if (wake < infinity) {
            const double ms = std::ceil((wake - now) * 1000.0);
            timeout_ms = static_cast<int>(std::clamp(ms, 1.0, 1000.0 * 3600.0));
        }
        SDL_Event event;
        if (host::wait_event(event, timeout_ms)) handle(event);
        present(false);
    }
}

void SdlDevice::wait_input() {
    wait_until(infinity, true);
}

void SdlDevice::wait_input_for(double seconds) {
    if (!(seconds > 0)) seconds = 0;
    wait_until(elapsed_s() + seconds, false);
}

// Lets time pass without waiting for input, still handling events and presenting.
void SdlDevice::rest_until(double until_s) {
    host::keep_files();
    for (;;) {
        pump_all(false);
        const double now = elapsed_s();
        if (now >= until_s) return;
        const double step = std::min(until_s - now, frame_interval_s);
        host::sleep_s(step);
    }
}

void SdlDevice::sleep(double seconds) {
    if (!(seconds > 0)) {
        pump_all(true);
        return;
    }
    rest_until(elapsed_s() + seconds);
}

void SdlDevice::pause_passes(double passes) {
    if (!(passes > 0) || !std::isfinite(passes)) return;
    const double now = elapsed_s();
    const double until = pause_debt_.add(now, passes);
    if (until > now) {
        rest_until(until);
    } else {
        pump_all(true);
    }
}

// ---- presenting

bool SdlDevice::content_changed() const {
    const Frame& current = frame();
    if (!shown_valid_) return true;
    const Frame& shown = *shown_;
    if (current.mode != shown.mode || current.text_cursor_shown != shown.text_cursor_shown ||
        current.text_cursor_row != shown.text_cursor_row ||
        current.text_cursor_column != shown.text_cursor_column) {
        return true;
    }
    if (current.mode == DisplayMode::graphics) {
        if (std::memcmp(current.pixels.data(), shown.pixels.data(), current.pixels.size()) != 0)
            return true;
    } else if (std::memcmp(current.cells.data(), shown.cells.data(),
                           current.cells.size() * sizeof(TextCell)) != 0) {
        return true;
    }
    const bool visible = pointer_drawn();
    if (visible != shown_cursor_visible_) return true;
    return visible && !same_pointer(input.mouse, shown_mouse_);
}

void SdlDevice::remember_shown() {
    const Frame& current = frame();
    Frame& shown = *shown_;
    shown.mode = current.mode;
    shown.text_cursor_shown = current.text_cursor_shown;
    shown.text_cursor_row = current.text_cursor_row;
    shown.text_cursor_column = current.text_cursor_column;
    if (current.mode == DisplayMode::graphics) {
        shown.pixels = current.pixels;
    } else {
        shown.cells = current.cells;
    }
    shown_valid_ = true;
    shown_uses_blink_ = frame_uses_blink(current);
    shown_cursor_visible_ = pointer_drawn();
    shown_mouse_ = input.mouse;
    for (Layer& layer : layers_) layer.source_ready = layer.fitted_ready = false;
}

void SdlDevice::destroy_textures() {
    for (Layer& layer : layers_) {
        layer = Layer{};
    }
    enlarged_.reset();
    enlarged_w_ = enlarged_h_ = 0;
}

// The whole number by which the layer's texture is made larger than the frame: with the
// software renderer, a whole-number enlargement done here while filling the texture leaves SDL
// a plain copy, which costs a fraction of its own pixel-by-pixel scaling. 1 otherwise.
int SdlDevice::enlargement_for(const PictureRect& picture, int frame_w, int frame_h) const {
    if (!software_renderer_ || frame_w <= 0 || frame_h <= 0) return 1;
    if (picture.w % frame_w != 0 || picture.h % frame_h != 0) return 1;
    const int k = picture.w / frame_w;
    return k >= 1 && picture.h / frame_h == k ? k : 1;
}

// The frame as render_rgb draws it in one blink phase (with the mouse pointer and text cursor),
// enlarged as enlargement_for says.
void SdlDevice::render_layer(Layer& layer, bool blink_on, const PictureRect& picture) {
    PresentOptions options;
    options.blink_on = blink_on;
    options.nine_pixel_cells = true;
    options.mouse = pointer_drawn() ? &input.mouse : nullptr;
    int width = 0, height = 0;
    render_rgb_into(frame(), options, rgb_, width, height);
    const int k = enlargement_for(picture, width, height);
    if (layer.source == nullptr || width * k != layer.source_w || height * k != layer.source_h) {
        layer.source.reset();
        layer.source = make_texture(renderer_, SDL_PIXELFORMAT_RGB888,
                                    SDL_TEXTUREACCESS_STREAMING, width * k, height * k);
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
        // Each pixel k times across, then the row k - 1 times more below it.
        auto* out = static_cast<std::uint8_t*>(pixels);
        const std::size_t row_bytes = static_cast<std::size_t>(width) * k * 4;
        for (int y = 0; y < height; ++y) {
            std::uint8_t* first = out + static_cast<std::size_t>(y) * k * pitch;
            auto* row = reinterpret_cast<std::uint32_t*>(first);
            const std::uint32_t* in = rgb_.data() + static_cast<std::size_t>(y) * width;
            if (k == 2) {
                // The usual case, in a loop the compiler turns into wide moves.
                for (int x = 0; x < width; ++x) row[2 * x] = row[2 * x + 1] = in[x];
            } else {
                for (int x = 0; x < width; ++x) std::fill_n(row + x * k, k, in[x]);
            }
            for (int r = 1; r < k; ++r) std::memcpy(first + r * pitch, first, row_bytes);
        }
        SDL_UnlockTexture(layer.source.get());
    }
    layer.source_ready = layer.source != nullptr;
    layer.fitted_ready = false;
}

SDL_Texture* SdlDevice::target_texture(Texture& texture, int& w, int& h, int want_w, int want_h) {
    if (texture != nullptr && w == want_w && h == want_h) return texture.get();
    texture.reset();
    texture = make_texture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, want_w,
                           want_h);
    w = want_w;
    h = want_h;
    return texture.get();
}

// Enlarges the layer once to the size of the picture rectangle, so that each present is a plain
// copy. A whole-number enlargement keeps sharp pixels; any other size is first enlarged by whole
// pixels and then smoothed down, so pixels keep even widths without blurring.
bool SdlDevice::fit_layer(Layer& layer, const PictureRect& picture) {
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

// Presents when a frame interval has passed (or at once when forced) and the picture, its blink
// phase or the window changed since the last present. The graphics screen opens the window.
void SdlDevice::present(bool force) {
    if (window_ == nullptr) {
        if (frame().mode != DisplayMode::graphics) return;
        open_window();
    }
    const double now = elapsed_s();
    // The picture is compared at most once a frame interval (polls come a thousand a second).
    if (!force && !present_pending_ && now - last_look_s_ < frame_interval_s) return;
    // At most one present a frame interval, forced ones too: one that comes sooner is made once
    // the interval has passed (wait_until wakes for it).
    if (now - last_present_s_ < frame_interval_s) {
        if (force) present_pending_ = true;
        return;
    }
    present_pending_ = false;
    last_look_s_ = now;
    const bool changed = content_changed();
    if (changed) {
        remember_shown();
        last_change_s_ = now;
    }
    const int phase = blink_phase(now);
    if (!changed && phase == presented_phase_ && !window_dirty_) return;

    int output_w = 0, output_h = 0;
    SDL_GetRendererOutputSize(renderer_, &output_w, &output_h);
    const PictureRect picture = fit_picture(output_w, output_h);
    Layer& layer = layers_[phase];
    if (!layer.source_ready ||
        enlargement_for(picture, layer.frame_w, layer.frame_h) != layer.enlarged_by) {
        render_layer(layer, phase == 1, picture);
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
    last_present_s_ = now;
    presented_phase_ = phase;
    window_dirty_ = false;
}

// ---- clocks and sound

LocalTime SdlDevice::local_time() {
    if (options_.start_time) {
        return local_time_after(*options_.start_time,
                                static_cast<std::int64_t>(std::floor(elapsed_s() * 100)));
    }
    using namespace std::chrono;
    const auto since_epoch =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(since_epoch / 1000);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    LocalTime time;
    time.year = tm.tm_year + 1900;
    time.month = tm.tm_mon + 1;
    time.day = tm.tm_mday;
    time.hour = tm.tm_hour;
    time.minute = tm.tm_min;
    time.second = tm.tm_sec;
    time.hundredths = static_cast<int>((since_epoch % 1000) / 10);
    return time;
}

void SdlDevice::queue_tone(int frequency_hz, double duration_s) {
    if (!(duration_s > 0) || !std::isfinite(duration_s)) return;
    const double now = elapsed_s();
    const double start = std::max(now, sound_end_s_);
    sound_end_s_ = start + duration_s;
    log_tone(sound_log_, start, frequency_hz, duration_s);
    speaker_.play(frequency_hz, duration_s);
}

void SdlDevice::stop_sound() {
    sound_end_s_ = std::min(sound_end_s_, elapsed_s());
    speaker_.stop();
}

// Keeps showing the last screen until a key press or a window close.
void SdlDevice::hold_final_screen() {
    const std::string title = options_.title + " - paina n\u00e4pp\u00e4int\u00e4";
    SDL_SetWindowTitle(window_, title.c_str());
    const std::uint64_t presses = input.keyboard.press_count;
    input.close_as_escape = false;
    try {
        while (input.keyboard.press_count == presses && !window_closed_) wait_input();
    } catch (const ProgramExit&) {
        // The window was closed: that ends the wait as a key does.
    }
}

void SdlDevice::remember_answered_screen() {
    answered_valid_ = frame().mode == DisplayMode::character;
    if (answered_valid_) answered_cells_ = frame().cells;
}

bool SdlDevice::final_screen_answered() const {
    return answered_valid_ && frame().mode == DisplayMode::character &&
           std::memcmp(frame().cells.data(), answered_cells_.data(), sizeof answered_cells_) == 0;
}

// The bell is mixed over the tone queue and does not delay it.
void SdlDevice::bell() {
    log_bell(sound_log_, elapsed_s());
    speaker_.ring_bell();
}

void SdlDevice::finish() {
    if (options_.hold_final_text_screen && window_ != nullptr && !window_closed_ && !player_ &&
        frame().mode == DisplayMode::character && !final_screen_answered()) {
        hold_final_screen();
    }
    print_final_text_screen(frame());
    close_sound_log(sound_log_);
    host::keep_files();
}

}  // namespace

std::unique_ptr<Device> make_sdl_device(const SdlOptions& options) {
    return std::make_unique<SdlDevice>(options);
}

}  // namespace kuoppala
