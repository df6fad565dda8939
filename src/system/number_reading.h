// Reading numbers from text as the programs do: an optional sign, digits, an optional point
// and fraction, an optional exponent, with blanks anywhere skipped; reading stops at the first
// character that cannot continue the number. No number at all gives 0.
#pragma once
#include <cstddef>
#include <string_view>

namespace kuoppala {

struct NumberRead {
    double value = 0.0;
    std::size_t consumed = 0;  // characters taken, blanks included
    bool found = false;        // at least one digit was read
};

NumberRead read_number(std::string_view text);
inline double numeric_value(std::string_view text) {
    return read_number(text).value;
}

// Rounds to the nearest whole number, halves to the even neighbour.
double round_half_even(double value);

}  // namespace kuoppala
