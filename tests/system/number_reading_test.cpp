/*
 * Checks how read_number takes a number from the front of a text, reporting its value, the
 * characters used and whether there was one, and how round_half_even settles ties.
 */
#include "system/number_reading.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kuoppala {
namespace {

TEST(NumberReading, reads_a_number_skipping_blanks_anywhere) {
    const struct {
        const char* text;
        double value;
        std::size_t consumed;
        bool found;
    } cases[] = {
        {"5", 5, 1, true},          {"5 12.LST", 512, 5, true},  // the point ends at "L"
        {"  -3", -3, 4, true},      {"+ 7", 7, 3, true},        {"12.5", 12.5, 4, true},
        {".25", 0.25, 3, true},     {"1e3", 1000, 3, true},     {"1D-2", 0.01, 4, true},
        {"2.5E +1x", 25, 7, true},  {"7E", 7, 2, true},   // a marker without digits adds nothing
        {"3\t\r\n4", 34, 5, true},  {"4-5", 4, 1, true},  // a second sign ends it
        {"1.2.3", 1.2, 3, true},    {"", 0, 0, false},          {"abc", 0, 0, false},
        {"-", 0, 0, false},         {".", 0, 0, false},         {"E5", 0, 0, false},
        {"RADAT.DAT", 0, 0, false},
    };
    for (const auto& c : cases) {
        // Blanks count as consumed: "2.5E +1x" uses seven characters, up to the x, and gives 25.
        const NumberRead read = read_number(c.text);
        EXPECT_DOUBLE_EQ(read.value, c.value) << c.text;
        EXPECT_EQ(read.found, c.found) << c.text;
        // Without a number only the value, 0, and the found flag are fixed; the consumed count is
        // left open.
        if (c.found) {
            EXPECT_EQ(read.consumed, c.consumed) << c.text;
        }
    }
}

TEST(NumberReading, huge_exponents_give_infinity_not_a_crash) {
    EXPECT_TRUE(std::isinf(read_number("1E99999").value));
    EXPECT_EQ(read_number("1E-99999").value, 0.0);
}

// A tie goes to the even neighbour, so 2.5 falls to 2 and 3.5 rises to 4. For -0.5 a negative zero
// also passes, as it compares equal to 0.
TEST(NumberReading, round_half_even) {
    const struct {
        double value, rounded;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {3.6, 4}, {0.49, 0}, {-2.5, -2}};
    for (const auto& c : cases) EXPECT_EQ(round_half_even(c.value), c.rounded) << c.value;
}

}  // namespace
}  // namespace kuoppala
