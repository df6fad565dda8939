// The text tool: one line of text in the stroke font at the cursor, in the entered size and
// colour, two pixels wide, over a two-pixel dark-grey shadow.
#include "editor/course_files.h"
#include "editor/kirj.h"
#include "editor/tools.h"
#include "platform/cp437.h"
#include "screen/console.h"
#include "system/number_reading.h"
#include "system/run_error.h"

namespace kuoppala {

namespace {

void clear_prompt_row(Screen& screen) {
    locate(screen, prompt_row, 1);
    print_text(screen, std::string(78, ' '), true);
    locate(screen, prompt_row, 1);
}

}  // namespace

void text_tool(Screen& screen, EditorState& state) {
    take_snapshot(screen, state);
    clear_prompt_row(screen);
    const std::string text = prompt_input_text(screen, "Teksti: ", false);
    float size = 0;
    do {
        clear_prompt_row(screen);
        size = prompt_input_float(screen, "Koko (1-3): ", false);
    } while (!(size >= 1 && size <= 3));
    clear_prompt_row(screen);
    const float colour_entry = prompt_input_float(screen, cp437("Väri: "), false);

    const int scale = int(round_half_even(double(size) * 4));
    // The font's parameters are 16-bit integers.
    // Only the colour's low 8 bits draw, so a mistyped large number must not end the editor
    // (nor overflow the path language's colour argument).
    const int colour = colour_from_value(colour_entry) & 0xFF;
    const int x = state.cursor_x, y = state.cursor_y;
    write_text(screen, text, x + 1, y + 2, scale, 8, 0);
    write_text(screen, text, x + 2, y + 2, scale, 8, 0);
    write_text(screen, text, x, y, scale, colour, 0);
    write_text(screen, text, x - 1, y, scale, colour, 0);
}

}  // namespace kuoppala
