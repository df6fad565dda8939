// The headless device: a virtual clock in whole nanoseconds that moves only while the program
// waits, the script's events delivered when the clock reaches them, shots and the sound log.
#include "backends/headless/headless_device.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "backends/shots.h"
#include "platform/frame_render.h"
#include "platform/local_time.h"
#include "platform/pacing.h"
#include "platform/program_exit.h"
#include "platform/sound_log.h"

namespace kuoppala {

namespace {

constexpr std::int64_t ns_per_s = 1'000'000'000;
constexpr std::int64_t poll_ns = std::int64_t(IdleSchedule::poll_s * ns_per_s + 0.5);
constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
// No single wait is longer than this (about 115 days); it keeps the clock far from overflow.
constexpr double longest_wait_s = 1e7;

std::int64_t to_ns(double seconds) {
    if (!(seconds > 0)) return 0;
    return std::llround(std::min(seconds, longest_wait_s) * ns_per_s);
}

class VirtualDevice final : public HeadlessDevice, private ScriptActions {
public:
    explicit VirtualDevice(const HeadlessOptions& options)
        : start_time_(options.start_time),
          watcher_(options.watcher),
          more_input_follows_(options.more_input_follows),
          hold_unread_clicks_(options.hold_unread_clicks) {
        if (options.script) player_.emplace(ScriptPlayer{*options.script});
        update_next_event();
        sound_log_ = open_sound_log(options.sound_log_path);
    }

    void feed(const Script& events) override;
    void drop_input() override;
    std::size_t events_left() const override {
        return player_ ? player_->script.events.size() - player_->next : 0;
    }

    void attach(const Frame* frame) override { frame_ = frame; }
    void pump() override { deliver(); }
    void idle_poll() override;
    void wait_input() override;
    void wait_input_for(double seconds) override;
    void sleep(double seconds) override;
    void pause_passes(double passes) override;
    double now_s() override { return static_cast<double>(now_ns_) / ns_per_s; }
    LocalTime local_time() override;
    void queue_tone(int frequency_hz, double duration_s) override;
    void stop_sound() override {
        sound_end_ns_ = std::min(sound_end_ns_, now_ns_);
        if (watcher_ != nullptr) watcher_->sound_stopped(now_s());
    }
    double sound_end_s() override {
        return static_cast<double>(std::max(sound_end_ns_, now_ns_)) / ns_per_s;
    }
    void bell() override {
        log_bell(sound_log_, now_s());
        if (watcher_ != nullptr) watcher_->bell(now_s());
    }
    void finish() override {
        print_final_text_screen(frame());
        close_sound_log(sound_log_);
    }

private:
    void write_shot(const std::string& path) override { write_script_shot(frame(), path); }
    void close_window() override { translate_window_close(input); }

    const Frame& frame() const { return frame_ != nullptr ? *frame_ : blank_frame_; }
    bool used_up() const { return !player_ || player_->used_up(); }
    void update_next_event() {
        next_event_ns_ = used_up()
                             ? never
                             : std::llround(player_->next_time_s() * static_cast<double>(ns_per_s));
        if (holding_ && !used_up()) next_event_ns_ = std::max(next_event_ns_, hold_end_ns_);
    }
    // Delivers the script's events that are due; true when any of them was input.
    bool deliver() {
        if (hold_unread_clicks_) return deliver_held();
        if (now_ns_ < next_event_ns_) return false;
        const bool delivered = deliver_due_events(*player_, now_s(), input, *this);
        update_next_event();
        return delivered;
    }
    // One event at a time: a change of the buttons holds back what follows it.
    bool deliver_held() {
        // The program may have read the mouse since. (Read here only, where the program's input
        // is this device's: an online device lends it its own input for each call.)
        if (holding_ && input.mouse.read_count != read_mark_) holding_ = false;
        update_next_event();
        bool delivered = false;
        while (now_ns_ >= next_event_ns_) {
            const int buttons = input.mouse.buttons;
            delivered = deliver_due_events(*player_, now_s(), input, *this, 1) || delivered;
            // A program that has never read the mouse gets no hold, as in the window.
            if (input.mouse.buttons != buttons && input.mouse.read_count != 0) {
                holding_ = true;
                read_mark_ = input.mouse.read_count;
                hold_end_ns_ = now_ns_ + to_ns(unread_click_hold_s);
            }
            update_next_event();
        }
        return delivered;
    }

    const Frame* frame_ = nullptr;
    Frame blank_frame_;
    std::optional<ScriptPlayer> player_;
    LocalTime start_time_;
    HeadlessWatcher* watcher_;
    bool more_input_follows_;
    bool hold_unread_clicks_;
    bool holding_ = false;  // a change of the buttons the program has not read yet
    std::uint64_t read_mark_ = 0;
    std::int64_t hold_end_ns_ = 0;
    std::int64_t now_ns_ = 0;
    std::int64_t next_event_ns_ = never;
    std::int64_t sound_end_ns_ = 0;
    SoundLog sound_log_;
};

void VirtualDevice::feed(const Script& events) {
    if (!player_) player_.emplace();
    std::vector<ScriptEvent>& queued = player_->script.events;
    // Delivered events are forgotten, so that a device fed for ever stays small.
    queued.erase(queued.begin(), queued.begin() + static_cast<std::ptrdiff_t>(player_->next));
    player_->next = 0;
    // Times are summed in whole nanoseconds, so that they fall on exact instants of the clock.
    const std::int64_t base_ns =
        queued.empty() ? now_ns_ : std::max(now_ns_, to_ns(queued.back().time_s));
    for (ScriptEvent event : events.events) {
        event.time_s = static_cast<double>(base_ns + to_ns(event.time_s)) / ns_per_s;
        queued.push_back(std::move(event));
    }
    update_next_event();
}

void VirtualDevice::drop_input() {
    if (player_) player_->next = player_->script.events.size();
    input.keyboard.keys.clear();
    update_next_event();
}

void VirtualDevice::idle_poll() {
    if (deliver()) return;
    if (used_up() && !more_input_follows_) throw ProgramExit{3};
    now_ns_ += poll_ns;
    deliver();
}

void VirtualDevice::wait_input() {
    if (deliver()) return;
    if (watcher_ != nullptr) watcher_->waiting_for_input();
    for (;;) {
        if (used_up()) throw ProgramExit{3};
        now_ns_ = std::max(now_ns_, next_event_ns_);
        if (deliver()) return;
    }
}

void VirtualDevice::wait_input_for(double seconds) {
    const std::int64_t deadline = now_ns_ + to_ns(seconds);
    if (deliver()) return;
    while (next_event_ns_ <= deadline) {
        now_ns_ = std::max(now_ns_, next_event_ns_);
        if (deliver()) return;
    }
    now_ns_ = deadline;
}

void VirtualDevice::sleep(double seconds) {
    now_ns_ += to_ns(seconds);
    deliver();
}

void VirtualDevice::pause_passes(double passes) {
    if (!(passes > 0) || !std::isfinite(passes)) return;
    now_ns_ += to_ns(passes * PauseDebt::pass_s);
    deliver();
}

LocalTime VirtualDevice::local_time() {
    return local_time_after(start_time_, now_ns_ / (ns_per_s / 100));
}

void VirtualDevice::queue_tone(int frequency_hz, double duration_s) {
    const std::int64_t duration_ns = to_ns(duration_s);
    if (duration_ns == 0) return;
    const std::int64_t start = std::max(now_ns_, sound_end_ns_);
    sound_end_ns_ = start + duration_ns;
    log_tone(sound_log_, static_cast<double>(start) / ns_per_s, frequency_hz, duration_s);
    if (watcher_ != nullptr)
        watcher_->tone(static_cast<double>(start) / ns_per_s, frequency_hz, duration_s);
}

}  // namespace

std::unique_ptr<HeadlessDevice> make_headless_device(const HeadlessOptions& options) {
    return std::make_unique<VirtualDevice>(options);
}

}  // namespace kuoppala
