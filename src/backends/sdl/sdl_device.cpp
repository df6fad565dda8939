#include "backends/sdl/sdl_device.h"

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

#include "backends/shots.h"
#include "platform/frame_render.h"
#include "platform/local_time.h"
#include "platform/pacing.h"
#include "platform/program_exit.h"
#include "backends/sdl/host.h"
#include "backends/sdl/sdl_events.h"
#include "backends/sdl/sdl_presenter.h"
#include "backends/sdl/sdl_speaker.h"
#include "backends/sdl/sdl_window_size.h"
#include "platform/sound_log.h"

namespace kuoppala {

namespace {

constexpr double frame_interval_s = 1.0 / 60.0;
// Blinking characters and the text cursor: on for half of a 0.5 s period.
constexpr double blink_period_s = 0.5;
// How long the audio device stays open after the last sound ends: the notes of a tune and the
// clicks of a game keep it open; a program left waiting closes it.
constexpr double speaker_linger_s = 2.0;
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

bool cursor_visible(const Frame& frame, const MouseState& mouse) {
    return frame.mode == DisplayMode::graphics && mouse.show_counter == 0;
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
    void toggle_covering();
    void handle(const SDL_Event& event);
    void apply(const SDL_Event& event);
    void release_held_input();
    void drain_events();
    bool deliver_script();
    void pump_all(bool rate_limited);
    bool wait_until(double deadline_s, bool end_when_used_up);
    double next_due_s(double now) const;
    void wait_for_input_until(double until_s);
    void rest_until(double until_s);

    bool blink_on(double now) const { return std::fmod(now, blink_period_s) < blink_period_s / 2; }
    // The layer the window should show now: 0 blinking things hidden, 1 shown.
    int blink_phase(double now) const {
        return presenter_.uses_blink() && !blink_on(now) ? 0 : 1;
    }
    double next_blink_change(double now) const {
        const double half = blink_period_s / 2;
        return (std::floor(now / half) + 1) * half;
    }
    void present(bool force);
    // When the audio device, open while nothing sounds, is to be closed (infinity: never).
    double speaker_release_s() const {
        return host::closes_idle_audio() && speaker_.is_open()
                   ? std::max(sound_end_s_, bell_end_s_) + speaker_linger_s
                   : infinity;
    }
    void release_idle_speaker(double now) {
        if (now >= speaker_release_s()) speaker_.release();
    }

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
    double bell_end_s_ = 0;

    const Frame* frame_ = nullptr;
    Frame blank_frame_;

    // The window, opened on first need.
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    PictureRect window_rect_;  // the picture in window coordinates (pointer mapping)
    bool pointer_hidden_ = false;
    InputHold held_;  // input that waits until the program has read a change of the buttons
    bool window_closed_ = false;
    // The character screen as it was at the last key press: a last screen that a key has
    // already answered (an error report's "any key") is not held once more.
    bool answered_valid_ = false;
    std::array<TextCell, text_columns * text_rows_character> answered_cells_{};
    int windowed_w_ = surface_width, windowed_h_ = surface_height;  // restored on leaving fullscreen
    int windowed_x_ = 0, windowed_y_ = 0;  // and the place, where the window covers the screen
    bool covering_ = false;  // fullscreen made by the window itself (no window manager)
    DesktopArea desktop_;
    WindowScale window_scale_;
    double window_opened_s_ = 0;
    bool frame_fitted_ = false;

    // What the window shows, rendered again only when something changed.
    SdlPresenter presenter_;
    bool window_dirty_ = true;
    double last_present_s_ = -infinity;
    bool present_pending_ = false;  // a forced present came within a frame interval of the last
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
    presenter_.forget_textures();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlDevice::attach(const Frame* frame) {
    frame_ = frame;
    presenter_.forget_shown();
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
    host::watch_termination();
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
    presenter_.use_renderer(renderer_, SDL_GetRendererInfo(renderer_, &info) == 0 &&
                                           (info.flags & SDL_RENDERER_SOFTWARE) != 0);
    // Started fullscreen where nothing resizes the window: the window covers the screen itself.
    if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 && !host::fullscreen_is_managed(window_)) {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, windowed_w_, windowed_h_);  // the size to come back to
        toggle_covering();
    }
    SDL_StartTextInput();
    update_geometry();
    window_dirty_ = true;
    presenter_.forget_shown();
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
    desktop_.frame_top = top;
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
    if (!full && (covering_ || !host::fullscreen_is_managed(window_))) {
        toggle_covering();
        return;
    }
    if (!full) SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Without a window manager nothing gives the window its size back.
    if (full) SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
    update_geometry();
    window_dirty_ = true;
}

// Fullscreen where nothing resizes the window for it: the window itself is moved over the whole
// screen, and back.
void SdlDevice::toggle_covering() {
    if (!covering_) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) {
            return;
        }
        SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
        SDL_GetWindowPosition(window_, &windowed_x_, &windowed_y_);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
    } else {
        SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
        SDL_SetWindowPosition(window_, windowed_x_, windowed_y_);
    }
    covering_ = !covering_;
    update_geometry();
    window_dirty_ = true;
}

// ---- events

void SdlDevice::handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT) window_closed_ = true;
    // A logout does not wait for answers: the program ends now, not as a window close would.
    if (event.type == SDL_QUIT && host::termination_requested())
        throw ProgramExit{terminated_status};
    if (!frame_fitted_ && event.type == SDL_WINDOWEVENT) fit_frame();
    if (held_.holds(event, input.mouse, elapsed_s())) return;
    apply(event);
}

void SdlDevice::apply(const SDL_Event& event) {
    const std::uint64_t presses = input.keyboard.press_count;
    const int buttons = input.mouse.buttons;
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
            presenter_.forget_textures();
            presenter_.forget_shown();
            window_dirty_ = true;
            break;
        case SdlEventEffect::input:
        case SdlEventEffect::none:
            break;
    }
    held_.handled(buttons, input.mouse, elapsed_s());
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

// Hands on the held input whose turn has come: the events up to the next change of the buttons.
void SdlDevice::release_held_input() {
    SDL_Event event;
    while (held_.next(event, input.mouse, elapsed_s())) apply(event);
}

void SdlDevice::drain_events() {
    if (window_ == nullptr) return;
    release_held_input();
    last_event_poll_s_ = elapsed_s();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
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
    } else {
        release_held_input();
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
        if (now - last_event_poll_s_ >= event_poll_interval_s) {
            drain_events();
        } else {
            release_held_input();
        }
        if (mark_of(input) == before) {
            // A picture that has stood still for a frame interval is compared with what the
            // window shows (and shown if it differs); while both agree the poll may wait for
            // the next event instead of looking again a millisecond later.
            bool unchanged = false;
            if (IdleSchedule::settled(now, last_change_s_, frame_interval_s)) {
                present(true);
                // A present held back by the frame-rate cap is a change still to show.
                unchanged = !present_pending_ && last_change_s_ < now;
            }
            release_idle_speaker(now);
            double until = IdleSchedule::wait_until(now, unchanged, last_change_s_,
                                                    frame_interval_s, next_due_s(now));
            // A change of the buttons that the program has not read yet: it reads the mouse
            // within its next polls, so this one lasts no longer than a poll.
            if (held_.unread(input.mouse, now)) until = std::min(until, now + IdleSchedule::poll_s);
            wait_for_input_until(until);
        }
        deliver_script();
    }
    present(false);
}

// The next time something must happen without input: a script event, a blink of the picture,
// the release of a quiet audio device, the end of a hold on input.
double SdlDevice::next_due_s(double now) const {
    double due = std::min(speaker_release_s(), held_.due_s());
    if (player_ && !player_->used_up()) due = std::min(due, player_->next_time_s());
    if (presenter_.uses_blink()) due = std::min(due, next_blink_change(now));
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
        release_idle_speaker(now);
        double wake = std::min(deadline_s, next_due_s(now));
        if (window_dirty_ || blink_phase(now) != presenter_.presented_phase()) {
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
    const MouseState* pointer = pointer_drawn() ? &input.mouse : nullptr;
    const bool changed = presenter_.take(frame(), pointer);
    if (changed) last_change_s_ = now;
    const int phase = blink_phase(now);
    if (!changed && phase == presenter_.presented_phase() && !window_dirty_) return;
    if (window_dirty_) presenter_.repaint_all();
    presenter_.draw(frame(), pointer, phase);
    last_present_s_ = now;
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
    bell_end_s_ = std::min(bell_end_s_, elapsed_s());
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
    bell_end_s_ = elapsed_s() + bell_duration_s;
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
