/*
 * Computes the times to rest until; the caller does the sleeping, and only PauseDebt keeps state
 * between calls.
 */
#include "platform/pacing.h"

#include <algorithm>
#include <cmath>

namespace kuoppala {

double PauseDebt::add(double now_s, double passes) {
    if (!(passes > 0) || !std::isfinite(passes)) return now_s;
    if (due_s_ < now_s - slack_s) due_s_ = now_s;
    due_s_ += passes * pass_s;
    // Smaller debts stay in due_s_ and add up: by default, two calls of 600 passes at one instant
    // rest 1.2 ms.
    return due_s_ - now_s >= rest_ahead_s_ ? due_s_ : now_s;
}

double IdleSchedule::wait_until(double now_s, bool picture_unchanged, double last_change_s,
                                double frame_interval_s, double next_due_s) {
    const double one_poll = now_s + poll_s;
    if (!picture_unchanged || !settled(now_s, last_change_s, frame_interval_s)) return one_poll;
    return std::max(one_poll, std::min(next_due_s, now_s + longest_wait_s));
}

}  // namespace kuoppala
