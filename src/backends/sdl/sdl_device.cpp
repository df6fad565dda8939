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

#include "backends/sdl/host.h"
#include "backends/sdl/sdl_events.h"
#include "backends/sdl/sdl_presenter.h"
#include "backends/sdl/sdl_speaker.h"
#include "backends/sdl/sdl_window.h"
#include "backends/shots.h"
#include "platform/frame_render.h"
#include "platform/local_time.h"
#include "platform/pacing.h"
#include "platform/program_exit.h"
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
    void stop_sound() override;
    double sound_end_s() override { return std::max(sound_end_s_, elapsed_s()); }
    void bell() override;
    void finish() override;
    void show_status(const std::string& line) override;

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
    std::string window_title() const;
    void hold_final_screen();
    void remember_answered_screen();
    bool final_screen_answered() const;
    void handle(const SDL_Event& event);
    void apply(const SDL_Event& event);
    void release_held_input();
    void drain_events();
    void take_events(bool rate_limited);
    bool deliver_script();
    void pump_all(bool rate_limited);
    bool wait_until(double deadline_s, bool end_when_used_up);
    double next_due_s(double now) const;
    void wait_for_input_until(double until_s);
    void rest_until(double until_s);

    bool blink_on(double now) const { return std::fmod(now, blink_period_s) < blink_period_s / 2; }
    // The layer the window should show now: 0 blinking things hidden, 1 shown.
    int blink_phase(double now) const { return presenter_.uses_blink() && !blink_on(now) ? 0 : 1; }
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
    // Empty polls over a changing picture, where a page rests them a batch at a time.
    PauseDebt poll_debt_{host::poll_batch_s()};
    double last_change_s_ = -infinity;  // when a present last found the picture changed
    double sound_end_s_ = 0;
    double bell_end_s_ = 0;

    const Frame* frame_ = nullptr;
    Frame blank_frame_;

    // The window, opened on first need.
    bool video_ = false;
    std::optional<SdlWindow> window_;
    bool pointer_hidden_ = false;
    InputHold held_;  // input that waits until the program has read a change of the buttons
    bool window_closed_ = false;
    // The character screen as it was at the last key press: a last screen that a key has
    // already answered (an error report's "any key") is not held once more.
    bool answered_valid_ = false;
    std::array<TextCell, text_columns * text_rows_character> answered_cells_{};

    // What the window shows, rendered again only when something changed.
    SdlPresenter presenter_;
    bool window_dirty_ = true;
    std::string status_;  // shown after the program's title
    bool holding_final_screen_ = false;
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
    presenter_.forget_textures();  // before the renderer they belong to
    window_.reset();
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlDevice::attach(const Frame* frame) {
    frame_ = frame;
    presenter_.forget_shown();
}

// ---- the window

void SdlDevice::open_window() {
    if (window_) return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: cannot open a window: %s\n", options_.title.c_str(),
                     SDL_GetError());
        throw ProgramExit{1};
    }
    video_ = true;
    host::watch_termination();
    window_.emplace(WindowRequest{window_title(), options_.scale, options_.fullscreen},
                    elapsed_s());
    presenter_.use_renderer(window_->renderer(), window_->software_renderer());
    SDL_StartTextInput();
    window_dirty_ = true;
    presenter_.forget_shown();
}

std::string SdlDevice::window_title() const {
    return status_.empty() ? options_.title : options_.title + " – " + status_;
}

void SdlDevice::show_status(const std::string& line) {
    if (line == status_) return;
    status_ = line;
    if (window_ && !holding_final_screen_) window_->set_title(window_title());
}

// ---- events

void SdlDevice::handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT) window_closed_ = true;
    // A logout does not wait for answers: the program ends now, not as a window close would.
    if (event.type == SDL_QUIT && host::termination_requested())
        throw ProgramExit{terminated_status};
    if (window_ && !window_->frame_fitted() && event.type == SDL_WINDOWEVENT &&
        window_->fit_frame(elapsed_s())) {
        window_dirty_ = true;
    }
    if (held_.holds(event, input.mouse, elapsed_s())) return;
    apply(event);
}

void SdlDevice::apply(const SDL_Event& event) {
    const std::uint64_t presses = input.keyboard.press_count;
    const int buttons = input.mouse.buttons;
    switch (handle_sdl_event(input, event, window_->picture_rect())) {
        case SdlEventEffect::toggle_fullscreen:
            if (window_->toggle_fullscreen()) window_dirty_ = true;
            break;
        case SdlEventEffect::window_changed:
            window_->update_geometry();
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
        const bool inside = moved && window_->picture_rect().contains(wx, wy);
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
    if (!window_) return;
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

// The window's events, looked at no more often than event_poll_interval_s when
// `rate_limited`; held input whose turn has come goes on at every call.
void SdlDevice::take_events(bool rate_limited) {
    if (!rate_limited || elapsed_s() - last_event_poll_s_ >= event_poll_interval_s) {
        drain_events();
    } else {
        release_held_input();
    }
}

void SdlDevice::pump_all(bool rate_limited) {
    take_events(rate_limited);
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
        take_events(true);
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
        if (host::poll_batch_s() <= 0) {
            host::sleep_s(left);
            return;
        }
        // The polls' milliseconds are paid in one rest once they run a batch ahead.
        const double now = elapsed_s();
        const double rest_until = poll_debt_.add(now, left / PauseDebt::pass_s);
        if (rest_until <= now) return;
        SDL_Event event;
        if (host::wait_event(event, static_cast<int>(std::ceil((rest_until - now) * 1000)))) {
            handle(event);
        }
        drain_events();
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
    host::note_screen(frame().mode == DisplayMode::graphics, frame().text_cursor_shown);
    if (!window_) {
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
    holding_final_screen_ = true;
    if (!options_.held_screen_title.empty()) window_->set_title(options_.held_screen_title);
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
    if (options_.hold_final_text_screen && window_ && !window_closed_ && !player_ &&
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
