/*
 * Draws the screens and writes the data files that the game tests start from, using the game's own
 * drawing and saving functions, so the files have the layout those functions produce. The file
 * writers draw on a throwaway screen, capture the block or course from it and save that under a
 * name relative to the current directory. A test therefore enters its temporary directory before
 * it calls them. The four pictures are plain boxes, each in its own colour.
 */
#include "game_support.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "course/course_image.h"
#include "files/memory_image.h"
#include "game/ball.h"
#include "screen/block_image.h"
#include "screen/surface.h"
#include "support/test_screen.h"

using namespace kuoppala;

namespace game_test {

Game::Game(const std::string& script_text, const LocalTime& start)
    : HeadlessScreen(script_text, start), state(std::make_unique<GameState>()) {}

void lay_out_course(Game& game, int ground) {
    Screen& screen = game.s();
    GameState& state = game.g();
    set_mode(screen, 12);
    draw_line(screen, 0, 0, 639, 348, ground, LineShape::filled_box);
    const int separators[6][2] = {{349, 8}, {350, 7}, {351, 8}, {465, 8}, {466, 7}, {467, 8}};
    for (const auto& [row, colour] : separators) draw_line(screen, 0, row, 640, row, colour);
    state.ball_x = start_x;
    state.ball_y = start_y;
    // Captured before the ball is drawn; the other way round the saved background would hold the
    // ball itself.
    capture_ball_background(screen, state, state.ball_x, state.ball_y);
    draw_ball(screen, state.ball_x, state.ball_y);
}

namespace {

void write_block_file(const std::string& name, int width, int height, int colour) {
    auto screen = kuoppala::testing::graphics_screen();
    draw_line(*screen, 0, 0, width - 1, height - 1, colour, LineShape::filled_box);
    std::vector<std::uint8_t> buffer(block_image_size(width, height));
    get_block(*screen, 0, 0, width - 1, height - 1, buffer);
    save_memory_image(name, buffer, buffer.size());
}

}  // namespace

// Binary mode keeps each CR LF pair as it is; a file that cannot be opened gives an empty string.
std::string read_text(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_course_files(const std::string& name, int ground) {
    auto screen = kuoppala::testing::graphics_screen();
    draw_line(*screen, 0, 0, 639, 349, ground, LineShape::filled_box);
    draw_line(*screen, 2, 2, 637, 347, 7, LineShape::box);
    auto upper = std::make_unique<CourseBuffer>();
    auto lower = std::make_unique<CourseBuffer>();
    capture_course(*screen, *upper, *lower);
    save_course_files(name, *upper, *lower);
}

void write_game_pictures() {
    write_block_file("kuva.001", 640, 175, 1);
    write_block_file("kuva.002", 640, 175, 4);
    write_block_file("kuva.003", 100, 100, 14);
    write_block_file("kuva.004", 640, 113, 6);
}

}  // namespace game_test
