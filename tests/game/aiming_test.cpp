/*
 * Plays scripted keys and mouse presses into the aiming stage and checks the arithmetic beneath
 * it: angle to direction, power to bar height and colour, and the areas that react to a press. The
 * tests that aim build a Game from a script, lay out the course, show the mouse cursor and then
 * call aim_and_strike, which takes input until a strike or Esc and returns the next stage. Power
 * and angle live in the game state; the strike turns them into ball_dx, ball_dy and motion_steps
 * for the roll.
 */
#include "game/aiming.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/maus.h"
#include "game/mouse_input.h"
#include "game/stages.h"
#include "game_support.h"
#include "platform/program_exit.h"
#include "screen/surface.h"

using namespace kuoppala;
using game_test::Game;
using game_test::lay_out_course;

// An angle a becomes t = 360 - a and r = (90 - t) * 6.28 / 360, with dx = sin r and dy = cos r.
// Since 6.28 is a little less than two pi, of these angles only 270 comes out exact, where r is 0.
// At angle 0, r is -4.71, which leaves dy at -0.0024: slightly up, as rows grow downwards.
TEST(Aiming, direction_uses_the_constant_6_28) {
    struct Case {
        float angle, dx, dy;
    };
    const Case cases[] = {
        {0, 0.9999971f, -0.0023889f},    // to the right, slightly up
        {90, -0.0015925f, -0.9999987f},  // up
        {180, -0.9999997f, 0.0007963f},  // left
        {270, 0, 1},                     // straight down, exactly
        {45, 0.7056976f, -0.7085131f},
    };
    for (const Case& c : cases) {
        const Direction d = direction_from_angle(c.angle);
        EXPECT_NEAR(d.dx, c.dx, 2e-7) << c.angle;
        EXPECT_NEAR(d.dy, c.dy, 2e-7) << c.angle;
    }
    EXPECT_EQ(direction_from_angle(270).dx, 0.0f);
    EXPECT_EQ(direction_from_angle(270).dy, 1.0f);
}

TEST(Aiming, every_dial_angle_has_the_direction_of_the_float_sine_and_cosine) {
    // The directions are kept as a table so that every host rolls alike; natively they are
    // exactly what the float functions give.
    for (int angle = -5; angle <= 360; angle += 5) {
        const float t = 360.0f - float(angle);
        const float r = (90.0f - t) * 6.28f / 360.0f;
        const Direction d = direction_from_angle(float(angle));
        // There is no tolerance here: a direction that is off in its last bit fails, because such
        // a difference would be carried through a whole roll.
        EXPECT_EQ(d.dx, std::sin(r)) << angle;
        EXPECT_EQ(d.dy, std::cos(r)) << angle;
    }
}

TEST(Aiming, power_bar_follows_the_table_row_for_row) {
    struct Row {
        int power;
        float h;
        int colour;
        int top;
    };
    // The heights follow 39 - 1.9 * power: 37.1 at power 1 and 1.0 at power 20. The colour changes
    // at powers 5, 10 and 16.
    const Row rows[] = {
        {1, 37.1f, 2, 425},   {2, 35.2f, 2, 423},   {3, 33.3f, 2, 421},   {4, 31.4f, 2, 419},
        {5, 29.5f, 14, 418},  {6, 27.6f, 14, 416},  {7, 25.7f, 14, 414},  {8, 23.8f, 14, 412},
        {9, 21.9f, 14, 410},  {10, 20.0f, 12, 408}, {11, 18.1f, 12, 406}, {12, 16.2f, 12, 404},
        {13, 14.3f, 12, 402}, {14, 12.4f, 12, 400}, {15, 10.5f, 12, 398}, {16, 8.6f, 4, 397},
        {17, 6.7f, 4, 395},   {18, 4.8f, 4, 393},   {19, 2.9f, 4, 391},   {20, 1.0f, 4, 389},
    };
    for (const Row& row : rows) {
        const PowerBar bar = power_bar(float(row.power));
        EXPECT_NEAR(bar.h, row.h, 1e-5) << row.power;
        EXPECT_EQ(bar.colour, row.colour) << row.power;
        // Halves go to the even row: power 5 gives 417.5 and row 418, while power 15 gives 398.5
        // and row 398.
        EXPECT_EQ(round_coordinate(388.0f + bar.h), row.top) << row.power;
    }
}

// A point on a limit is outside. The power control ends at columns 155 and 175 and the dial at 10
// and 50, so the points one pixel further in are the outermost that react.
TEST(Aiming, control_areas_are_open_intervals_around_the_gauges) {
    EXPECT_TRUE(in_power_control(156, 388));
    EXPECT_TRUE(in_power_control(174, 426));
    EXPECT_FALSE(in_power_control(155, 407));
    EXPECT_FALSE(in_power_control(175, 407));
    EXPECT_FALSE(in_power_control(165, 427));
    EXPECT_TRUE(in_dial_control(11, 388));
    EXPECT_TRUE(in_dial_control(49, 426));
    EXPECT_FALSE(in_dial_control(10, 407));
    EXPECT_FALSE(in_dial_control(50, 407));
    EXPECT_FALSE(in_dial_control(30, 387));
}

namespace {

// One aiming run: the state before it, the input, and the stage and state expected after it. A
// script has to lead to a strike or to Esc, or aim_and_strike runs out of input and ProgramExit is
// thrown.
struct AimCase {
    const char* name;
    float power, angle;  // before
    const char* script;
    Stage stage;
    float power_after, angle_after;
};

}  // namespace

TEST(Aiming, controls_change_power_and_direction_within_their_ranges) {
    // A step is 1 of power, kept within 1 to 20, or 5 degrees, wrapping between 355 and 0. A
    // button held for half a second still counts once, and both buttons together leave the power
    // at 5. For presses the course includes row 350; the panel starts at 351.
    const AimCase cases[] = {
        {"w raises", 5, 0, "key w\nkey Enter", Stage::roll_ball, 6, 0},
        {"w at 20 stays", 20, 0, "key w\nkey Enter", Stage::roll_ball, 20, 0},
        {"s at 1 stays", 1, 0, "key s\nkey Enter", Stage::roll_ball, 1, 0},
        {"q at 0 turns to 355", 5, 0, "key q\nkey Enter", Stage::roll_ball, 5, 355},
        {"a at 355 turns to 0", 5, 355, "key a\nkey Enter", Stage::roll_ball, 5, 0},
        {"capitals and arrows change nothing", 5, 0, "key W\nkey A\nkey Up\nkey Enter",
         Stage::roll_ball, 5, 0},
        {"left press on the power bar, held", 5, 0,
         "mouse 165 407 1\n+0.5 mouse 165 407 0\nkey Enter", Stage::roll_ball, 6, 0},
        {"both buttons on the power bar", 5, 0, "mouse 165 407 3\n+0.2 mouse 165 407 0\nkey Enter",
         Stage::roll_ball, 5, 0},
        {"right press on the dial", 5, 0, "mouse 30 407 2\n+0.1 mouse 30 407 0\nkey Enter",
         Stage::roll_ball, 5, 355},
        {"left press on the dial", 5, 0, "mouse 30 407 1\n+0.1 mouse 30 407 0\nkey Enter",
         Stage::roll_ball, 5, 5},
        {"a press on the course strikes", 7, 90, "mouse 300 100 1\nwait 1", Stage::roll_ball, 7,
         90},
        {"a press on row 350 strikes", 7, 90, "mouse 500 350 2\nwait 1", Stage::roll_ball, 7, 90},
        {"a press in the panel elsewhere does nothing", 5, 0,
         "mouse 500 351 1\n+0.1 mouse 500 351 0\nkey Enter", Stage::roll_ball, 5, 0},
        {"Esc ends the program", 5, 0, "key w\nkey Esc", Stage::end_program, 6, 0},
    };
    for (const AimCase& c : cases) {
        Game game(c.script);
        lay_out_course(game);
        // Set after lay_out_course, so the case's own values stand whatever the layout puts into
        // the state.
        game.g().power = c.power;
        game.g().aim_angle = c.angle;
        show_mouse_cursor(game.s());
        Stage stage = Stage::start_up;
        try {
            stage = aim_and_strike(game.s(), game.g());
        } catch (const ProgramExit& exit) {
            ADD_FAILURE() << c.name << ": the script ran out (status " << exit.status << ")";
            // Going on to the next case keeps one script that ended too early from hiding the
            // results of the others.
            continue;
        }
        EXPECT_EQ(stage, c.stage) << c.name;
        EXPECT_EQ(game.g().power, c.power_after) << c.name;
        EXPECT_EQ(game.g().aim_angle, c.angle_after) << c.name;
        // Esc leaves without a strike, so there are no steps or direction to compare. After a
        // strike at power 6 the steps are 130 * 6 = 780.
        if (c.stage == Stage::roll_ball) {
            EXPECT_EQ(game.g().motion_steps, 130 * c.power_after) << c.name;
            const Direction d = direction_from_angle(c.angle_after);
            EXPECT_EQ(game.g().ball_dx, d.dx) << c.name;
            EXPECT_EQ(game.g().ball_dy, d.dy) << c.name;
        }
    }
}

TEST(Aiming, gauges_show_power_and_direction) {
    Game game("key s\nkey Enter");
    lay_out_course(game);
    show_mouse_cursor(game.s());
    aim_and_strike(game.s(), game.g());  // power 4: bar top at row 419, colour 2
    Screen& s = game.s();
    // At power 4 the height is 39 - 7.6 = 31.4, and 388 + 31.4 = 419.4 rounds to row 419; the row
    // above it must still be black.
    EXPECT_EQ(get_pixel(s, 166, 418), 0);
    EXPECT_EQ(get_pixel(s, 166, 419), 2);
    EXPECT_EQ(get_pixel(s, 170, 428), 2);
    EXPECT_EQ(get_pixel(s, 171, 420), 0) << "outside the bar";
    // Each mark lies among the rows where the bar's top has the same colour: row 415, for
    // instance, is between 410 (power 9) and 418 (power 5), both colour 14.
    const int marks[][2] = {{425, 2}, {415, 14}, {405, 12}, {390, 4}};
    for (const auto& [y, colour] : marks) EXPECT_EQ(get_pixel(s, 160, y), colour) << y;
    EXPECT_EQ(get_pixel(s, 161, 400), 8);
    // The aim line runs from the side the ball is struck from (left at 0 degrees) to the ball.
    EXPECT_EQ(get_pixel(s, 15, 407), 14);
    EXPECT_EQ(get_pixel(s, 22, 407), 14);
    EXPECT_EQ(get_pixel(s, 45, 407), 0);
    EXPECT_EQ(get_pixel(s, 30, 407), 15);
    EXPECT_EQ(get_pixel(s, 29, 406), 0) << "a missing corner of the dial's ball";
}

TEST(Aiming, cursor_is_the_club_over_the_course_and_the_ball_over_the_panel) {
    struct Case {
        const char* script;
        const char* shape;
    };
    // The shape changes between rows 349 and 350. Row 350 shows "pallo" although a press there
    // still strikes, so the two limits are one row apart and must not be merged.
    const Case cases[] = {
        {"key Enter", "maila"},  // the pointer starts in the middle of the screen
        {"mouse 300 400\nkey Enter", "pallo"},
        {"mouse 300 100\nkey Enter", "maila"},
        {"mouse 300 100\nmouse 300 350\nkey Enter", "pallo"},
        {"mouse 300 400\nmouse 300 349\nkey Enter", "maila"},
    };
    for (const Case& c : cases) {
        Game game(c.script);
        lay_out_course(game);
        show_mouse_cursor(game.s());
        aim_and_strike(game.s(), game.g());
        EXPECT_EQ(game.g().cursor_shape, c.shape) << c.script;
        const MouseState& mouse = game.device->input.mouse;
        EXPECT_TRUE(mouse.shape_set);
        // c.shape is a char pointer; the std::string makes == compare the text and not the
        // addresses.
        EXPECT_EQ(mouse.shape, std::string(c.shape) == "maila" ? maila_shape : pallo_shape);
        EXPECT_EQ(mouse.show_counter, -1) << "the strike leaves the cursor hidden";
    }
}

TEST(Aiming, a_key_typed_before_aiming_takes_effect_at_once) {
    // Enter already waiting in the queue strikes the next stroke without a further key.
    Game game("key Enter\n+1 key w\nkey Enter");
    lay_out_course(game);
    game.device->wait_input();  // the first Enter arrives while the ball rolls
    show_mouse_cursor(game.s());
    EXPECT_EQ(aim_and_strike(game.s(), game.g()), Stage::roll_ball);
    EXPECT_EQ(game.g().power, 5);
    // The w comes a full second after the first Enter, so a clock below 0.5 shows that the waiting
    // Enter struck without waiting for more input.
    EXPECT_LT(game.device->now_s(), 0.5);
}
