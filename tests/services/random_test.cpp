/*
 * Checks the random numbers drawn from a screen whose seed comes from its device's clock. A
 * headless device starts at a chosen time, so two screens seeded at the same moment must give the
 * same sequence, and a hundredth of a second later a different one.
 */
#include "services/random.h"

#include <gtest/gtest.h>

#include <vector>

#include "backends/headless/headless_device.h"
#include "screen/screen.h"

namespace kuoppala {
namespace {

std::unique_ptr<HeadlessDevice> device_at(const LocalTime& start) {
    HeadlessOptions options;
    options.start_time = start;
    return make_headless_device(options);
}

std::vector<float> draws(Screen& screen, int count) {
    std::vector<float> values;
    for (int i = 0; i < count; ++i) values.push_back(random_unit(screen));
    return values;
}

TEST(Random, seeded_from_the_time_of_day_to_the_hundredth) {
    const auto device = device_at(LocalTime{2024, 5, 30, 12, 34, 56, 78});
    Screen a, b;
    a.device = b.device = device.get();
    seed_random_from_clock(a);
    seed_random_from_clock(b);
    EXPECT_EQ(draws(a, 20), draws(b, 20));

    seed_random_from_clock(a);
    const auto first = draws(a, 20);
    device->sleep(0.01);  // the next hundredth
    seed_random_from_clock(b);
    EXPECT_NE(draws(b, 20), first);
}

TEST(Random, unit_values_are_uniform_in_zero_to_one) {
    const auto device = device_at(LocalTime{});
    Screen screen;
    screen.device = device.get();
    seed_random_from_clock(screen);
    int buckets[10] = {};
    for (float value : draws(screen, 100000)) {
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
        // The two assertions above keep the index within 0 to 9; a value of 0.37 goes to bucket 3.
        ++buckets[int(value * 10)];
    }
    for (int count : buckets) {
        // An even spread puts 10000 of the 100000 draws in each bucket; the limits allow 5 percent
        // either way.
        EXPECT_GT(count, 9500);
        EXPECT_LT(count, 10500);
    }
}

}  // namespace
}  // namespace kuoppala
