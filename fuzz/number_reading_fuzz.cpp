// Numbers read from any text, as the game reads its command line and the editor its colour
// prompts: the reading stops inside the text, a text without digits is 0, what was read reads
// the same again on its own, and the command line comes out trimmed and in capitals. The
// game's start-up then takes that command line: help, a list, one course or a random draw end
// in the player prompt, the program's end or one of start-up's own errors, and a draw from the
// default list holds each of its courses at most once.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include <algorithm>
#include <memory>
#include <set>

#include "course/text_file.h"
#include "editor/tools.h"
#include "files/file_access.h"
#include "fuzz_support.h"
#include "game/stages.h"
#include "screen/surface.h"
#include "system/command_line.h"
#include "system/number_reading.h"
#include "system/run_error.h"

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

std::vector<std::string> lines_of(const std::string& name) {
    std::vector<std::string> lines;
    TextReader reader = open_text_file(name);
    while (!at_end_of_file(reader)) lines.push_back(read_text_item(reader));
    return lines;
}

void check_start_up(const std::string& command_line) {
    static HeadlessDevice* device = [] {
        fuzzing::enter_scratch_directory("number-reading");
        fuzzing::write_plain_file("kuoppa.dat", "10\r\n");
        fuzzing::write_plain_file("radat.dat", "A\r\nB\r\n\r\nC\r\n");
        return make_headless_device(HeadlessOptions{}).release();
    }();
    static Screen* screen = [] {
        auto* s = new Screen;
        s->device = device;
        return s;
    }();
    std::filesystem::remove("randomra.ta");
    set_mode(*screen, 12);
    set_mode(*screen, 0);
    auto game = std::make_unique<GameState>();
    game->command_line = command_line;
    fuzzing::type_keys(*device,
                       {"1", "\r"});  // one player (and "not k" to the statistics question)
    try {
        const Stage next = game_start_up(*screen, *game);
        if (next == Stage::begin_turn) {
            check(game->player_count == 1, "start-up went on without its one player");
            check(game->course_count >= 1 && game->course_count <= max_courses,
                  "start-up went on with a course count out of range");
        } else {
            check(next == Stage::end_program && game->exit_status == 0,
                  "start-up ended otherwise than by help or the statistics question");
        }
    } catch (const RunError& failure) {
        static const std::set<int> start_up_errors = {
            error::overflow,      error::subscript_out_of_range, error::file_not_found,
            error::bad_file_mode, error::device_io_error,        error::input_past_end,
            error::bad_file_name, error::permission_denied,      error::path_file_access_error,
            error::path_not_found};
        check(start_up_errors.count(failure.number) == 1, "start-up failed with an odd number",
              std::to_string(failure.number));
    } catch (const ProgramExit& exit) {
        fuzzing::fail_on_exit(exit, "start-up");
    }

    // A draw from the default list: each course at most once, as many as asked while they last.
    const double count = numeric_value(command_line);
    if (count > 0 && command_line.find(' ') == std::string::npos && count < 1e6 &&
        std::filesystem::exists("randomra.ta")) {
        std::vector<std::string> drawn = lines_of("randomra.ta");
        const std::size_t expected = std::min<std::size_t>(3, std::size_t(float(count)));
        check(drawn.size() == expected, "a draw of the wrong size", std::to_string(drawn.size()));
        std::sort(drawn.begin(), drawn.end());
        check(std::adjacent_find(drawn.begin(), drawn.end()) == drawn.end(),
              "a course drawn twice");
        for (const std::string& name : drawn)
            check(name == "A" || name == "B" || name == "C", "a draw of a name not in the list");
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
    check_start_up(line);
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
