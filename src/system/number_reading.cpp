#include "system/number_reading.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/cp437.h"

namespace kuoppala {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

NumberRead read_number(std::string_view text) {
    NumberRead result;
    // The number's characters without blanks, in the form strtod reads.
    std::string number;
    std::size_t position = 0;
    // Index just past the last character that belonged to the number.
    std::size_t end = 0;

    // Next non-blank character, or 0 at the end; `position` then stands on it.
    auto peek = [&]() -> char {
        while (position < text.size() && is_blank(text[position])) ++position;
        return position < text.size() ? text[position] : '\0';
    };
    auto take = [&](char c) {
        number += c;
        ++position;
        end = position;
    };

    char c = peek();
    if (c == '+' || c == '-') take(c);
    bool digits = false;
    while (is_digit(c = peek())) {
        take(c);
        digits = true;
    }
    if (c == '.') {
        take(c);
        while (is_digit(c = peek())) {
            take(c);
            digits = true;
        }
    }
    if (digits && (c == 'E' || c == 'e' || c == 'D' || c == 'd')) {
        ++position;
        end = position;
        std::string exponent = "e";
        c = peek();
        if (c == '+' || c == '-') {
            exponent += c;
            ++position;
            end = position;
        }
        bool exponent_digits = false;
        while (is_digit(c = peek())) {
            exponent += c;
            ++position;
            end = position;
            exponent_digits = true;
        }
        // A marker without digits is an exponent of 0.
        if (exponent_digits) number += exponent;
    }

    if (!digits) {
        // A sign or a point alone is no number.
        return result;
    }
    result.found = true;
    result.consumed = end;
    result.value = std::strtod(number.c_str(), nullptr);
    return result;
}

// The programs never change the floating-point rounding mode, so nearbyint's default
// (to nearest, halves to even) is the rule.
double round_half_even(double value) {
    return std::nearbyint(value);
}

}  // namespace kuoppala
