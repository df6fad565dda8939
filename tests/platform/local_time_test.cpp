/*
 * Adds spans counted in hundredths of a second to calendar times and compares the whole result,
 * from the year down to the hundredths.
 */
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <vector>

namespace kuoppala {
namespace {

// A vector lets one EXPECT_EQ compare the seven fields together and print them when they differ.
std::vector<int> fields(const LocalTime& t) {
    return {t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths};
}

TEST(LocalTime, the_time_later_carries_over_days_months_and_years) {
    struct Case {
        LocalTime start;
        // Needs 64 bits: the span of 365 days is 3'153'600'000, past the largest 32-bit int.
        std::int64_t centiseconds;
        std::vector<int> later;
    };
    // In the second case 6'123'456 hundredths are 17 h 0 min 34.56 s, so noon becomes 05:00:34.56
    // on the next day.
    const Case cases[] = {
        {{2000, 1, 1, 12, 0, 0, 0}, 0, {2000, 1, 1, 12, 0, 0, 0}},
        {{2000, 1, 1, 12, 0, 0, 0}, 6'123'456, {2000, 1, 2, 5, 0, 34, 56}},
        {{1999, 12, 31, 23, 59, 59, 99}, 1, {2000, 1, 1, 0, 0, 0, 0}},
        {{2024, 2, 28, 23, 0, 0, 0}, 360'000, {2024, 2, 29, 0, 0, 0, 0}},  // a leap day
        {{2023, 2, 28, 23, 0, 0, 0}, 360'000, {2023, 3, 1, 0, 0, 0, 0}},
        {{1900, 2, 28, 12, 0, 0, 0}, 8'640'000, {1900, 3, 1, 12, 0, 0, 0}},  // no leap day
        {{2000, 2, 28, 12, 0, 0, 0}, 8'640'000, {2000, 2, 29, 12, 0, 0, 0}},
        {{1960, 6, 15, 8, 30, 0, 50}, 25, {1960, 6, 15, 8, 30, 0, 75}},  // before 1970
        {{2003, 1, 2, 10, 20, 30, 0}, 365LL * 8'640'000, {2004, 1, 2, 10, 20, 30, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fields(local_time_after(c.start, c.centiseconds)), c.later)
            << fields(c.start)[0] << "-" << c.start.month << "-" << c.start.day << " + "
            << c.centiseconds;
    }
}

}  // namespace
}  // namespace kuoppala
