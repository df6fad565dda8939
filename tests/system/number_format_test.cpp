/*
 * Compares the text format_integer and format_float give for a number: a minus or a blank in
 * front, the digits, then one trailing blank.
 */
#include "system/number_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace kuoppala {
namespace {

TEST(NumberFormat, integers_have_a_sign_position_and_a_trailing_blank) {
    const struct {
        int value;
        const char* text;
    } cases[] = {
        {5, " 5 "}, {-3, "-3 "}, {0, " 0 "}, {12, " 12 "}, {32767, " 32767 "}, {-32768, "-32768 "},
    };
    for (const auto& c : cases) EXPECT_EQ(format_integer(c.value), c.text) << c.value;
}

// Plain notation holds while seven digits are enough. 9999999 stays plain but 1e7 needs an eighth
// and turns to 1E+07. Below one, 1e-7 fits in seven decimals, while 1.5e-7 would need eight and
// becomes 1.5E-07. Negative zero prints like zero, without a minus.
TEST(NumberFormat, floats_round_to_seven_significant_digits) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {5.0f, " 5 "},
        {-3.0f, "-3 "},
        {3.5f, " 3.5 "},
        {10.0f / 3.0f, " 3.333333 "},
        {55.0f / 18.0f, " 3.055556 "},
        {2.0f / 3.0f, " .6666667 "},
        {0.5f, " .5 "},
        {-0.5f, "-.5 "},
        {0.1f, " .1 "},
        {0.01f, " .01 "},
        {1e-7f, " .0000001 "},
        {1.5e-7f, " 1.5E-07 "},
        {1e-8f, " 1E-08 "},
        {123.456f, " 123.456 "},
        {1234567.0f, " 1234567 "},
        {9999999.0f, " 9999999 "},
        {1e7f, " 1E+07 "},
        {2e7f, " 2E+07 "},
        {12345678.0f, " 1.234568E+07 "},
        {100.0f, " 100 "},
        {0.0f, " 0 "},
        {-0.0f, " 0 "},
        {std::numeric_limits<float>::max(), " 3.402823E+38 "},
        {-1.25e-20f, "-1.25E-20 "},
    };
    for (const auto& c : cases) EXPECT_EQ(format_float(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace kuoppala
