// Turn start and stroke start: the opening screen before the first turn, the course loaded
// and laid out with its separators, the ball at the start, and the status panel with its values.
#include "course/course_image.h"
#include "game/ball.h"
#include "game/maus.h"
#include "game/stages.h"
#include "screen/block_image.h"
#include "screen/console.h"
#include "screen/memory_image.h"
#include "screen/random.h"
#include "screen/surface.h"

namespace kuoppala {

// Prepares the screen and the game state for a turn, then for each stroke in it. begin_turn picks
// the player and hole, shows the opening screen on the first turn, lays out the course and loads
// the panel picture that begin_stroke draws from. The opening pictures and the course share the
// same two image buffers, so the opening must finish before the course is loaded. Its bands step
// by 2 and turn back at 66 and -2, one step past each limit.
void show_opening_screen(Screen& screen, GameState& game) {
    load_memory_image("kuva.001", game.upper_image_buffer);
    load_memory_image("kuva.002", game.lower_image_buffer);
    put_block(screen, 0, 65, game.upper_image_buffer, PutAction::exclusive_or);
    put_block(screen, 0, 240, game.lower_image_buffer, PutAction::exclusive_or);
    // Two bands sweep the margins back and forth in random colours until a key.
    int p = 0;
    int s = 2;
    for (;;) {
        const int c1 = int(random_unit(screen) * 16);
        const int c2 = int(random_unit(screen) * 16);
        draw_line(screen, 0, p, 640, p + 1, c1, LineShape::box);
        draw_line(screen, 0, p + 415, 640, p + 416, c2, LineShape::box);
        p += s;
        if (p > 64 || p < 0) s = -s;
        if (!poll_key(screen).empty()) break;
    }
    clear_screen(screen);
}

Stage begin_turn(Screen& screen, GameState& game) {
    game.power = 5;
    game.aim_angle = 0;
    // The first turn counts on player 0 and hole 1 coming in. With 2 players, player 2 is followed
    // by 3, which wraps to player 1 on the next hole.
    game.current_player = std::int16_t(game.current_player + 1);
    if (game.current_player > game.player_count) {
        game.current_hole = game.current_hole + 1;
        game.current_player = 1;
    }
    screen.device->set_input_owner(game.current_player, InputMoment::turn);
    set_mode(screen, 12);
    if (game.current_hole == 1 && game.current_player == 1) show_opening_screen(screen, game);

    const std::string& course = game.course_names.at(std::size_t(game.current_hole));
    load_memory_image("kuva.003", game.holed_image);
    load_course_files(course, game.upper_image_buffer, game.lower_image_buffer);
    game.ball_x = start_x;
    game.ball_y = start_y;
    // Exclusive-or gives the picture's own colours only over a blank screen, so this comes before
    // the separators and the ball.
    put_course(screen, game.upper_image_buffer, game.lower_image_buffer, PutAction::exclusive_or);

    const int separators[6][2] = {{349, 8}, {350, 7}, {351, 8}, {465, 8}, {466, 7}, {467, 8}};
    for (const auto& [row, colour] : separators) draw_line(screen, 0, row, 640, row, colour);

    // The background is saved before the ball is drawn, or the saved patch would contain the ball
    // itself.
    capture_ball_background(screen, game, game.ball_x, game.ball_y);
    draw_ball(screen, game.ball_x, game.ball_y);
    // Counts the stroke about to be played, so it starts at 1 rather than 0.
    game.strokes_on_hole[game.current_player] = 1;
    load_memory_image("kuva.004", game.panel_image);
    return Stage::begin_stroke;
}

Stage begin_stroke(Screen& screen, GameState& game) {
    // Overwriting the whole panel wipes the previous stroke's values before the new ones are
    // printed.
    put_block(screen, 0, 352, game.panel_image, PutAction::overwrite);
    const int player = game.current_player;
    const float strokes = game.strokes_on_hole[player];

    locate(screen, 28, 10);
    set_color(screen, 11);
    print_integer(screen, player, true);
    locate(screen, 28, 26);
    set_color(screen, 11);
    print_float(screen, strokes, true);
    locate(screen, 28, 47);
    set_color(screen, 11);
    // The stroke about to be played is not yet counted: with 7 from earlier holes, the first
    // stroke shows 7 and the third 9.
    print_float(screen, game.total_strokes[player] + strokes - 1, true);
    locate(screen, 24, 41);
    set_color(screen, 11);
    print_text(screen, game.course_names.at(std::size_t(game.current_hole)), true);
    locate(screen, 25, 41);
    set_color(screen, 11);
    print_float(screen, game.current_hole);
    print_text(screen, "/");
    print_float(screen, game.course_count, true);

    set_color(screen, 7);
    show_mouse_cursor(screen);
    return Stage::aim_and_strike;
}

}  // namespace kuoppala
