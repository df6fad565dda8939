// No window: a virtual clock that moves only while the program waits, input from a script,
// shots written on the script's request, sounds written to the sound log. Builds on the
// script player, frame_render and the sound log, as the real window does.
// Tests, benchmarks and fuzz targets drive the same device from code: they feed it events as
// the program runs and watch its waits and sounds.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/device.h"
#include "platform/script.h"

namespace kuoppala {

// What a caller may watch of the headless device as it runs (every hook does nothing unless
// overridden). Times are on the device's clock.
struct HeadlessWatcher {
    virtual ~HeadlessWatcher() = default;
    // A blocking wait for input begins (before the clock moves to the next event).
    virtual void waiting_for_input() {}
    // A tone (frequency 0: a rest) was queued to start at `start_s`.
    virtual void tone(double /*start_s*/, int /*frequency_hz*/, double /*duration_s*/) {}
    virtual void bell(double /*at_s*/) {}
    virtual void sound_stopped(double /*at_s*/) {}
};

struct HeadlessOptions {
    std::optional<Script> script;  // no script: every wait for input ends the program (status 3)
    LocalTime start_time;          // KUOPPALA_CLOCK
    std::string sound_log_path;    // KUOPPALA_SOUND_LOG; empty: none
    HeadlessWatcher* watcher = nullptr;  // outlives the device; none: nobody watches
    // Input is fed as it comes (online play): a used-up script never ends a poll.
    bool more_input_follows = false;
    // After a change of the buttons, the input that follows waits until the program has read
    // the mouse (or unread_click_hold_s has passed on the clock), as in the window: input fed
    // from a window's player (online play) keeps a quick click's press and release apart.
    bool hold_unread_clicks = false;
};

class HeadlessDevice : public Device {
public:
    // Appends `events` to the input still to come; their times count from the later of now and
    // the last event already queued, as if the script went on from there.
    virtual void feed(const Script& events) = 0;
    // Drops the input still to come and the keys already queued.
    virtual void drop_input() = 0;
    // How many events are still to come.
    virtual std::size_t events_left() const = 0;
};

std::unique_ptr<HeadlessDevice> make_headless_device(const HeadlessOptions& options);

}  // namespace kuoppala
