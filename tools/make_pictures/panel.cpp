// The status panel under the course: frames for the direction dial and the power bar, the
// labels after which the game prints its status values, and the keys of play, in three boxes.
#include <string>

#include "canvas.h"
#include "pictures.h"
#include "platform/cp437.h"
#include "screen/surface.h"

namespace kuoppala::pictures {

namespace {

constexpr int box_top = 362, box_bottom = 455;
constexpr int label = 7, heading = 3, quiet = 8, key = 14;

// The game prints each value at a cell of the text grid (numbers with a blank in the sign
// position), so each label ends right before its value's column or one cell earlier:
//   row 28: player at column 10, strokes on the hole at 26, strokes so far at 47;
//   row 24: the course name at 41; row 25: "hole / holes" at 41.
// Values run to the right of their columns, so those cells stay black here.

// The stroke: dial and power bar with the player's own figures under them. The game clears
// (11, 388)-(49, 426) for the dial and draws the power bar and its scale inside
// (160, 388)-(170, 428); the frames lie just outside those areas.
void draw_stroke_box(Screen& screen) {
    rounded_box(screen, 3, box_top, 243, box_bottom, quiet);
    print_at(screen, 24, 2, "Suunta", heading);
    bezel(screen, 11, 388, 49, 426, 3);
    for (const auto& [x, y] : {std::pair{30, 386}, {30, 428}, {9, 407}, {51, 407}})
        set_pixel(screen, x, y, 15);

    print_at(screen, 24, 19, "Voima", heading);
    bezel(screen, 160, 388, 170, 428, 3);
    // Power figures beside the bar, level with the bar's top at powers 20, 10 and 1.
    draw_text(screen, 178, 381, "20", quiet);
    draw_text(screen, 178, 400, "10", quiet);
    draw_text(screen, 178, 417, "1", quiet);

    print_at(screen, 28, 2, "Pelaaja:", label);
    print_at(screen, 28, 19, cp437("Lyönti:"), label);
}

void draw_course_box(Screen& screen) {
    rounded_box(screen, 259, box_top, 459, box_bottom, quiet);
    print_at(screen, 24, 35, "Rata:", label);
    print_at(screen, 25, 35, cp437("Reikä:"), label);
    print_at(screen, 28, 38, cp437("Yhteensä:"), label);
}

void draw_keys_box(Screen& screen) {
    rounded_box(screen, 475, box_top, 636, box_bottom, quiet);
    print_at(screen, 24, 66, cp437("Näppäimet"), heading);
    struct KeyLine {
        std::string key;
        std::string meaning;
    };
    const KeyLine lines[] = {
        {"w/s", "voima"}, {"a/q", "suunta"}, {"Enter", cp437("lyönti")}, {"Esc", "lopetus"}};
    int row = 25;
    for (const KeyLine& line : lines) {
        // The dashes line up: each key ends at column 67.
        print_at(screen, row, 68 - int(line.key.size()), line.key, key);
        print_at(screen, row, 68, " - ", quiet);
        print_at(screen, row, 71, line.meaning, label);
        ++row;
    }
}

}  // namespace

void draw_panel(Screen& screen) {
    draw_stroke_box(screen);
    draw_course_box(screen);
    draw_keys_box(screen);
}

}  // namespace kuoppala::pictures
