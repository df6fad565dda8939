// The device: the one contract between the programs and the machine. It presents a Frame,
// delivers input into an InputState, plays tones, keeps the clocks and idles. Backends: sdl/
// (a real window) and headless/ (no window, virtual time, driven by an input script).
// Every wait of either program goes through here, so the device can pump window events and
// present the picture while the program waits.
#pragma once
#include <memory>
#include <string>

#include "platform/frame.h"
#include "platform/input.h"

namespace kuoppala {

struct LocalTime {
    int year = 2000, month = 1, day = 1;
    int hour = 12, minute = 0, second = 0;
    int hundredths = 0;
};

// The moments of a game, as the game tells its device whose input counts.
enum class InputMoment { prompt, turn, standings, summary, pager };

class Device {
public:
    virtual ~Device() = default;

    // The frame that is presented from now on. The device keeps the pointer and reads the
    // frame whenever it presents or writes a shot.
    virtual void attach(const Frame* frame) = 0;

    // Handles pending window and script events and presents if at least one frame interval
    // has passed since the last present. Never blocks; lets no time pass.
    virtual void pump() = 0;

    // A poll found no new input: lets 1 ms pass (real: waits at most 1 ms for an event).
    // Headless: when the script is used up, writes pending shots and ends the program with
    // ProgramExit{3}.
    virtual void idle_poll() = 0;

    // Blocks until new input arrives (a key press, text, a mouse move or button). Presents
    // first. Headless: jumps to the next script event; ProgramExit{3} when the script is used up.
    virtual void wait_input() = 0;

    // Waits until new input arrives or `seconds` have passed, whichever comes first.
    // Headless: jumps to the next event or the deadline; never ends the program.
    virtual void wait_input_for(double seconds) = 0;

    // Lets `seconds` pass without waiting for input (tunes, timed pauses), pumping events.
    virtual void sleep(double seconds) = 0;

    // The ball's pause: `passes` passes of an empty counting loop, one pass lasting 1 us.
    // The debt is paid against the monotonic clock; the device sleeps once it is ahead by
    // 1 ms or more. Values of 0 or less do nothing.
    virtual void pause_passes(double passes) = 0;

    // Monotonic seconds since the device started (headless: virtual time).
    virtual double now_s() = 0;

    // The time of day (headless: the start time of KUOPPALA_CLOCK plus virtual time).
    virtual LocalTime local_time() = 0;

    // Sound: queues a tone of `frequency_hz` (0 = a rest) lasting `duration_s`, starting when
    // the queue runs dry (or now, if it is empty). Returns at once.
    virtual void queue_tone(int frequency_hz, double duration_s) = 0;
    // Silences the speaker and drops every queued tone.
    virtual void stop_sound() = 0;
    // The time (on now_s's clock) at which the queued sounds will have finished.
    virtual double sound_end_s() = 0;
    // The console bell.
    virtual void bell() = 0;

    // Called once when the program ends normally or through ProgramExit: a program that ends
    // on the character screen leaves that screen's text (up to its last non-blank row, UTF-8)
    // on standard output.
    virtual void finish() = 0;

    // From now on only the input of player `seat` (1-9) counts, at `moment` (seat 1 at the
    // prompts, the title, the standings and the pager; the player whose turn it is; the player
    // being summarised). Online devices drop everyone else's input; local devices ignore it.
    virtual void set_input_owner(int /*seat*/, InputMoment /*moment*/) {}

    // A line about the program's session (an online room's seats and connection) for a window
    // to show beside the picture, in its title; empty: none. Devices without a window ignore it.
    virtual void show_status(const std::string& /*line*/) {}

    InputState input;
};

}  // namespace kuoppala
