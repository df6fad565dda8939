/*
 * Feeds literal input lines to parse_input_line as text, integer and floating items and checks the
 * outcome it reports. Each test walks a table and compares the parsed value only where ok is
 * expected, so the value column of a redo or overflow row is not read. An empty line is ok for all
 * three kinds and gives empty text or zero.
 */
#include "screen/input_line.h"

#include <gtest/gtest.h>

namespace kuoppala {
namespace {

using Outcome = ParsedInput::Outcome;

// Blanks outside the quotes are trimmed and those inside are kept. A comma outside quotes, or more
// text after the closing quote, asks for a redo, while a missing closing quote is accepted.
TEST(InputLine, text_items) {
    const struct {
        const char* line;
        Outcome outcome;
        const char* text;
    } cases[] = {
        {"Pekka", Outcome::ok, "Pekka"},
        {"   Pekka   ", Outcome::ok, "Pekka"},
        {"Pekka Virtanen", Outcome::ok, "Pekka Virtanen"},
        {"", Outcome::ok, ""},
        {"\"a, b\"", Outcome::ok, "a, b"},
        {"  \" a \"  ", Outcome::ok, " a "},
        {"\"open", Outcome::ok, "open"},
        {"a,b", Outcome::redo, ""},
        {"a,", Outcome::redo, ""},
        {",", Outcome::redo, ""},
        {"\"a\" b", Outcome::redo, ""},
        {"\"a\",b", Outcome::redo, ""},
        {"r\x84t\x84", Outcome::ok, "r\x84t\x84"},
    };
    for (const auto& c : cases) {
        const ParsedInput parsed = parse_input_line(c.line, InputKind::text);
        EXPECT_EQ(parsed.outcome, c.outcome) << c.line;
        if (c.outcome == Outcome::ok) {
            EXPECT_EQ(parsed.text, c.text) << c.line;
        }
    }
}

TEST(InputLine, integer_items) {
    // Halves round to even, so 2.5 gives 2. 32767.5 would round to 32768, past the 16-bit range,
    // and is an overflow; malformed text is a redo instead. Blanks between digits are dropped.
    const struct {
        const char* line;
        Outcome outcome;
        int value;
    } cases[] = {
        {"3", Outcome::ok, 3},           {"", Outcome::ok, 0},
        {"   ", Outcome::ok, 0},         {"3.6", Outcome::ok, 4},
        {"2.5", Outcome::ok, 2},         {"-2.5", Outcome::ok, -2},
        {" 1 2 ", Outcome::ok, 12},      {"32767", Outcome::ok, 32767},
        {"-32768", Outcome::ok, -32768}, {"32767.5", Outcome::overflow, 0},
        {"32768", Outcome::overflow, 0}, {"-32769", Outcome::overflow, 0},
        {"1E10", Outcome::overflow, 0},  {"abc", Outcome::redo, 0},
        {"3x", Outcome::redo, 0},        {"3,4", Outcome::redo, 0},
        {"-", Outcome::redo, 0},
    };
    for (const auto& c : cases) {
        const ParsedInput parsed = parse_input_line(c.line, InputKind::integer);
        EXPECT_EQ(parsed.outcome, c.outcome) << c.line;
        if (c.outcome == Outcome::ok) {
            EXPECT_EQ(parsed.integer, c.value) << c.line;
        }
    }
}

TEST(InputLine, floating_items) {
    // 3.4028235E+38 is the largest finite float, so 3.5E+38 overflows. D works as an exponent
    // letter too, and a second decimal point is a redo.
    const struct {
        const char* line;
        Outcome outcome;
        float value;
    } cases[] = {
        {"3.25", Outcome::ok, 3.25f},         {"", Outcome::ok, 0.0f},
        {"-1e3", Outcome::ok, -1000.0f},      {"3.4028235E+38", Outcome::ok, 3.4028235e38f},
        {"3.5E+38", Outcome::overflow, 0.0f}, {"1D400", Outcome::overflow, 0.0f},
        {"1.5.", Outcome::redo, 0.0f},
    };
    for (const auto& c : cases) {
        const ParsedInput parsed = parse_input_line(c.line, InputKind::floating);
        EXPECT_EQ(parsed.outcome, c.outcome) << c.line;
        if (c.outcome == Outcome::ok) {
            EXPECT_EQ(parsed.floating, c.value) << c.line;
        }
    }
}

}  // namespace
}  // namespace kuoppala
