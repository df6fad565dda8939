#include "editor/tools.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "editor/course_files.h"
#include "editor_fixture.h"
#include "screen/random.h"
#include "screen/run_error.h"

namespace kuoppala {
namespace {

using Shape = std::function<bool(int x, int y)>;

// Checks every course pixel: `colour` inside the shape, the start screen's colours outside.
void expect_course(EditorFixture& editor, const Shape& inside, int colour) {
    int wrong = 0;
    for (int y = 0; y < 350 && wrong < 5; ++y) {
        for (int x = 0; x < 640 && wrong < 5; ++x) {
            const bool box = x >= 60 && x <= 95 && y >= 40 && y <= 70;
            const int expected = inside(x, y) ? colour : (box ? 8 : 2);
            if (editor.pixel(x, y) != expected) {
                ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << editor.pixel(x, y)
                              << ", expected " << expected;
                ++wrong;
            }
        }
    }
}

bool in_box(int x, int y, int x1, int y1, int x2, int y2) {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

void wall(EditorFixture& editor, int ax, int ay, int x, int y, int colour = 7) {
    editor.move_cursor_to(ax, ay);
    wall_tool(*editor.screen, *editor.state, colour);
    editor.move_cursor_to(x, y);
    wall_tool(*editor.screen, *editor.state, colour);
}

TEST(WallTool, vertical_and_horizontal_walls_are_ten_pixels_wide_with_square_ends) {
    struct Case {
        int ax, ay, x, y;
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {100, 100, 100, 150, 96, 96, 105, 155},  // vertical, anchor on top
        {100, 150, 100, 100, 96, 96, 105, 155},  // vertical, drawn upwards
        {100, 100, 150, 100, 96, 96, 155, 105},  // horizontal
        {100, 100, 100, 100, 96, 96, 105, 105},  // on the anchor: one square
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ax << "," << c.ay << " - " << c.x << "," << c.y);
        EditorFixture editor;
        wall(editor, c.ax, c.ay, c.x, c.y);
        expect_course(
            editor, [&](int x, int y) { return in_box(x, y, c.x1, c.y1, c.x2, c.y2); }, 7);
        EXPECT_EQ(editor.state->anchor_x, no_anchor);
    }
}

TEST(WallTool, a_45_degree_wall_is_a_filled_band_between_its_end_squares) {
    EditorFixture editor;
    wall(editor, 100, 100, 150, 150);
    // The band: |y - x| <= 9 between the ends of its edge lines (x + y from 201 to 301).
    expect_course(
        editor,
        [](int x, int y) {
            return in_box(x, y, 96, 96, 105, 105) || in_box(x, y, 146, 146, 155, 155) ||
                   (std::abs(y - x) <= 9 && x + y >= 201 && x + y <= 301);
        },
        7);
}

TEST(WallTool, a_rising_45_degree_wall_is_filled_too) {
    EditorFixture editor;
    wall(editor, 100, 150, 150, 100);
    int holes = 0;
    for (int y = 100; y <= 150; ++y)
        for (int x = 100; x <= 150; ++x)
            if (std::abs((x - 100) - (150 - y)) <= 4 && editor.pixel(x, y) != 7) ++holes;
    EXPECT_EQ(holes, 0);
}

TEST(WallTool, any_other_diagonal_is_refused_and_keeps_the_anchor) {
    EditorFixture editor;
    wall(editor, 100, 100, 150, 130);
    EXPECT_EQ(editor.state->anchor_x, 100);
    EXPECT_EQ(editor.state->anchor_y, 100);
    // Only the anchor dot is in the picture.
    expect_course(
        editor, [](int x, int y) { return x == 100 && y == 100; }, 1);
}

TEST(WallTool, wall_removal_paints_the_band_in_the_surface_colour) {
    EditorFixture editor;
    wall(editor, 100, 100, 100, 150);
    wall(editor, 100, 120, 100, 120, 2);
    expect_course(
        editor,
        [](int x, int y) {
            return in_box(x, y, 96, 96, 105, 155) && !in_box(x, y, 96, 116, 105, 125);
        },
        7);
}

TEST(Tools, undo_after_a_wall_removes_the_wall_and_the_anchor_dot) {
    EditorFixture editor;
    wall(editor, 100, 100, 100, 150);
    restore_snapshot(*editor.screen, *editor.state);
    expect_course(
        editor, [](int, int) { return false; }, 7);
}

TEST(Tools, hole_is_a_black_disc_of_radius_six) {
    EditorFixture editor;
    editor.move_cursor_to(200, 200);
    place_hole(*editor.screen, *editor.state);
    // Half widths of the rows of the radius-6 circle, for |dy| = 0 ... 6.
    const int half_width[7] = {6, 6, 6, 5, 4, 3, 2};
    expect_course(
        editor,
        [&](int x, int y) {
            const int dx = std::abs(x - 200), dy = std::abs(y - 200);
            return dy <= 6 && dx <= half_width[dy];
        },
        0);
}

TEST(Tools, water_edge_closes_on_its_first_point_and_the_water_fill_fills_it) {
    EditorFixture editor;
    const int corners[][2] = {{300, 100}, {400, 100}, {400, 200}, {300, 200}, {300, 100}};
    for (const auto& corner : corners) {
        editor.move_cursor_to(corner[0], corner[1]);
        water_edge_tool(*editor.screen, *editor.state);
    }
    EXPECT_EQ(editor.state->anchor_x, no_anchor);
    const Shape square = [](int x, int y) { return in_box(x, y, 300, 100, 400, 200); };
    expect_course(
        editor, [&](int x, int y) { return square(x, y) && !in_box(x, y, 301, 101, 399, 199); }, 9);
    editor.move_cursor_to(350, 150);
    water_fill_tool(*editor.screen, *editor.state);
    expect_course(editor, square, 9);
}

TEST(Tools, an_open_water_edge_keeps_its_marks) {
    EditorFixture editor;
    editor.move_cursor_to(300, 100);
    water_edge_tool(*editor.screen, *editor.state);
    EXPECT_EQ(editor.pixel(300, 100), 13);
    editor.move_cursor_to(350, 100);
    water_edge_tool(*editor.screen, *editor.state);
    EXPECT_EQ(editor.pixel(300, 100), 9);
    EXPECT_EQ(editor.pixel(349, 100), 9);
    EXPECT_EQ(editor.pixel(350, 100), 10);
    EXPECT_EQ(editor.state->anchor_x, 350);
}

TEST(Tools, a_wall_anchor_serves_the_water_edge) {
    EditorFixture editor;
    editor.move_cursor_to(300, 100);
    wall_tool(*editor.screen, *editor.state, 7);
    editor.move_cursor_to(320, 100);
    water_edge_tool(*editor.screen, *editor.state);
    for (int x = 300; x < 320; ++x) EXPECT_EQ(editor.pixel(x, 100), 9) << x;
    EXPECT_EQ(editor.state->anchor_x, 320);
}

TEST(Tools, colour_entries_take_the_number_the_text_begins_with) {
    EXPECT_EQ(colour_from_text("12"), 12);
    EXPECT_EQ(colour_from_text(" 4 kissaa"), 4);
    EXPECT_EQ(colour_from_text("sininen"), 0);
    EXPECT_EQ(colour_from_text(""), 0);
    EXPECT_EQ(colour_from_text("2.5"), 2);
    EXPECT_EQ(colour_from_text("3.5"), 4);
    EXPECT_EQ(colour_from_text("-1"), -1);
    EXPECT_EQ(colour_from_text("99999"), 99999);
    EXPECT_EQ(colour_from_text("4294967298"), 2);  // the low 8 bits
    EXPECT_EQ(colour_from_text("-4294967298"), 254);
    EXPECT_EQ(colour_from_text("1e30"), 0);              // far beyond 2^63: no low bits set
    EXPECT_EQ(colour_from_text("9007199254740993"), 0);  // 2^53 + 1 rounds to 2^53
    EXPECT_EQ(colour_from_text("4503599627370497"), 1);  // 2^52 + 1
    try {
        colour_from_text("1e999");
        ADD_FAILURE() << "no overflow";
    } catch (const RunError& failure) {
        EXPECT_EQ(failure.number, error::overflow);
    }
}

// Every colour-6 pixel of rows 0-349, row by row and left to right, takes one draw of the
// generator: 1 + the whole part of 2u chooses the first colour, else the second.
TEST(Tools, two_colour_fill_draws_once_per_working_pixel_in_row_order) {
    EditorFixture editor("type 4\nkey Enter\ntype 14\nkey Enter\n+1000 wait 1\n");
    Screen& screen = *editor.screen;
    draw_line(screen, 200, 100, 211, 107, 7, LineShape::box);
    const int strays[][2] = {{639, 0}, {5, 300}, {100, 349}};
    for (const auto& p : strays) set_pixel(screen, p[0], p[1], 6);
    set_pixel(screen, 100, 351, 6);  // below the course area
    Screen replay;
    replay.random = screen.random;
    editor.move_cursor_to(205, 103);
    two_colour_fill(screen, *editor.state);

    int first = 0, second = 0;
    for (int y = 0; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) {
            bool working = in_box(x, y, 201, 101, 210, 106);
            for (const auto& p : strays) working = working || (x == p[0] && y == p[1]);
            if (!working) continue;
            const int r = 1 + int(2.0f * random_unit(replay));
            const int expected = r == 1 ? 4 : 14;
            (r == 1 ? first : second) += 1;
            ASSERT_EQ(editor.pixel(x, y), expected) << x << "," << y;
        }
    }
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_EQ(editor.pixel(100, 351), 6);
    EXPECT_EQ(editor.pixel(200, 100), 7);
}

// A picture of random colours; the overlay, drawn and removed at many cursor positions, with
// and without an anchor, must leave every pixel as it was.
TEST(CursorOverlay, leaves_every_pixel_as_it_was) {
    EditorFixture editor;
    std::mt19937 random(7);
    for (auto& pixel : editor.screen->frame.pixels) pixel = std::uint8_t(random() % 16);
    const auto before = editor.screen->frame.pixels;
    const int anchors[][2] = {{-1, 0}, {100, 100}, {5, 5}, {635, 345}, {300, 200}};
    for (const auto& anchor : anchors) {
        editor.state->anchor_x = anchor[0];
        editor.state->anchor_y = anchor[1];
        for (int y = 5; y <= 345; y += 35) {
            for (int x = 5; x <= 635; x += 45) {
                editor.move_cursor_to(x, y);
                draw_cursor_overlay(*editor.screen, *editor.state);
                remove_cursor_overlay(*editor.screen, *editor.state);
                ASSERT_EQ(editor.screen->frame.pixels, before) << x << "," << y;
            }
        }
        // The band crossing the cursor's own corners: anchor just off a corner.
        editor.move_cursor_to(anchor[0] < 0 ? 50 : anchor[0] + 5,
                              anchor[0] < 0 ? 50 : anchor[1] + 5);
        draw_cursor_overlay(*editor.screen, *editor.state);
        remove_cursor_overlay(*editor.screen, *editor.state);
        ASSERT_EQ(editor.screen->frame.pixels, before);
    }
}

TEST(CursorOverlay, shows_corner_marks_centre_and_rubber_band) {
    EditorFixture editor;
    editor.state->anchor_x = 100;
    editor.state->anchor_y = 100;
    editor.move_cursor_to(130, 100);
    draw_cursor_overlay(*editor.screen, *editor.state);
    for (int x : {105, 110, 115, 120, 125, 130}) EXPECT_EQ(editor.pixel(x, 100), 1) << x;
    EXPECT_EQ(editor.pixel(126, 96), 15);
    EXPECT_EQ(editor.pixel(126, 105), 15);
    EXPECT_EQ(editor.pixel(135, 96), 15);
    EXPECT_EQ(editor.pixel(135, 105), 15);
    remove_cursor_overlay(*editor.screen, *editor.state);
    editor.state->anchor_x = no_anchor;
    draw_cursor_overlay(*editor.screen, *editor.state);
    EXPECT_EQ(editor.pixel(130, 100), 0);
    EXPECT_EQ(editor.pixel(105, 100), 2);
}

}  // namespace
}  // namespace kuoppala
