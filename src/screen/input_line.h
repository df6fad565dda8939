// Parsing one typed line for prompted input: skips leading blanks, reads one item (a text up
// to a comma, a quoted text, or a number) and accepts only blanks after it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kuoppala {

enum class InputKind { text, integer, floating };

struct ParsedInput {
    enum class Outcome { ok, redo, overflow } outcome = Outcome::ok;
    std::string text;
    std::int16_t integer = 0;
    float floating = 0.0f;
};

ParsedInput parse_input_line(std::string_view line, InputKind kind);

}  // namespace kuoppala
