// Numbers read from any text, as the game reads its command line and the editor its colour
// prompts: the reading stops inside the text, a text without digits is 0, what was read reads
// the same again on its own, and the command line comes out trimmed and in capitals.
#include <cmath>
#include <cstring>
#include <vector>

#include "editor/tools.h"
#include "fuzz_support.h"
#include "screen/command_line.h"
#include "screen/number_reading.h"
#include "screen/run_error.h"

using namespace kuoppala;
using fuzzing::check;

namespace {

bool same_number(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

void check_number(std::string_view text) {
    const NumberRead read = read_number(text);
    check(read.consumed <= text.size(), "the reading ran past the text");
    check(!std::isnan(read.value), "a number read as NaN");
    if (!read.found) {
        check(read.value == 0 && read.consumed == 0, "no digits but a value");
        return;
    }
    check(read.consumed > 0, "digits found in nothing");
    // The characters taken are a number by themselves, with the same value.
    const NumberRead again = read_number(text.substr(0, read.consumed));
    check(again.found && again.consumed == read.consumed && same_number(again.value, read.value),
          "the characters taken read differently on their own");
    // Rounding for an integer target lands on a whole number within a half of the value.
    if (std::isfinite(read.value) && std::fabs(read.value) < 1e15) {
        const double rounded = round_half_even(read.value);
        check(rounded == std::floor(rounded) && std::fabs(rounded - read.value) <= 0.5,
              "rounding is not to a neighbouring whole number");
    }
}

// The command tail from arguments split at NUL bytes.
void check_command_line(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments = {"kuoppa"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current += char(data[i]);
        }
    }
    arguments.push_back(current);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string line = read_command_line(int(arguments.size()), argv.data());
    check(line.empty() || line[0] != ' ', "the command line keeps a leading blank");
    for (char c : line) check(!(c >= 'a' && c <= 'z'), "the command line keeps a small letter");
    check_number(line);
}

void check_colour(std::string_view text) {
    try {
        (void)colour_from_text(std::string(text));
    } catch (const RunError& failure) {
        check(failure.number == error::overflow, "a colour answer failed with another number",
              std::to_string(failure.number));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_number(text);
    check_colour(text);
    check_command_line(data, size);
    return 0;
}
