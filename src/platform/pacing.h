// When the real window's device lets time pass: the ball's pauses paid against the clock, so
// the ball rolls at the same speed on every machine, and how long an empty poll may wait for
// the next event, so a program that waits for a key costs next to no processor time. Pure
// arithmetic over times in seconds; the device reads the clock and sleeps.
#pragma once
#include <limits>

namespace kuoppala {

// The pauses of the ball's counting loop, one pass lasting 1 us: the device sleeps once the
// pauses are a millisecond or more ahead of the clock. When they fall far behind (the program
// was busy elsewhere) the schedule starts afresh instead of racing to catch up.
class PauseDebt {
public:
    static constexpr double pass_s = 1e-6;
    static constexpr double sleep_ahead_s = 0.001;
    static constexpr double slack_s = 0.02;

    // `rest_ahead_s`: how far ahead of the clock the pauses run before the device rests.
    explicit PauseDebt(double rest_ahead_s = sleep_ahead_s) : rest_ahead_s_(rest_ahead_s) {}

    // Adds `passes` at time `now_s`; returns the time to rest until, or a time not after
    // `now_s` when no rest is due yet.
    double add(double now_s, double passes);

private:
    double rest_ahead_s_;
    double due_s_ = 0;
};

// An empty poll lets 1 ms pass. While the picture stays as it was presented, the device may
// instead wait in the window system until the next thing that is due (an event of the input
// script, a blink of the cursor), at most `longest_wait_s`: input still ends the wait at once,
// and the wait counts as the time of the polls it replaces. A picture that changed within the
// last frame interval (an animation drawn between polls) keeps the 1 ms polls.
struct IdleSchedule {
    static constexpr double poll_s = 0.001;
    static constexpr double longest_wait_s = 0.25;

    // Whether the picture last changed at least a frame interval before `now_s`: only then is
    // it worth comparing with what the window shows.
    static bool settled(double now_s, double last_change_s, double frame_interval_s) {
        return now_s - last_change_s >= frame_interval_s;
    }
    // The time until which an empty poll at `now_s` waits for input.
    static double wait_until(double now_s, bool picture_unchanged, double last_change_s,
                             double frame_interval_s, double next_due_s);
};

}  // namespace kuoppala
