// The checker's roll against the game's own: on a course with straight and 45-degree walls,
// water and a hole, every stroke of a fan from three positions ends where the game's roll_ball
// ends it, to the last bit of the floating position, and leaves the screen where the game fails.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "backends/headless/headless_device.h"
#include "checker/course_view.h"
#include "checker/roller.h"
#include "checker/search.h"
#include "game/aiming.h"
#include "game/ball.h"
#include "game/stages.h"
#include "screen/surface.h"
#include "system/run_error.h"

using namespace kuoppala;
using namespace kuoppala::checker;

namespace {

// Straight walls round the course; a 45-degree bank in the upper right corner and one across
// the middle; a corner of two walls one pixel thin, where a ball can meet both at once; a pond;
// a hole; striped ground of two colours.
void draw_test_course(Screen& screen) {
    set_mode(screen, 12);
    draw_line(screen, 0, 0, 639, 348, 2, LineShape::filled_box);
    for (int x = 0; x < 640; x += 3) draw_line(screen, x, 0, x, 348, 10);
    draw_line(screen, 20, 20, 620, 30, 7, LineShape::filled_box);
    draw_line(screen, 20, 20, 30, 340, 7, LineShape::filled_box);
    draw_line(screen, 610, 20, 620, 340, 7, LineShape::filled_box);
    for (int k = 0; k < 80; ++k)  // a band at 45 degrees, 10 pixels thick
        draw_line(screen, 530 + k, 20 + k, 540 + k, 20 + k, 7);
    for (int k = 0; k < 120; ++k) draw_line(screen, 250 + k, 220 - k, 258 + k, 220 - k, 7);
    draw_line(screen, 100, 280, 200, 280, 7);
    draw_line(screen, 200, 280, 200, 330, 7);
    draw_line(screen, 150, 200, 230, 260, 9, LineShape::filled_box);
    draw_circle(screen, 450, 250, 6, 0);
    flood_fill(screen, 450, 250, 0, 0);
}

// Open ground with no walls but the game's line at row 350.
void draw_open_course(Screen& screen) {
    set_mode(screen, 12);
    draw_line(screen, 0, 0, 639, 348, 2, LineShape::filled_box);
}

using Drawing = std::function<void(Screen&)>;

CourseView view_of(const Drawing& draw) {
    auto screen = std::make_unique<Screen>();
    draw(*screen);
    return make_course_view("TESTI", std::move(screen));
}

struct GameRoll {
    Stage stage = Stage::begin_stroke;
    bool left_screen = false;
    float x = 0, y = 0;
};

// One stroke of the real game from (x, y) on the same picture.
GameRoll game_roll(const Drawing& draw, float x, float y, float angle, float power) {
    // The headless device with no input: the roll's pauses pass on its clock, its sounds go
    // nowhere.
    const auto device = make_headless_device(HeadlessOptions{});
    auto screen = std::make_unique<Screen>();
    screen->device = device.get();
    draw(*screen);
    const int separators[6][2] = {{349, 8}, {350, 7}, {351, 8}, {465, 8}, {466, 7}, {467, 8}};
    for (const auto& [row, colour] : separators) draw_line(*screen, 0, row, 640, row, colour);
    auto game = std::make_unique<GameState>();
    game->current_player = 1;
    game->strokes_on_hole[1] = 1;
    game->ball_x = x;
    game->ball_y = y;
    capture_ball_background(*screen, *game, x, y);
    draw_ball(*screen, x, y);
    const Direction direction = direction_from_angle(angle);
    game->ball_dx = direction.dx;
    game->ball_dy = direction.dy;
    game->motion_steps = 130.0f * power;
    GameRoll roll;
    try {
        roll.stage = roll_ball(*screen, *game);
    } catch (const RunError& e) {
        EXPECT_EQ(e.number, error::illegal_function_call);
        roll.left_screen = true;
    }
    roll.x = game->ball_x;
    roll.y = game->ball_y;
    return roll;
}

void expect_same_as_game(const CourseView& view, float x, float y, int& holed, int& water,
                         int& escaped, int& walls_met) {
    for (float angle = 0; angle < 360; angle += 15) {
        for (float power : {1.0f, 4.0f, 9.0f, 20.0f}) {
            const StrokeResult mine = roll_stroke(view, x, y, angle, power);
            const GameRoll game = game_roll(draw_test_course, x, y, angle, power);
            SCOPED_TRACE(testing::Message() << "from (" << x << ", " << y << ") angle " << angle
                                            << " power " << power);
            EXPECT_EQ(game.left_screen, mine.end == StrokeEnd::escaped);
            switch (mine.end) {
                case StrokeEnd::stopped:
                    EXPECT_EQ(game.stage, Stage::begin_stroke);
                    EXPECT_EQ(mine.x, game.x);
                    EXPECT_EQ(mine.y, game.y);
                    break;
                case StrokeEnd::holed:
                    ++holed;
                    EXPECT_EQ(game.stage, Stage::on_ball_holed);
                    EXPECT_EQ(mine.x, game.x);
                    EXPECT_EQ(mine.y, game.y);
                    break;
                case StrokeEnd::water:
                    ++water;
                    // The game puts the ball back at the start and counts the stroke.
                    EXPECT_EQ(game.stage, Stage::begin_stroke);
                    EXPECT_EQ(game.x, 79.0f);
                    EXPECT_EQ(game.y, 54.0f);
                    break;
                case StrokeEnd::escaped:
                    // The game fails where the capture of the ball's background fails.
                    ++escaped;
                    EXPECT_EQ(mine.x, game.x);
                    EXPECT_EQ(mine.y, game.y);
                    break;
            }
            // A stroke that ends off its straight line has met a wall.
            const Direction d = direction_from_angle(angle);
            const float along = (mine.x - x) * d.dx + (mine.y - y) * d.dy;
            if (mine.end == StrokeEnd::stopped && along < (130 * power - 1) / 2 - 1) ++walls_met;
        }
    }
}

}  // namespace

TEST(CheckerRoll, every_stroke_ends_where_the_game_ends_it) {
    const CourseView view = view_of(draw_test_course);
    int holed = 0, water = 0, escaped = 0, walls_met = 0;
    expect_same_as_game(view, 79, 54, holed, water, escaped, walls_met);
    expect_same_as_game(view, 400.25f, 180.75f, holed, water, escaped, walls_met);
    expect_same_as_game(view, 150.5f, 310.5f, holed, water, escaped, walls_met);
    // The fan really met every kind of terrain.
    EXPECT_GT(holed, 0);
    EXPECT_GT(water, 0);
    EXPECT_GT(walls_met, 20);
    EXPECT_GT(escaped, 0);  // walls that a ball can creep through, as the game's rules allow
}

// The longest run of steps on which the terrain gave one and the same response other than
// rolling on, along a roll's track.
int longest_wall_run(const CourseView& view, const std::vector<TrackPoint>& track) {
    int longest = 0, run = 0;
    Response last = Response::roll_on;
    for (const TrackPoint& p : track) {
        const Response r = view.response_at(int(p.x), int(p.y));
        run = r != Response::roll_on && r == last ? run + 1 : 1;
        if (r != Response::roll_on) longest = std::max(longest, run);
        last = r;
    }
    return longest;
}

TEST(CheckerRoll, a_ball_sliding_along_a_wall_ends_where_the_game_ends_it) {
    // Beside the straight walls and a 45-degree bank, strokes a little towards the wall: the
    // ball is turned back at every step for hundreds of steps.
    const CourseView view = view_of(draw_test_course);
    struct Case {
        float x, y;
        float angles[4];
    };
    const Case cases[] = {
        {300.5f, 32.5f, {5, 10, 170, 175}},    // below the top wall
        {32.5f, 180.5f, {85, 95, 265, 275}},   // right of the left wall
        {316.5f, 150.5f, {40, 50, 220, 230}},  // left of the bank up to the right
        // Inside the bank down to the right, where the rules swap the components at every
        // step, so that the ball creeps along within the wall.
        {555.5f, 40.5f, {300, 330, 120, 150}},
    };
    int long_runs = 0;
    for (const Case& c : cases) {
        for (const float angle : c.angles) {
            for (const float power : {3.0f, 10.0f, 20.0f}) {
                SCOPED_TRACE(testing::Message() << "from (" << c.x << ", " << c.y << ") angle "
                                                << angle << " power " << power);
                const StrokeResult mine = roll_stroke(view, c.x, c.y, angle, power);
                const GameRoll game = game_roll(draw_test_course, c.x, c.y, angle, power);
                EXPECT_EQ(game.left_screen, mine.end == StrokeEnd::escaped);
                if (mine.end != StrokeEnd::water) {
                    EXPECT_EQ(mine.x, game.x);
                    EXPECT_EQ(mine.y, game.y);
                }
                std::vector<TrackPoint> track;
                roll_stroke(view, c.x, c.y, angle, power, &track);
                if (longest_wall_run(view, track) >= 100) ++long_runs;
            }
        }
    }
    // Most of the strokes really slid along their wall.
    EXPECT_GE(long_runs, 20);
}

TEST(CheckerRoll, the_steps_taken_unasked_end_every_stroke_where_asking_every_step_does) {
    // With a track every step is asked; without, the ball runs free across open ground. Every
    // direction and power from positions in the open, beside walls, in the corners and near
    // the pond and the hole.
    const CourseView view = view_of(draw_test_course);
    const TrackPoint from[] = {
        {79, 54},        {400.25f, 180.75f}, {150.5f, 310.5f}, {33.5f, 33.5f},   {606.5f, 336.5f},
        {300.5f, 32.5f}, {555.5f, 40.5f},    {140.5f, 190.5f}, {445.5f, 250.5f}, {203.5f, 300.5f}};
    int free_roll_steps = 0;
    for (const TrackPoint p : from) {
        for (int s = 0; s < strokes_per_position; ++s) {
            const Stroke stroke = stroke_of_index(s);
            std::vector<TrackPoint> track;
            const StrokeResult asked =
                roll_stroke(view, p.x, p.y, stroke.aim_angle, stroke.power, &track);
            const StrokeResult unasked =
                roll_stroke(view, p.x, p.y, stroke.aim_angle, stroke.power);
            ASSERT_EQ(asked.end, unasked.end) << p.x << ", " << p.y << " stroke " << s;
            ASSERT_EQ(asked.x, unasked.x) << p.x << ", " << p.y << " stroke " << s;
            ASSERT_EQ(asked.y, unasked.y) << p.x << ", " << p.y << " stroke " << s;
            ASSERT_EQ(asked.edge, unasked.edge);
            ASSERT_EQ(asked.area, unasked.area);
            free_roll_steps += int(track.size());
        }
    }
    EXPECT_GT(free_roll_steps, 1000000);
}

TEST(CheckerRoll, half_pixel_positions_at_the_edges_end_as_in_the_game) {
    // Two steps move the ball by half its direction; started that far from an exact half, the
    // roll ends on it, where rounding the ball's position and rounding the block's corner
    // differ (0.5 rounds to 0, so the block starts at -1 and leaves the screen).
    const CourseView view = view_of(draw_open_course);
    struct Case {
        float angle;
        float target;  // the coordinate the roll ends on
        bool along_x;
    };
    const Case cases[] = {{180, 0.5f, true}, {180, 1.5f, true}, {180, 2.5f, true},
                          {0, 636.5f, true}, {0, 637.5f, true}, {90, 0.5f, false},
                          {90, 1.5f, false}, {90, 2.5f, false}};
    const float power = 2 / 130.0f;
    ASSERT_EQ(130.0f * power, 2.0f);
    int left_screen = 0;
    for (const Case c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " to " << c.target);
        const Direction d = direction_from_angle(c.angle);
        const float x = c.along_x ? c.target - d.dx / 2 : 100;
        const float y = c.along_x ? 100 : c.target - d.dy / 2;
        const GameRoll game = game_roll(draw_open_course, x, y, c.angle, power);
        ASSERT_EQ(c.along_x ? game.x : game.y, c.target);
        const StrokeResult mine = roll_stroke(view, x, y, c.angle, power);
        EXPECT_EQ(game.left_screen, mine.end == StrokeEnd::escaped);
        EXPECT_EQ(mine.x, game.x);
        EXPECT_EQ(mine.y, game.y);
        left_screen += game.left_screen;
    }
    // At 0.5 on the left and the top, and at 637.5 on the right.
    EXPECT_EQ(left_screen, 3);
}

TEST(CheckerSearch, usable_cpus_counts_the_cpus_the_process_may_run_on) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &all)) continue;
        CPU_SET(cpu, &one);
        break;
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int usable = usable_cpus();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(usable, 1);
    EXPECT_EQ(usable_cpus(), CPU_COUNT(&all));
}

TEST(CheckerRoll, leaving_the_screen_is_found_where_the_game_fails) {
    const CourseView view = view_of(draw_open_course);
    struct Case {
        float angle;
        Edge edge;
    };
    for (const Case c : {Case{0, Edge::right}, Case{90, Edge::top}, Case{180, Edge::left}}) {
        const StrokeResult r = roll_stroke(view, 79, 54, c.angle, 20);
        EXPECT_EQ(r.end, StrokeEnd::escaped) << c.angle;
        EXPECT_EQ(r.edge, c.edge) << c.angle;
        // The game fails on the same step: its ball stands where the capture failed.
        const GameRoll game = game_roll(draw_open_course, 79, 54, c.angle, 20);
        EXPECT_TRUE(game.left_screen) << c.angle;
        EXPECT_EQ(r.x, game.x) << c.angle;
        EXPECT_EQ(r.y, game.y) << c.angle;
    }
    // Downwards the line at row 350 turns the ball back: 293 pixels down, 31.5 up again.
    const StrokeResult down = roll_stroke(view, 79, 54, 270, 5);
    EXPECT_EQ(down.end, StrokeEnd::stopped);
    const GameRoll game = game_roll(draw_open_course, 79, 54, 270, 5);
    EXPECT_EQ(down.y, game.y);
    EXPECT_NEAR(down.y, 316, 2);
}
