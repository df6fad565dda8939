/*
 * Seeds the generator from a device whose local time the test sets, and checks that equal times
 * give equal sequences, that one hundredth of a second changes them, and that values spread evenly
 * from zero up to but not including one.
 */
#include "screen/random.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen/fake_device.h"

namespace kuoppala {
namespace {

struct ClockDevice : testing::FakeDevice {
    LocalTime time;
    LocalTime local_time() override { return time; }
};

std::vector<float> draws(Screen& screen, int count) {
    std::vector<float> values;
    for (int i = 0; i < count; ++i) values.push_back(random_unit(screen));
    return values;
}

TEST(Random, seeded_from_the_time_of_day_to_the_hundredth) {
    ClockDevice device;
    device.time = LocalTime{2024, 5, 30, 12, 34, 56, 78};
    Screen a, b;
    a.device = b.device = &device;
    seed_random_from_clock(a);
    seed_random_from_clock(b);
    EXPECT_EQ(draws(a, 20), draws(b, 20));

    seed_random_from_clock(a);
    const auto first = draws(a, 20);
    device.time.hundredths = 79;
    seed_random_from_clock(b);
    EXPECT_NE(draws(b, 20), first);
}

TEST(Random, unit_values_are_uniform_in_zero_to_one) {
    ClockDevice device;
    Screen screen;
    screen.device = &device;
    seed_random_from_clock(screen);
    int buckets[10] = {};
    for (float value : draws(screen, 100000)) {
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
        ++buckets[int(value * 10)];
    }
    // With 100000 draws each tenth expects 10000 with a standard deviation of about 95, so a
    // margin of 500 leaves room for chance but catches a real bias.
    for (int count : buckets) {
        EXPECT_GT(count, 9500);
        EXPECT_LT(count, 10500);
    }
}

}  // namespace
}  // namespace kuoppala
