// The fills: plain fill and water fill, and the two-colour fill that paints its region in the
// working colour 6 and then replaces every colour-6 pixel of the course with one of the two
// entered colours at random.
#include <climits>
#include <cmath>

#include "editor/course_files.h"
#include "editor/tools.h"
#include "platform/cp437.h"
#include "screen/console.h"
#include "screen/surface.h"
#include "services/random.h"
#include "system/number_reading.h"
#include "system/run_error.h"

namespace kuoppala {

namespace {
constexpr int working_colour = 6;
}  // namespace

int colour_from_text(const std::string& text) {
    return colour_from_value(numeric_value(text));
}

int colour_from_value(double value) {
    const double rounded = round_half_even(value);
    if (rounded >= INT_MIN && rounded <= INT_MAX) return int(rounded);
    // Only the low 8 bits of a colour count when it is drawn. A double this large is a whole
    // number, and fmod of it by 256 is exact; only a number too large to hold has no bits.
    if (!std::isfinite(rounded)) raise_error(error::overflow);
    double low = std::fmod(rounded, 256.0);
    if (low < 0) low += 256.0;
    return int(low);
}

void discard_waiting_keys(Screen& screen) {
    while (!poll_key(screen).empty()) {
    }
}

void two_colour_fill(Screen& screen, EditorState& state) {
    take_snapshot(screen, state);
    locate(screen, prompt_row, 1);
    const std::string first = prompt_input_text(screen, cp437("1. Väri:> "), false);
    locate(screen, prompt_row, 1);
    print_text(screen, std::string(32, ' '), true);
    locate(screen, prompt_row, 1);
    const std::string second = prompt_input_text(screen, cp437("2. Väri:> "), false);
    flood_fill(screen, state.cursor_x, state.cursor_y, working_colour, state.wall_colour);

    const int first_colour = colour_from_text(first);
    const int second_colour = colour_from_text(second);
    for (int py = 0; py < course_rows; ++py) {
        for (int px = 0; px < surface_width; ++px) {
            if (get_pixel(screen, px, py) != working_colour) continue;
            const int r = 1 + int(2.0f * random_unit(screen));
            set_pixel(screen, px, py, r == 1 ? first_colour : second_colour);
        }
    }
}

void fill_tool(Screen& screen, EditorState& state) {
    take_snapshot(screen, state);
    locate(screen, prompt_row, 1);
    const std::string entered = prompt_input_text(screen, cp437("Täyttöväri:> "), false);
    flood_fill(screen, state.cursor_x, state.cursor_y, colour_from_text(entered),
               state.wall_colour);
}

void water_fill_tool(Screen& screen, EditorState& state) {
    take_snapshot(screen, state);
    flood_fill(screen, state.cursor_x, state.cursor_y, water_colour, water_colour);
}

}  // namespace kuoppala
