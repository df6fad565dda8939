/*
 * Adds the offset on one time line counted in hundredths, then splits the sum into date and clock,
 * so std::chrono carries over midnight, month ends and leap days.
 */
#include "platform/local_time.h"

#include <chrono>

namespace kuoppala {

LocalTime local_time_after(const LocalTime& s, std::int64_t centiseconds) {
    using namespace std::chrono;
    using centis = duration<std::int64_t, std::centi>;
    const sys_days start_day =
        year_month_day{year{s.year}, month{unsigned(s.month)}, day{unsigned(s.day)}};
    const auto start =
        start_day + hours{s.hour} + minutes{s.minute} + seconds{s.second} + centis{s.hundredths};
    const auto later = start + centis{centiseconds};
    // floor rounds to the earlier day even before 1970, so the remainder taken below is never
    // negative.
    const sys_days later_day = floor<days>(later);
    const year_month_day date{later_day};
    const hh_mm_ss<centis> clock{later - later_day};
    LocalTime t;
    t.year = int(date.year());
    t.month = int(unsigned(date.month()));
    t.day = int(unsigned(date.day()));
    t.hour = int(clock.hours().count());
    t.minute = int(clock.minutes().count());
    t.second = int(clock.seconds().count());
    t.hundredths = int(clock.subseconds().count());
    return t;
}

}  // namespace kuoppala
