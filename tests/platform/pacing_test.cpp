#include "platform/pacing.h"

#include <gtest/gtest.h>

namespace kuoppala {
namespace {

TEST(PauseDebt, a_stroke_of_pauses_lasts_its_passes_on_any_machine) {
    // 650 steps of 1540 passes: a fast machine rests whenever a millisecond is due, and the
    // last rest ends exactly at the sum of the pauses, 1.001 s after the first step.
    PauseDebt debt;
    double now = 10.0;
    double rested_until = 0;
    for (int step = 0; step < 650; ++step) {
        const double until = debt.add(now, 1540);
        if (until > now) now = rested_until = until;  // the device rests, then goes on
    }
    EXPECT_NEAR(rested_until - 10.0, 650 * 1540e-6, 1e-9);
    // A slow machine whose steps take 0.5 ms each of their own still ends on the same time.
    PauseDebt slow;
    now = 10.0;
    for (int step = 0; step < 650; ++step) {
        now += 0.0005;
        const double until = slow.add(now, 1540);
        if (until > now) now = until;
    }
    EXPECT_NEAR(now - 10.0, 650 * 1540e-6, 0.0016);
}

TEST(PauseDebt, short_pauses_wait_for_a_millisecond_and_a_long_stall_is_forgiven) {
    PauseDebt debt;
    EXPECT_EQ(debt.add(1.0, 600), 1.0);  // 0.6 ms: not yet
    EXPECT_DOUBLE_EQ(debt.add(1.0, 600), 1.0012);
    // The program was away for a second: the schedule starts afresh from the clock.
    EXPECT_DOUBLE_EQ(debt.add(2.0, 2000), 2.002);
    for (double bad : {0.0, -5.0, 1.0 / 0.0, 0.0 / 0.0}) EXPECT_EQ(debt.add(3.0, bad), 3.0);
}

TEST(PauseDebt, polls_paid_a_frame_at_a_time_keep_their_pace) {
    // A page rests once a frame interval of 1 ms polls is due: the title's bands take the same
    // sixty steps a second, in one rest a frame instead of a rest a poll.
    PauseDebt polls(1.0 / 60);
    double now = 5.0;
    int rests = 0;
    for (int poll = 0; poll < 600; ++poll) {
        const double until = polls.add(now, 1000);
        if (until > now) {
            now = until;
            ++rests;
        }
    }
    // A rest every 17 polls (17 ms is the first whole count past 1/60 s); what is still owed
    // at the end is less than one frame interval.
    EXPECT_EQ(rests, 600 / 17);
    EXPECT_NEAR(now - 5.0, 0.595, 1e-9);
}

TEST(IdleSchedule, waits_long_only_while_the_picture_stands_still) {
    const double frame = 1.0 / 60;
    struct Case {
        bool unchanged;
        double last_change, next_due, expected;
    } cases[] = {
        {false, 0.0, 100.0, 10.001},  // the picture changed since it was presented
        {true, 9.99, 100.0, 10.001},  // an animation drawn between polls
        {true, 5.0, 100.0, 10.25},    // a program waiting for a key: at most a quarter second
        {true, 5.0, 10.1, 10.1},      // until the next event of the script or blink
        {true, 5.0, 10.0002, 10.001}, // never shorter than one poll
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(IdleSchedule::wait_until(10.0, c.unchanged, c.last_change, frame,
                                                  c.next_due),
                         c.expected);
    }
}

}  // namespace
}  // namespace kuoppala
