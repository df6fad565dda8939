// Aiming and striking: the four controls by key or mouse, the direction dial, the power bar,
// the cursor shape by the pointer's half of the screen, and the strike.
#include "game/aiming.h"

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "game/ball.h"
#include "game/maus.h"
#include "game/stages.h"
#include "screen/console.h"
#include "screen/surface.h"
#include "services/sound.h"

namespace kuoppala {

namespace {

// The unit direction of every angle the aim takes, 0 to 355 degrees in steps of 5: (sin r, cos r)
// of r = (90 - (360 - angle)) * 6.28 / 360, every intermediate a float (the constant is 6.28,
// not two pi), as the native build's C library rounds them. The game holds them as numbers
// because maths libraries round some of them differently in the last place (45 degrees in the
// browser's), and a stroke must roll alike in every build and on every machine.
// clang-format off
const std::array<Direction, 72> aim_directions = {{
    {0x1.ffffap-1f, -0x1.391f86p-9f},  // 0
    {0x1.fdf216p-1f, -0x1.6e8e48p-4f},  // 5
    {0x1.f80406p-1f, -0x1.684512p-3f},  // 10
    {0x1.ee40f6p-1f, -0x1.0b4304p-2f},  // 15
    {0x1.e0bbeep-1f, -0x1.605b32p-2f},  // 20
    {0x1.cf8f3ap-1f, -0x1.b2c592p-2f},  // 25
    {0x1.badc48p-1f, -0x1.00f0dep-1f},  // 30
    {0x1.a2cb56p-1f, -0x1.268ae8p-1f},  // 35
    {0x1.878b52p-1f, -0x1.49e79cp-1f},  // 40
    {0x1.695132p-1f, -0x1.6ac23cp-1f},  // 45
    {0x1.4857e2p-1f, -0x1.88dac4p-1f},  // 50
    {0x1.24df72p-1f, -0x1.a3f6b4p-1f},  // 55
    {0x1.fe59f6p-2f, -0x1.bbe14p-1f},  // 60
    {0x1.af13b6p-2f, -0x1.d06bdcp-1f},  // 65
    {0x1.5c867ep-2f, -0x1.e16e86p-1f},  // 70
    {0x1.0752eep-2f, -0x1.eec82ap-1f},  // 75
    {0x1.603d92p-3f, -0x1.f85eccp-1f},  // 80
    {0x1.5e4fa8p-4f, -0x1.fe1fcp-1f},  // 85
    {-0x1.a17a16p-10f, -0x1.ffffd6p-1f},  // 90
    {-0x1.6b4ec6p-4f, -0x1.fdfb62p-1f},  // 95
    {-0x1.66aa42p-3f, -0x1.f81656p-1f},  // 100
    {-0x1.0a7966p-2f, -0x1.ee5c2ep-1f},  // 105
    {-0x1.5f9724p-2f, -0x1.e0dfdp-1f},  // 110
    {-0x1.b20892p-2f, -0x1.cfbb7ep-1f},  // 115
    {-0x1.009694p-1f, -0x1.bb109cp-1f},  // 120
    {-0x1.26358p-1f, -0x1.a3075cp-1f},  // 125
    {-0x1.4997c2p-1f, -0x1.87ce8cp-1f},  // 130
    {-0x1.6a788ap-1f, -0x1.699b2p-1f},  // 135
    {-0x1.8897dp-1f, -0x1.48a7ecp-1f},  // 140
    {-0x1.a3bafap-1f, -0x1.253504p-1f},  // 145
    {-0x1.bbad32p-1f, -0x1.ff0eeap-2f},  // 150
    {-0x1.d03fep-1f, -0x1.afd10cp-2f},  // 155
    {-0x1.e14af6p-1f, -0x1.5d4ac6p-2f},  // 160
    {-0x1.eead4ap-1f, -0x1.081c98p-2f},  // 165
    {-0x1.f84cdp-1f, -0x1.61d8ccp-3f},  // 170
    {-0x1.fe16cap-1f, -0x1.618f64p-4f},  // 175
    {-0x1.fffff6p-1f, 0x1.a17a2p-11f},  // 180
    {-0x1.fe049ap-1f, 0x1.680f14p-4f},  // 185
    {-0x1.f82894p-1f, 0x1.650f14p-3f},  // 190
    {-0x1.ee774ap-1f, 0x1.09afdcp-2f},  // 195
    {-0x1.e1039ap-1f, 0x1.5ed31p-2f},  // 200
    {-0x1.cfe7b4p-1f, 0x1.b14b72p-2f},  // 205
    {-0x1.bb44ep-1f, 0x1.003c3ep-1f},  // 210
    {-0x1.a3434ep-1f, 0x1.25e00cp-1f},  // 215
    {-0x1.8811b2p-1f, 0x1.4947dep-1f},  // 220
    {-0x1.69e4fep-1f, 0x1.6a2ecap-1f},  // 225
    {-0x1.48f7ecp-1f, 0x1.8854cap-1f},  // 230
    {-0x1.258a9p-1f, 0x1.a37f2cp-1f},  // 235
    {-0x1.ffc3bep-2f, 0x1.bb7912p-1f},  // 240
    {-0x1.b08e4ap-2f, 0x1.d013d2p-1f},  // 245
    {-0x1.5e0efp-2f, 0x1.e12752p-1f},  // 250
    {-0x1.08e642p-2f, 0x1.ee9254p-1f},  // 255
    {-0x1.6373fap-3f, 0x1.f83abcp-1f},  // 260
    {-0x1.64cf36p-4f, 0x1.fe0dbcp-1f},  // 265
    {0x0p+0f, 0x1p+0f},  // 270
    {0x1.64cf36p-4f, 0x1.fe0dbcp-1f},  // 275
    {0x1.6373fap-3f, 0x1.f83abcp-1f},  // 280
    {0x1.08e642p-2f, 0x1.ee9254p-1f},  // 285
    {0x1.5e0efp-2f, 0x1.e12752p-1f},  // 290
    {0x1.b08e4ap-2f, 0x1.d013d2p-1f},  // 295
    {0x1.ffc3bep-2f, 0x1.bb7912p-1f},  // 300
    {0x1.258a9p-1f, 0x1.a37f2cp-1f},  // 305
    {0x1.48f7ecp-1f, 0x1.8854cap-1f},  // 310
    {0x1.69e4fep-1f, 0x1.6a2ecap-1f},  // 315
    {0x1.8811b2p-1f, 0x1.4947dep-1f},  // 320
    {0x1.a3434ep-1f, 0x1.25e00cp-1f},  // 325
    {0x1.bb44ep-1f, 0x1.003c3ep-1f},  // 330
    {0x1.cfe7b4p-1f, 0x1.b14b72p-2f},  // 335
    {0x1.e1039ap-1f, 0x1.5ed31p-2f},  // 340
    {0x1.ee774ap-1f, 0x1.09afdcp-2f},  // 345
    {0x1.f82894p-1f, 0x1.650f14p-3f},  // 350
    {0x1.fe049ap-1f, 0x1.680f14p-4f},  // 355
}};
// clang-format on

}  // namespace

// The angle divided by 5 is the table index: 45 gives step 9. For 47 the step is also 9, but 9 * 5
// is not 47, so it throws instead of rounding to a neighbour.
Direction direction_from_angle(float aim_angle) {
    const int step = int(aim_angle) / 5;
    // The range test is needed besides the multiple-of-5 test: -5 and 360 are multiples too, and
    // would index entries -1 and 72 of a table that ends at 71.
    if (!(aim_angle >= 0 && aim_angle <= 355) || float(step * 5) != aim_angle)
        throw std::logic_error("no aim direction at " + std::to_string(aim_angle) + " degrees");
    return aim_directions[std::size_t(step)];
}

// The height is measured from the top, so more power means a smaller h: power 1 gives 37.1 and
// colour 2, power 20 gives about 1 and colour 4.
PowerBar power_bar(float power) {
    PowerBar bar;
    bar.h = 39.0f - 1.9f * power;
    bar.colour = 4;
    // Each later test overrides the one before, so the thresholds must rise. Power 5 gives h =
    // 29.5, which passes the first two and ends with colour 14.
    if (bar.h > 10) bar.colour = 12;
    if (bar.h > 20) bar.colour = 14;
    if (bar.h > 30) bar.colour = 2;
    return bar;
}

// The comparisons are strict, so the area is columns 156 to 174 and rows 388 to 426. The dial's
// area ends at column 49, so one press can't work on both.
bool in_power_control(int x, int y) {
    return std::abs(x - 165) < 10 && std::abs(y - 407) < 20;
}
bool in_dial_control(int x, int y) {
    return std::abs(x - 30) < 20 && std::abs(y - 407) < 20;
}

namespace {

// Redraws both gauges from the state. The aim angle must already be wrapped to 0 to 355, or
// direction_from_angle throws.
void draw_gauges(Screen& screen, const GameState& game) {
    const Direction direction = direction_from_angle(game.aim_angle);
    // The needle points away from the strike: at 0 degrees, a strike to the right, its tip lies
    // near column 15, left of the ball at column 30.
    const float tip_x = -15.0f * direction.dx;
    const float tip_y = -15.0f * direction.dy;
    draw_line(screen, 11, 388, 49, 426, 0, LineShape::filled_box);
    draw_line(screen, 30.0f + tip_x, 407.0f + tip_y, 30, 407, 14);
    draw_ball(screen, 30, 407);

    // Clears the old bar first; otherwise a taller one would still show above the new one after
    // the power is lowered.
    draw_line(screen, 161, 388, 170, 427, 0, LineShape::filled_box);
    const PowerBar bar = power_bar(game.power);
    // The scale's four bands of ten rows use the same limits as power_bar: h over 30 puts the
    // bar's top below row 418, in the band of colour 2.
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
    // Key and mouse are what the last wait_for_control left. Power and angle may step out of range
    // here; aim_and_strike corrects them before they are drawn or used.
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

// Polls until there is a key or a pressed button, and leaves both in the game state for the caller
// and the next apply_controls.
void wait_for_control(Screen& screen, GameState& game) {
    MouseReading& mouse = game.last_mouse_reading;
    do {
        read_mouse(screen, mouse);
        game.aim_mouse_x = mouse.x;
        game.aim_mouse_y = mouse.y;
        // The shape is set only when the pointer crosses row 350, not on every poll. Neither test
        // matches CursorShape::none, so aim_and_strike must load the first shape before this wait.
        if (game.aim_mouse_y < 350 && game.cursor_shape == CursorShape::pallo) {
            game.cursor_shape = CursorShape::maila;
            set_cursor_shape(screen, game.cursor_shape);
        }
        if (game.aim_mouse_y >= 350 && game.cursor_shape == CursorShape::maila) {
            game.cursor_shape = CursorShape::pallo;
            set_cursor_shape(screen, game.cursor_shape);
        }
        // Overwrites the key on every poll, with an empty text when none is waiting, so a key
        // already applied isn't applied again.
        game.last_key = poll_key(screen);
    } while (game.last_key.empty() && mouse.buttons == 0);
}

}  // namespace

// Each pass applies the input of the previous wait, corrects the ranges, redraws the gauges and
// waits again. The first pass therefore works on the key and mouse reading kept from before this
// stage.
Stage aim_and_strike(Screen& screen, GameState& game) {
    for (;;) {
        apply_controls(screen, game);
        hide_mouse_cursor(screen);
        if (game.power > 20) game.power = 20;
        if (game.power < 1) game.power = 1;
        // Exact comparison works because the angle moves in steps of 5, which a float holds
        // exactly. 355 + 5 wraps to 0 and 0 - 5 to 355; without this direction_from_angle would
        // throw.
        if (game.aim_angle == -5) game.aim_angle = 355;
        if (game.aim_angle == 360) game.aim_angle = 0;
        draw_gauges(screen, game);
        // Happens once per game state, as the shape never returns to none here; later strokes keep
        // the shape last set.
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
        // A press of either button at row 350 or above strikes. One further down goes round the
        // loop, where apply_controls tests it against the gauges.
        if (game.last_key == key_enter ||
            (game.last_mouse_reading.buttons != 0 && game.aim_mouse_y <= 350))
            break;
    }

    hide_mouse_cursor(screen);
    const Direction direction = direction_from_angle(game.aim_angle);
    game.ball_dx = direction.dx;
    game.ball_dy = direction.dy;
    // Power 5 gives 650 steps. In roll_ball step i moves the ball (n - i) / n of the unit
    // direction, so an undisturbed roll covers (n - 1) / 2, here 324.5 pixels.
    game.motion_steps = 130.0f * game.power;
    sound_tone(screen, 50, 0.3);
    return Stage::roll_ball;
}

}  // namespace kuoppala
