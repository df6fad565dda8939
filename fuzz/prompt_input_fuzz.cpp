// Answers of any content at a prompt: the line parser accepts a line only with one item and
// blanks after it, gives integers in range and never a NaN; and the whole prompt, typed key by
// key with Backspace, Esc, cursor keys and long lines on either screen, keeps the cursor on the
// grid and returns only what the parser accepts.
#include <cmath>
#include <memory>

#include "fuzz_support.h"
#include "screen/console.h"
#include "screen/input_line.h"
#include "screen/surface.h"
#include "system/number_reading.h"

using namespace kuoppala;
using fuzzing::check;

namespace {

bool only_blanks(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

void check_parse(std::string_view line) {
    const ParsedInput text = parse_input_line(line, InputKind::text);
    if (text.outcome == ParsedInput::Outcome::ok) {
        check(line.find(',') == std::string_view::npos || line.find('"') != std::string_view::npos,
              "a text with a comma outside quotes was accepted");
        check(text.text.empty() || text.text.back() != ' ' || line.find('"') != std::string::npos,
              "an unquoted text kept its trailing blank");
    } else {
        check(text.outcome == ParsedInput::Outcome::redo, "a text answer overflowed");
    }

    const ParsedInput integer = parse_input_line(line, InputKind::integer);
    const ParsedInput floating = parse_input_line(line, InputKind::floating);
    const NumberRead read = read_number(line);
    if (integer.outcome == ParsedInput::Outcome::ok) {
        check(only_blanks(line) || (read.found && only_blanks(line.substr(read.consumed))),
              "an integer answer with more than one number was accepted");
        const double expected = only_blanks(line) ? 0 : round_half_even(read.value);
        check(integer.integer == expected, "an integer answer is not the rounded number",
              std::to_string(integer.integer) + " vs " + std::to_string(expected));
    }
    if (floating.outcome == ParsedInput::Outcome::ok) {
        check(std::isfinite(floating.floating), "a floating answer is not finite");
    }
    // One number line is either a number for both kinds or for neither.
    check((integer.outcome == ParsedInput::Outcome::redo) ==
              (floating.outcome == ParsedInput::Outcome::redo),
          "integer and floating targets disagree on what a number is");
}

// The bytes as keys: a prompt of each kind on a screen chosen by the first byte.
void check_prompt(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    static HeadlessDevice* device = make_headless_device(HeadlessOptions{}).release();
    static Screen* screen = [] {
        auto* s = new Screen;
        s->device = device;
        return s;
    }();
    set_mode(*screen, (data[0] & 1) ? 12 : 0);
    clear_screen(*screen);
    const int rows = (data[0] & 1) ? text_rows_graphics : text_rows_character;
    // Start anywhere on the grid, the last cell included.
    locate(*screen, 1 + (data[0] >> 1) % rows, 1 + (size * 7) % text_columns);

    std::vector<std::string> keys;
    for (std::size_t i = 1; i < size; ++i) keys.push_back(fuzzing::key_of_byte(data[i]));
    fuzzing::type_keys(*device, keys);
    try {
        switch ((data[0] >> 5) % 3) {
            case 0:
                (void)prompt_input_text(*screen, "Nimesi: ", false);
                break;
            case 1:
                (void)prompt_input_integer(*screen, "Montako golffaajaa? (max: 9)", true);
                break;
            default:
                check(std::isfinite(prompt_input_float(*screen, "Luku", true)),
                      "the prompt returned a number that is not finite");
                break;
        }
    } catch (const ProgramExit& exit) {
        // The keys ran out before a valid line: the prompt is still asking.
        check(fuzzing::is_end_of_input(exit), "a prompt ended the program");
    }
    check(screen->console.row >= 1 && screen->console.row <= rows, "the cursor left the rows");
    check(screen->console.column >= 1 && screen->console.column <= text_columns + 1,
          "the cursor left the columns");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_parse(std::string_view(reinterpret_cast<const char*>(data), size));
    check_prompt(data, size);
    return 0;
}
