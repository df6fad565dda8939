/*
 * Turns one line into a ParsedInput, with bad input reported through its outcome instead of an
 * exception raised here. parse_input_line picks the text or the number path by kind; each fills
 * only the field for that kind and leaves the others at their defaults. A failed parse returns a
 * fresh result from redo or overflow, so no partly read value travels with it.
 */
#include "screen/input_line.h"

#include <cmath>

#include "platform/cp437.h"
#include "system/number_reading.h"

namespace kuoppala {

namespace {

bool only_blanks(std::string_view text) {
    for (char c : text)
        if (!is_blank(c)) return false;
    return true;
}

std::size_t skip_blanks(std::string_view text, std::size_t position) {
    while (position < text.size() && is_blank(text[position])) ++position;
    return position;
}

ParsedInput redo() {
    ParsedInput parsed;
    parsed.outcome = ParsedInput::Outcome::redo;
    return parsed;
}

ParsedInput overflow() {
    ParsedInput parsed;
    parsed.outcome = ParsedInput::Outcome::overflow;
    return parsed;
}

ParsedInput parse_text(std::string_view line) {
    ParsedInput parsed;
    std::size_t start = skip_blanks(line, 0);
    std::string_view rest;
    if (start < line.size() && line[start] == '"') {
        // A quoted text may hold commas; an unclosed quote runs to the end of the line.
        const std::size_t close = line.find('"', start + 1);
        if (close == std::string_view::npos) {
            parsed.text = std::string(line.substr(start + 1));
            return parsed;
        }
        // Blanks inside the quotes are kept, unlike those around an unquoted item.
        parsed.text = std::string(line.substr(start + 1, close - start - 1));
        rest = line.substr(close + 1);
    } else {
        std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) comma = line.size();
        std::string_view item = line.substr(start, comma - start);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        parsed.text = std::string(item);
        // The rest starts at the comma itself, so "a,b" ends in redo instead of dropping "b".
        rest = line.substr(comma);
    }
    if (!only_blanks(rest)) return redo();
    return parsed;
}

ParsedInput parse_number(std::string_view line, InputKind kind) {
    ParsedInput parsed;
    double value = 0.0;
    // An empty or blank line skips the reading and counts as 0.
    if (!only_blanks(line)) {
        const NumberRead read = read_number(line);
        if (!read.found || !only_blanks(line.substr(read.consumed))) return redo();
        value = read.value;
    }
    if (kind == InputKind::integer) {
        const double rounded = round_half_even(value);
        // The range is tested after rounding and before the cast, which would be undefined outside
        // it; the negated form also turns NaN into overflow.
        if (!(rounded >= -32768.0 && rounded <= 32767.0)) return overflow();
        parsed.integer = static_cast<std::int16_t>(rounded);
    } else {
        // Values from FLT_MAX up to half a unit above it still round to FLT_MAX.
        const double limit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
        // The limit itself is refused: 2^128 - 2^103 is a tie that would round to infinity.
        if (!(std::fabs(value) < limit)) return overflow();
        parsed.floating = static_cast<float>(value);
    }
    return parsed;
}

}  // namespace

ParsedInput parse_input_line(std::string_view line, InputKind kind) {
    if (kind == InputKind::text) return parse_text(line);
    return parse_number(line, kind);
}

}  // namespace kuoppala
