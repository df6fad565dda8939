// The number format of every number shown or written: a sign position ("-" or a blank), the
// digits, one trailing blank. Floating values show up to 7 significant digits.
#pragma once
#include <string>

namespace kuoppala {

std::string format_integer(int value);  // 5 -> " 5 ", -3 -> "-3 "
std::string format_float(float value);  // 3.5 -> " 3.5 ", 0.5 -> " .5 ", 2e7 -> " 2E+07 "

}  // namespace kuoppala
