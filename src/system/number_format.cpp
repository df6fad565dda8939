#include "system/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kuoppala {

std::string format_integer(int value) {
    std::string text = value < 0 ? "-" : " ";
    // Work in a wider type so that the most negative value has a magnitude.
    long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    text += std::to_string(magnitude);
    text += ' ';
    return text;
}

std::string format_float(float value) {
    if (std::isnan(value)) return " NaN ";
    std::string text = value < 0 ? "-" : " ";
    if (std::isinf(value)) return text + "INF ";
    if (value == 0.0f) return " 0 ";

    // Seven significant digits, rounded from the exact value of the float.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6e", std::fabs(static_cast<double>(value)));
    // buffer: "D.DDDDDDe+XX"
    std::string digits;
    digits += buffer[0];
    digits.append(buffer + 2, 6);
    int scientific_exponent = std::atoi(buffer + 9);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    // value = digits * 10^e
    const int n = static_cast<int>(digits.size());
    const int e = scientific_exponent - (n - 1);

    if (std::abs(e) <= 7 && n + e <= 7) {
        if (e >= 0) {
            text += digits;
            text.append(e, '0');
        } else if (n + e > 0) {
            text += digits.substr(0, n + e);
            text += '.';
            text += digits.substr(n + e);
        } else {
            // Below 1: no zero before the point.
            text += '.';
            text.append(-(n + e), '0');
            text += digits;
        }
    } else {
        text += digits[0];
        if (n > 1) {
            text += '.';
            text += digits.substr(1);
        }
        char exponent[16];
        std::snprintf(exponent, sizeof exponent, "E%c%02d", scientific_exponent < 0 ? '-' : '+',
                      std::abs(scientific_exponent));
        text += exponent;
    }
    text += ' ';
    return text;
}

}  // namespace kuoppala
