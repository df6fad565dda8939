// Aiming and striking: the four controls by key or mouse, the direction dial, the power bar,
// the cursor shape by the pointer's half of the screen, and the strike.
#include "game/aiming.h"

#include <cmath>
#include <cstdlib>

#include "game/ball.h"
#include "game/maus.h"
#include "game/stages.h"
#include "screen/console.h"
#include "screen/sound.h"
#include "screen/surface.h"

namespace kuoppala {

Direction direction_from_angle(float aim_angle) {
    // Every intermediate is a float; the constant is 6.28, not two pi.
    const float t = 360.0f - aim_angle;
    const float r = (90.0f - t) * 6.28f / 360.0f;
    return {std::sin(r), std::cos(r)};
}

PowerBar power_bar(float power) {
    PowerBar bar;
    bar.h = 39.0f - 1.9f * power;
    bar.colour = 4;
    if (bar.h > 10) bar.colour = 12;
    if (bar.h > 20) bar.colour = 14;
    if (bar.h > 30) bar.colour = 2;
    return bar;
}

bool in_power_control(int x, int y) {
    return std::abs(x - 165) < 10 && std::abs(y - 407) < 20;
}
bool in_dial_control(int x, int y) {
    return std::abs(x - 30) < 20 && std::abs(y - 407) < 20;
}

namespace {

void draw_gauges(Screen& screen, const GameState& game) {
    const Direction direction = direction_from_angle(game.aim_angle);
    const float tip_x = -15.0f * direction.dx;
    const float tip_y = -15.0f * direction.dy;
    draw_line(screen, 11, 388, 49, 426, 0, LineShape::filled_box);
    draw_line(screen, 30.0f + tip_x, 407.0f + tip_y, 30, 407, 14);
    draw_ball(screen, 30, 407);

    draw_line(screen, 161, 388, 170, 427, 0, LineShape::filled_box);
    const PowerBar bar = power_bar(game.power);
    draw_line(screen, 160, 428, 160, 418, 2);
    draw_line(screen, 160, 418, 160, 408, 14);
    draw_line(screen, 160, 408, 160, 398, 12);
    draw_line(screen, 160, 398, 160, 388, 4);
    draw_line(screen, 161, 428, 161, 388, 8);
    draw_line(screen, 162, 428, 170, 388.0f + bar.h, bar.colour, LineShape::filled_box);
}

// The four controls, each tested by itself; a control that fired waits for the buttons to be
// let go, so one press changes one setting once.
void apply_controls(Screen& screen, GameState& game) {
    const std::string& key = game.last_key;
    const int x = game.aim_mouse_x;
    const int y = game.aim_mouse_y;
    MouseReading& mouse = game.last_mouse_reading;
    if (key == "w" || (mouse.buttons == 1 && in_power_control(x, y))) {
        game.power = game.power + 1;
        wait_mouse_release(screen, mouse);
    }
    if (key == "s" || (mouse.buttons == 2 && in_power_control(x, y))) {
        game.power = game.power - 1;
        wait_mouse_release(screen, mouse);
    }
    if (key == "a" || (mouse.buttons == 1 && in_dial_control(x, y))) {
        game.aim_angle = game.aim_angle + 5;
        wait_mouse_release(screen, mouse);
    }
    if (key == "q" || (mouse.buttons == 2 && in_dial_control(x, y))) {
        game.aim_angle = game.aim_angle - 5;
        wait_mouse_release(screen, mouse);
    }
}

void wait_for_control(Screen& screen, GameState& game) {
    MouseReading& mouse = game.last_mouse_reading;
    do {
        read_mouse(screen, mouse);
        game.aim_mouse_x = mouse.x;
        game.aim_mouse_y = mouse.y;
        if (game.aim_mouse_y < 350 && game.cursor_shape == CursorShape::pallo) {
            game.cursor_shape = CursorShape::maila;
            set_cursor_shape(screen, game.cursor_shape);
        }
        if (game.aim_mouse_y >= 350 && game.cursor_shape == CursorShape::maila) {
            game.cursor_shape = CursorShape::pallo;
            set_cursor_shape(screen, game.cursor_shape);
        }
        game.last_key = poll_key(screen);
    } while (game.last_key.empty() && mouse.buttons == 0);
}

}  // namespace

Stage aim_and_strike(Screen& screen, GameState& game) {
    for (;;) {
        apply_controls(screen, game);
        hide_mouse_cursor(screen);
        if (game.power > 20) game.power = 20;
        if (game.power < 1) game.power = 1;
        if (game.aim_angle == -5) game.aim_angle = 355;
        if (game.aim_angle == 360) game.aim_angle = 0;
        draw_gauges(screen, game);
        if (game.cursor_shape == CursorShape::none) {
            game.cursor_shape = CursorShape::pallo;
            set_cursor_shape(screen, game.cursor_shape);
        }
        show_mouse_cursor(screen);

        wait_for_control(screen, game);
        if (game.last_key == key_escape) {
            game.exit_status = 0;
            return Stage::end_program;
        }
        if (game.last_key == key_enter ||
            (game.last_mouse_reading.buttons != 0 && game.aim_mouse_y <= 350))
            break;
    }

    hide_mouse_cursor(screen);
    const Direction direction = direction_from_angle(game.aim_angle);
    game.ball_dx = direction.dx;
    game.ball_dy = direction.dy;
    game.motion_steps = 130.0f * game.power;
    sound_tone(screen, 50, 0.3);
    return Stage::roll_ball;
}

}  // namespace kuoppala
