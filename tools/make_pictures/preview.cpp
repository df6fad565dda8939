/*
 * Composes three sample screens from the finished picture files and saves each as an image. The
 * pictures are read back from the current directory, so they must be written there first. The
 * opening screen stands alone, while the turn screen is shot and then gets the holed-ball picture
 * on top, so the last two shots share one Screen and depend on their order.
 */
#include "preview.h"

#include <cmath>
#include <memory>
#include <vector>

#include "backends/shots.h"
#include "files/memory_image.h"
#include "platform/frame_render.h"
#include "screen/block_image.h"
#include "screen/console.h"
#include "screen/surface.h"

namespace kuoppala::pictures {

namespace {

// The capacities passed in repeat those in game_pictures, so a change there is needed at these
// calls too.
std::vector<std::uint8_t> load(const char* name, std::size_t capacity) {
    std::vector<std::uint8_t> buffer(capacity);
    load_memory_image(name, buffer);
    return buffer;
}

std::unique_ptr<Screen> graphics_screen() {
    auto screen = std::make_unique<Screen>();
    set_mode(*screen, 12);
    return screen;
}

// A 4 x 4 square without its corners; (x, y) is the upper left of its middle four pixels.
void draw_ball(Screen& screen, int x, int y) {
    draw_line(screen, x, y - 1, x + 1, y - 1, 15);
    draw_line(screen, x - 1, y, x + 2, y + 1, 15, LineShape::filled_box);
    draw_line(screen, x, y + 2, x + 1, y + 2, 15);
}

// A turn as the game lays it out: a plain course, the separators, the panel, the values and
// the gauges at the given power and direction.
void draw_turn(Screen& screen, float power, float angle) {
    draw_line(screen, 0, 0, 639, 349, 2, LineShape::filled_box);
    draw_line(screen, 20, 20, 619, 330, 7, LineShape::box);
    draw_circle(screen, 520, 260, 6, 0);
    flood_fill(screen, 520, 260, 0, 0);
    for (const auto& [y, c] : {std::pair{349, 8}, {350, 7}, {351, 8}, {465, 8}, {466, 7}, {467, 8}})
        draw_line(screen, 0, y, 640, y, c);
    draw_ball(screen, 79, 54);
    // Goes in before the values and gauges, because it overwrites rows 352-464 where they stand.
    put_block(screen, 0, 352, load("kuva.004", 36174), PutAction::overwrite);

    const auto value_at = [&screen](int row, int column) {
        locate(screen, row, column);
        set_color(screen, 11);
    };
    value_at(28, 10);
    print_integer(screen, 2, true);
    value_at(28, 26);
    print_float(screen, 3, true);
    value_at(28, 47);
    print_float(screen, 14, true);
    value_at(24, 41);
    print_text(screen, "RATA7", true);
    value_at(25, 41);
    print_float(screen, 4);
    print_text(screen, "/");
    print_float(screen, 18, true);

    // The degrees come to angle - 270: at 45, dx is about 0.71 and dy -0.71, so the hand runs from
    // near (19, 418) to the centre.
    const float r = (90 - (360 - angle)) * 6.28f / 360;
    const float dx = std::sin(r), dy = std::cos(r);
    draw_line(screen, 11, 388, 49, 426, 0, LineShape::filled_box);
    draw_line(screen, 30 - 15 * dx, 407 - 15 * dy, 30, 407, 14);
    draw_ball(screen, 30, 407);
    draw_line(screen, 161, 388, 170, 427, 0, LineShape::filled_box);
    // Distance of the bar's top below row 388: power 8 gives 23.8, so it ends near row 412 in
    // colour 14, matching the scale's 408-418 stretch.
    const float h = 39 - 1.9f * power;
    const int bar = h > 30 ? 2 : h > 20 ? 14 : h > 10 ? 12 : 4;
    for (const auto& [y1, y2, c] :
         {std::tuple{428, 418, 2}, {418, 408, 14}, {408, 398, 12}, {398, 388, 4}})
        draw_line(screen, 160, y1, 160, y2, c);
    draw_line(screen, 161, 428, 161, 388, 8);
    draw_line(screen, 162, 428, 170, 388 + h, bar, LineShape::filled_box);
}

}  // namespace

void write_previews(const std::filesystem::path& directory) {
    auto opening = graphics_screen();
    put_block(*opening, 0, 65, load("kuva.001", 56012), PutAction::exclusive_or);
    put_block(*opening, 0, 240, load("kuva.002", 56012), PutAction::exclusive_or);
    // A few sweeps of the coloured bands, as they run before a key is pressed.
    std::mt19937 random(7);
    // Both bands move together, the lower one starting at row 415, just under the second picture.
    int p = 0, s = 2;
    for (int i = 0; i < 200; ++i) {
        draw_line(*opening, 0, p, 640, p + 1, int(random() % 16), LineShape::box);
        draw_line(*opening, 0, p + 415, 640, p + 416, int(random() % 16), LineShape::box);
        p += s;
        if (p > 64 || p < 0) s = -s;
    }
    write_shot(opening->frame, (directory / "opening.png").string());

    auto turn = graphics_screen();
    draw_turn(*turn, 8, 45);
    write_shot(turn->frame, (directory / "turn.png").string());

    // Drawn over the finished turn, so turn.png has to be written before this.
    put_block(*turn, 270, 190, load("kuva.003", 5212), PutAction::overwrite);
    draw_line(*turn, 270, 189, 370, 289, 0, LineShape::box);
    write_shot(turn->frame, (directory / "holed.png").string());
}

}  // namespace kuoppala::pictures
