/*
 * Rolls the ball over drawn courses and checks where it stops, how it turns, and which stage and
 * stroke count follow. The terrain is read from pixel colours: probe_terrain stores sixteen points
 * around the ball in probe_colours, and respond_to_terrain makes a new direction, a hole or water
 * out of them. Colour 0 is the hole, 7 is wall, 9 is water, and the others roll alike. Whole
 * strokes go through roll_from_start after lay_out_course; the rule tests fill in the probe
 * colours themselves.
 */
#include "game/ball_motion.h"

#include <gtest/gtest.h>

#include <set>

#include "game/aiming.h"
#include "game/ball.h"
#include "game/stages.h"
#include "game_support.h"
#include "screen/surface.h"
#include "system/run_error.h"

using namespace kuoppala;
using game_test::Game;
using game_test::lay_out_course;

namespace {

// A stroke from the start with the given power and angle, rolled to its end.
Stage roll_from_start(Game& game, float power, float angle, float stroke = 1) {
    // Sets the direction and the 130 steps per unit of power as a strike does, without running the
    // aiming stage. The ball's position is not touched, so a test can move the ball between
    // lay_out_course and this call.
    GameState& state = game.g();
    state.current_player = 1;
    state.strokes_on_hole[1] = stroke;
    const Direction direction = direction_from_angle(angle);
    state.ball_dx = direction.dx;
    state.ball_dy = direction.dy;
    state.motion_steps = 130 * power;
    return roll_ball(game.s(), state);
}

}  // namespace

TEST(BallMotion, power_one_to_the_right_ends_slightly_above_the_start_line) {
    Game game;
    lay_out_course(game);
    EXPECT_EQ(roll_from_start(game, 1, 0), Stage::begin_stroke);
    // The end lies 64.5 pixels from the start (79, 54) along the direction for angle 0: 79 + 64.5
    // * 0.9999971 = 143.4998 and 54 - 64.5 * 0.0023889 = 53.8459.
    EXPECT_NEAR(game.g().ball_x, 143.4998f, 1e-4);
    EXPECT_NEAR(game.g().ball_y, 53.8459f, 1e-4);
    // The count is already that of the coming stroke: 1 has become 2.
    EXPECT_EQ(game.g().strokes_on_hole[1], 2);
    // The ball stands at its rounded position and the course under its old places is intact.
    EXPECT_EQ(get_pixel(game.s(), 143, 54), 15);
    EXPECT_EQ(get_pixel(game.s(), 142, 53), 2);  // a missing corner of the ball
    for (int x = 70; x < 140; ++x)
        for (int y = 50; y < 60; ++y) ASSERT_EQ(get_pixel(game.s(), x, y), 2) << x << "," << y;
}

TEST(BallMotion, colours_other_than_hole_wall_and_water_roll_alike) {
    Game plain;
    lay_out_course(plain, 2);
    roll_from_start(plain, 3, 345);
    Game mixed;
    lay_out_course(mixed, 2);
    // Stripes of every ground colour across the path, and a black line one pixel wide.
    const int grounds[] = {1, 3, 4, 5, 6, 8, 10, 11, 12, 13, 14, 15};
    // Stripe i covers columns 90 + 15i to 100 + 15i, so the twelve reach from 90 to 265 with four
    // columns of plain ground between neighbours.
    for (int i = 0; i < 12; ++i)
        draw_line(mixed.s(), 90 + 15 * i, 0, 100 + 15 * i, 348, grounds[i], LineShape::filled_box);
    // Drawn after the stripes, as the one from 195 to 205 would cover it. It does not hole the
    // ball, because that takes black at all four centre points.
    draw_line(mixed.s(), 200, 0, 200, 348, 0);
    roll_from_start(mixed, 3, 345);
    // Proves that the ball crossed the black line and most of the stripes; two balls stopped early
    // would agree as well.
    EXPECT_GT(plain.g().ball_x, 250);
    EXPECT_EQ(plain.g().ball_x, mixed.g().ball_x);
    EXPECT_EQ(plain.g().ball_y, mixed.g().ball_y);
}

TEST(BallMotion, a_vertical_wall_sends_the_ball_back_and_a_grey_line_does_not) {
    Game walled;
    lay_out_course(walled);
    draw_line(walled.s(), 200, 0, 200, 348, 7);
    roll_from_start(walled, 3, 0);
    // Without a wall the same stroke ends beyond column 250, as the run with the grey line shows.
    EXPECT_LT(walled.g().ball_x, 200);
    EXPECT_LT(walled.g().ball_dx, 0);
    EXPECT_LT(walled.g().ball_dy, 0);  // the vertical component is kept
    // Still wall colour where the ball turned: erasing the ball must put back what it was drawn
    // over.
    EXPECT_EQ(get_pixel(walled.s(), 200, 54), 7);

    Game dark;
    lay_out_course(dark);
    draw_line(dark.s(), 200, 0, 200, 348, 8);
    roll_from_start(dark, 3, 0);
    EXPECT_GT(dark.g().ball_x, 250);
}

TEST(BallMotion, the_row_under_the_course_is_a_wall) {
    Game game;
    lay_out_course(game);
    roll_from_start(game, 5, 270);  // straight down
    // Angle 270 gives exactly (0, 1) and a bounce only changes a sign, so both values can be
    // compared without a tolerance.
    EXPECT_EQ(game.g().ball_dx, 0);
    EXPECT_EQ(game.g().ball_dy, -1);
    EXPECT_LT(game.g().ball_y, 347);
    for (int x = 0; x < 640; ++x) ASSERT_EQ(get_pixel(game.s(), x, 350), 7);

    // The probe meets row 350 exactly when the rounded-down position reaches 347.
    GameState& state = game.g();
    // The roll above left the ball moving up; the direction is set down again so that a bounce can
    // be seen.
    state.ball_dx = 0;
    state.ball_dy = 1;
    // The lowest probe points are three rows below the position: 346 reaches row 349, still
    // course, and 347 reaches the wall on row 350.
    probe_terrain(game.s(), state, 300, 346);
    respond_to_terrain(state);
    EXPECT_EQ(state.ball_dy, 1);
    probe_terrain(game.s(), state, 300, 347);
    respond_to_terrain(state);
    EXPECT_EQ(state.ball_dy, -1);
}

TEST(BallMotion, probe_reads_the_sixteen_points_in_order) {
    Game game;
    set_mode(game.s(), 12);
    const int px = 200, py = 100;
    // Each point gets its own number as its colour, except that 16 becomes 0 because colours end
    // at 15. With sixteen different colours, two swapped points cannot go unnoticed. Points are
    // counted from 1, in probe_offsets as in probe_colours.
    for (int k = 1; k <= 16; ++k)
        set_pixel(game.s(), px + probe_offsets[k].dx, py + probe_offsets[k].dy, k % 16);
    probe_terrain(game.s(), game.g(), px, py);
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(game.g().probe_colours[k], k % 16) << k;
    // The ring and the centre are sixteen different pixels.
    std::set<std::pair<int, int>> points;
    for (int k = 1; k <= 16; ++k) points.insert({probe_offsets[k].dx, probe_offsets[k].dy});
    EXPECT_EQ(points.size(), 16u);
}

// One set of probe colours and the result expected from it. Points 1 to 12 run clockwise around
// the ball from the upper-left corner, with the corners at 1, 4, 7 and 10; 13 to 16 are the
// centre.
struct TerrainCase {
    const char* name;
    std::set<int> walls;  // probe points reading 7; the others read 2
    int centre;           // colour of points 13-16 (unless a wall)
    TerrainResponse response;
    float dx, dy;  // the direction afterwards, from (a, b) = (0.6, 0.8)
};

TEST(BallMotion, terrain_rules_apply_in_order) {
    const float a = 0.6f, b = 0.8f;
    const std::set<int> ring = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Hole and water come first, then the first corner with all three points on wall, and the
    // sides only if no corner applies. Points 3 to 8 complete two corners: the upper-right one
    // turns (0.6, 0.8) into (0.8, 0.6), and applying the lower-right one as well would give (-0.6,
    // -0.8), which must not happen. Sides do add up: walls above and to the right reverse both
    // components.
    const TerrainCase cases[] = {
        {"open ground", {}, 2, TerrainResponse::roll_on, a, b},
        {"upper-right corner", {3, 4, 5}, 2, TerrainResponse::roll_on, b, a},
        {"lower-right corner", {6, 7, 8}, 2, TerrainResponse::roll_on, -b, -a},
        {"lower-left corner", {9, 10, 11}, 2, TerrainResponse::roll_on, b, a},
        {"upper-left corner", {12, 1, 2}, 2, TerrainResponse::roll_on, -b, -a},
        {"wall above", {2, 3}, 2, TerrainResponse::roll_on, a, -b},
        {"wall right", {5, 6}, 2, TerrainResponse::roll_on, -a, b},
        {"wall below", {8, 9}, 2, TerrainResponse::roll_on, a, -b},
        {"wall left", {11, 12}, 2, TerrainResponse::roll_on, -a, b},
        {"above and right together", {2, 3, 5, 6}, 2, TerrainResponse::roll_on, -a, -b},
        {"a corner rule before the sides", {2, 3, 4, 5}, 2, TerrainResponse::roll_on, b, a},
        {"the first corner that applies", {3, 4, 5, 6, 7, 8}, 2, TerrainResponse::roll_on, b, a},
        {"a corner pixel alone", {4}, 2, TerrainResponse::roll_on, a, b},
        {"hole before walls", ring, 0, TerrainResponse::holed, a, b},
        {"water before walls", ring, 9, TerrainResponse::water, a, b},
    };
    for (const TerrainCase& c : cases) {
        GameState state;
        state.ball_dx = a;
        state.ball_dy = b;
        for (int k = 1; k <= 16; ++k)
            state.probe_colours[k] = c.walls.count(k) ? 7.0f : (k >= 13 ? c.centre : 2.0f);
        EXPECT_EQ(respond_to_terrain(state), c.response) << c.name;
        // Exact comparison works because the rules only swap components and change signs. The two
        // start values differ, so a swap cannot pass for no change.
        EXPECT_EQ(state.ball_dx, c.dx) << c.name;
        EXPECT_EQ(state.ball_dy, c.dy) << c.name;
    }
}

TEST(BallMotion, hole_and_water_need_the_whole_centre) {
    GameState state;
    for (int k = 1; k <= 16; ++k) state.probe_colours[k] = 2;
    // Three black points and one of ground are not a hole, and three black with one of water are
    // neither hole nor water. Point 16 keeps its 9 for the last check, where all four are water.
    state.probe_colours[13] = state.probe_colours[14] = state.probe_colours[15] = 0;
    EXPECT_EQ(respond_to_terrain(state), TerrainResponse::roll_on);
    state.probe_colours[16] = 9;
    EXPECT_EQ(respond_to_terrain(state), TerrainResponse::roll_on);
    state.probe_colours[13] = state.probe_colours[14] = state.probe_colours[15] = 9;
    EXPECT_EQ(respond_to_terrain(state), TerrainResponse::water);
}

TEST(BallMotion, a_black_disc_holes_the_ball_at_any_speed) {
    // Power changes the number of steps (130, 650 and 2600) but not the direction, so all three
    // balls head for the disc on the same line.
    for (float power : {1.0f, 5.0f, 20.0f}) {
        Game game;
        lay_out_course(game);
        draw_circle(game.s(), 120, 54, 6, 0);
        flood_fill(game.s(), 120, 54, 0, 0);
        EXPECT_EQ(roll_from_start(game, power, 0), Stage::on_ball_holed) << power;
        EXPECT_EQ(game.g().strokes_on_hole[1], 1) << power;  // the stroke that holed it
        EXPECT_GE(game.g().ball_x, 114) << power;
        EXPECT_LE(game.g().ball_x, 120) << power;
    }
}

TEST(BallMotion, water_sends_the_ball_back_and_counts_the_stroke) {
    struct Case {
        float stroke;
        Stage next;
        float strokes_after;
    };
    // Stroke 7 into the water makes the count 8 and play goes on; stroke 8 ends the turn with a
    // count of 10.
    for (const Case& c : {Case{7, Stage::begin_stroke, 8}, Case{8, Stage::finish_turn, 10}}) {
        Game game;
        lay_out_course(game);
        // The box covers columns 100 to 130, across the way of a ball that would otherwise stop
        // near column 143.
        draw_line(game.s(), 100, 30, 130, 80, 9, LineShape::filled_box);
        EXPECT_EQ(roll_from_start(game, 1, 0, c.stroke), c.next) << c.stroke;
        EXPECT_EQ(game.g().strokes_on_hole[1], c.strokes_after) << c.stroke;
        EXPECT_EQ(game.g().ball_x, 79);
        EXPECT_EQ(game.g().ball_y, 54);
        EXPECT_EQ(get_pixel(game.s(), 79, 54), 15);  // drawn at the start again
        // The water the ball touched must show no trace of it once it is back at the start.
        for (int x = 100; x <= 110; ++x) ASSERT_EQ(get_pixel(game.s(), x, 54), 9);
    }
}

TEST(BallMotion, the_tenth_stroke_outside_the_hole_scores_twelve) {
    struct Case {
        float stroke;
        Stage next;
        float strokes_after;
    };
    // After stroke 9 the count moves to 10 and one more stroke is allowed; when that one misses
    // too, the turn ends with 12 instead of 11.
    for (const Case& c : {Case{9, Stage::begin_stroke, 10}, Case{10, Stage::finish_turn, 12}}) {
        Game game;
        lay_out_course(game);
        EXPECT_EQ(roll_from_start(game, 1, 0, c.stroke), c.next) << c.stroke;
        EXPECT_EQ(game.g().strokes_on_hole[1], c.strokes_after) << c.stroke;
    }
}

TEST(BallMotion, every_step_pauses_for_the_delay_count) {
    for (float delay : {1000.0f, 0.0f, -5.0f}) {
        Game game;
        lay_out_course(game);
        game.g().step_delay_count = delay;
        const double before = game.device->now_s();
        roll_from_start(game, 1, 0);
        // Power 1 takes 130 steps, so a count of 1000 gives 130 * 1000 * 1e-6 = 0.13 seconds. Zero
        // and negative counts add no time at all.
        const double expected = delay > 0 ? 130 * delay * 1e-6 : 0;
        EXPECT_NEAR(game.device->now_s() - before, expected, 1e-6) << delay;
    }
}

TEST(BallMotion, a_ball_that_leaves_an_open_course_fails_with_error_5) {
    Game game;
    lay_out_course(game);
    game.g().ball_x = 300;  // the top edge is 250 pixels above: a power-5 stroke reaches it
    game.g().ball_y = 250;
    try {
        roll_from_start(game, 5, 90);
        // Reached only if the roll ends normally; FAIL then returns from the test, and the catch
        // below is not used.
        FAIL() << "no error";
    } catch (const RunError& failure) {
        EXPECT_EQ(failure.number, 5);
    }
}

TEST(BallMotion, erasing_the_ball_restores_the_course_also_on_half_pixel_positions) {
    // Halves round to even: at 80.5 the ball is drawn on columns 79-82, while a block whose
    // corners were rounded on their own (79.5 -> 80, 82.5 -> 82) would miss column 79.
    const std::pair<float, float> positions[] = {{80.5f, 54},  {81.5f, 54},     {100, 54.5f},
                                                 {100, 55.5f}, {120.5f, 60.5f}, {200.25f, 70.75f}};
    // At 81.5 the rounding goes the other way: the ball is drawn from 82, on columns 81 to 84,
    // while corners rounded on their own would give 80 to 84, one column too many.
    for (const auto& [x, y] : positions) {
        Game game;
        set_mode(game.s(), 12);
        // The colours run from 1 to 6, so the ball's 15 stands out everywhere, and pixels next to
        // each other in a row or column differ, so a background put back one pixel to the side, up
        // or down is noticed.
        for (int py = 40; py < 80; ++py)
            for (int px = 60; px < 240; ++px) set_pixel(game.s(), px, py, (px + py) % 6 + 1);
        const Frame before = game.s().frame;
        // The capture has to come before the drawing, or the ball itself would be saved as
        // background. The restore gets the same x and y, so that it covers the same block.
        capture_ball_background(game.s(), game.g(), x, y);
        draw_ball(game.s(), x, y);
        // Shows that the ball really changed the frame; otherwise the comparison after the restore
        // would pass with nothing drawn.
        EXPECT_NE(before.pixels, game.s().frame.pixels);
        restore_ball_background(game.s(), game.g(), x, y);
        EXPECT_EQ(before.pixels, game.s().frame.pixels) << x << "," << y;
    }
}
