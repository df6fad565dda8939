#include "editor/tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "editor/course_files.h"
#include "editor_fixture.h"
#include "services/random.h"
#include "system/run_error.h"

namespace kuoppala {
namespace {

// The colour a course pixel must have after a tool, or `untouched` where the start screen
// must still show.
constexpr int untouched = -1;
using Painting = std::function<int(int x, int y)>;
using Shape = std::function<bool(int x, int y)>;

bool in_box(int x, int y, int x1, int y1, int x2, int y2) {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

// Checks every course pixel against `painting`, naming the first few that differ.
void expect_course(EditorFixture& editor, const Painting& painting) {
    int wrong = 0;
    for (int y = 0; y < course_rows && wrong < 5; ++y) {
        for (int x = 0; x < surface_width && wrong < 5; ++x) {
            int expected = painting(x, y);
            if (expected == untouched) expected = in_box(x, y, 60, 40, 95, 70) ? 8 : 2;
            if (editor.pixel(x, y) != expected) {
                ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << editor.pixel(x, y)
                              << ", expected " << expected;
                ++wrong;
            }
        }
    }
}

// `colour` inside the shape, the start screen outside it.
void expect_course(EditorFixture& editor, const Shape& inside, int colour) {
    expect_course(editor, [&](int x, int y) { return inside(x, y) ? colour : untouched; });
}

void wall(EditorFixture& editor, int ax, int ay, int x, int y, int colour = 7) {
    editor.move_cursor_to(ax, ay);
    wall_tool(*editor.screen, *editor.state, colour);
    editor.move_cursor_to(x, y);
    wall_tool(*editor.screen, *editor.state, colour);
}

// Which way a wall's band runs between its end squares.
enum class Band {
    straight,  // vertical or horizontal: the whole box of the two squares
    falling,   // 45 degrees down to the right: the box where y - x lies in [low, high]
    rising,    // 45 degrees up to the right: the box where x + y lies in [low, high]
};

// Every wall is 10 pixels wide, from -4 to +5 around its centre line, with a square at each
// end, whichever way it is drawn; a 45-degree band is filled completely.
TEST(WallTool, a_wall_is_its_two_end_squares_and_the_band_between_them) {
    struct Case {
        const char* name;
        int ax, ay, x, y;
        int x1, y1, x2, y2;  // the box of both end squares
        Band band;
        int low, high;
    };
    const Case cases[] = {
        {"vertical", 100, 100, 100, 150, 96, 96, 105, 155, Band::straight, 0, 0},
        {"vertical, drawn upwards", 100, 150, 100, 100, 96, 96, 105, 155, Band::straight, 0, 0},
        {"horizontal", 100, 100, 150, 100, 96, 96, 155, 105, Band::straight, 0, 0},
        {"horizontal, drawn leftwards", 150, 100, 100, 100, 96, 96, 155, 105, Band::straight, 0, 0},
        {"on the anchor: one square", 100, 100, 100, 100, 96, 96, 105, 105, Band::straight, 0, 0},
        // The edge lines run at offsets (-4, -4), (-4, 5), (5, 5) and (5, -4) from both ends.
        {"falling", 100, 100, 150, 150, 96, 96, 155, 155, Band::falling, -9, 9},
        {"falling, drawn upwards", 150, 150, 100, 100, 96, 96, 155, 155, Band::falling, -9, 9},
        {"rising", 100, 150, 150, 100, 96, 96, 155, 155, Band::rising, 242, 260},
        {"rising, drawn downwards", 150, 100, 100, 150, 96, 96, 155, 155, Band::rising, 242, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture editor;
        wall(editor, c.ax, c.ay, c.x, c.y);
        expect_course(
            editor,
            [&](int x, int y) {
                if (!in_box(x, y, c.x1, c.y1, c.x2, c.y2)) return false;
                if (c.band == Band::falling) return y - x >= c.low && y - x <= c.high;
                if (c.band == Band::rising) return x + y >= c.low && x + y <= c.high;
                return true;
            },
            7);
        EXPECT_EQ(editor.state->anchor_x, no_anchor);
    }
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

using Tool = void (*)(Screen&, EditorState&);

void draw_wall(Screen& screen, EditorState& state) {
    wall_tool(screen, state, standard_wall_colour);
}
void remove_wall(Screen& screen, EditorState& state) {
    wall_tool(screen, state, field_colour);
}

// One press of a tool's key with the cursor at (x, y).
struct Press {
    int x, y;
    Tool tool;
};

std::vector<std::uint8_t> course_pixels(const EditorFixture& editor) {
    const auto& pixels = editor.screen->frame.pixels;
    return {pixels.begin(), pixels.begin() + course_rows * surface_width};
}

// Each tool, then undo: the course is as it was before the tool's first press, whatever the
// tool painted, and the anchor is as the tool left it.
TEST(Tools, undo_takes_back_the_whole_effect_of_each_tool) {
    struct Case {
        const char* name;
        std::string answers;  // typed at the tool's prompts
        std::vector<Press> presses;
        int anchor_x;  // after undo
    };
    const Case cases[] = {
        {"hole", "", {{200, 200, place_hole}}, no_anchor},
        {"two-colour fill",
         "type 4\nkey Enter\ntype 5\nkey Enter\n",
         {{200, 200, two_colour_fill}},
         no_anchor},
        {"fill", "type 12\nkey Enter\n", {{200, 200, fill_tool}}, no_anchor},
        {"water fill", "", {{200, 200, water_fill_tool}}, no_anchor},
        {"wall", "", {{200, 200, draw_wall}, {250, 200, draw_wall}}, no_anchor},
        // Up into the wall under the tools: removal paints its band back to colour 2.
        {"wall removal", "", {{200, 200, remove_wall}, {200, 150, remove_wall}}, no_anchor},
        {"text",
         "type ab\nkey Enter\ntype 2\nkey Enter\ntype 14\nkey Enter\n",
         {{200, 200, text_tool}},
         no_anchor},
        // Undo while an anchor is set takes its mark and segments away and keeps the anchor.
        {"wall anchor", "", {{200, 200, draw_wall}}, 200},
        {"open water edge", "", {{200, 200, water_edge_tool}, {250, 200, water_edge_tool}}, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture editor(c.answers + "+1000 wait 1\n");
        // A wall under the tools, so that undo has something to keep.
        wall(editor, 150, 150, 250, 150);
        const auto before = course_pixels(editor);
        for (const Press& press : c.presses) {
            editor.move_cursor_to(press.x, press.y);
            press.tool(*editor.screen, *editor.state);
        }
        EXPECT_NE(course_pixels(editor), before);
        restore_snapshot(*editor.screen, *editor.state);
        EXPECT_EQ(course_pixels(editor), before);
        EXPECT_EQ(editor.state->anchor_x, c.anchor_x);
    }
}

// "l" at size 1 with the cursor at (100, 100): the letter twice, at x and x - 1, in the entered
// colour, over its dark-grey shadow one and two pixels right and two down. The sizes 0 and 5
// are asked again.
TEST(Tools, text_is_two_strokes_wide_over_a_shadow) {
    EditorFixture editor(
        "type l\nkey Enter\ntype 0\nkey Enter\ntype 5\nkey Enter\ntype 1\nkey Enter\n"
        "type 12\nkey Enter\n+1000 wait 1\n");
    editor.move_cursor_to(100, 100);
    text_tool(*editor.screen, *editor.state);
    expect_course(editor, [](int x, int y) {
        const bool text = in_box(x, y, 101, 90, 102, 100) || in_box(x, y, 101, 100, 108, 100);
        const bool shadow = in_box(x, y, 103, 92, 104, 102) || in_box(x, y, 103, 102, 110, 102);
        return text ? 12 : (shadow ? 8 : untouched);
    });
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
// generator: 1 + the whole part of 2u chooses the first colour, else the second. Every other
// pixel, the walls around the region among them, keeps its colour.
TEST(Tools, two_colour_fill_draws_once_per_working_pixel_in_row_order) {
    EditorFixture editor("type 4\nkey Enter\ntype 14\nkey Enter\n+1000 wait 1\n");
    Screen& screen = *editor.screen;
    draw_line(screen, 200, 100, 211, 107, 7, LineShape::box);
    const int strays[][2] = {{639, 0}, {5, 300}, {100, 349}};
    for (const auto& p : strays) set_pixel(screen, p[0], p[1], 6);
    set_pixel(screen, 100, 351, 6);  // below the course area
    const auto before = screen.frame.pixels;
    Screen replay;
    replay.random = screen.random;
    editor.move_cursor_to(205, 103);
    two_colour_fill(screen, *editor.state);

    int first = 0, second = 0;
    for (int y = 0; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) {
            bool working = in_box(x, y, 201, 101, 210, 106);
            for (const auto& p : strays) working = working || (x == p[0] && y == p[1]);
            if (!working) {
                ASSERT_EQ(editor.pixel(x, y), before[y * 640 + x]) << x << "," << y;
                continue;
            }
            const int r = 1 + int(2.0f * random_unit(replay));
            const int expected = r == 1 ? 4 : 14;
            (r == 1 ? first : second) += 1;
            ASSERT_EQ(editor.pixel(x, y), expected) << x << "," << y;
        }
    }
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_EQ(editor.pixel(100, 351), 6);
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

// White corner marks of the 10x10 square a wall end covers, a black centre, and with an
// anchor six blue dots at sixths of the way from it, the sixth on the centre.
TEST(CursorOverlay, shows_corner_marks_centre_and_rubber_band) {
    struct Point {
        int x, y;
    };
    struct Case {
        const char* name;
        Point anchor, cursor;
        std::vector<Point> band;  // dots 1-6
    };
    const Case cases[] = {
        {"no anchor", {no_anchor, 0}, {130, 100}, {}},
        {"horizontal",
         {100, 100},
         {130, 100},
         {{105, 100}, {110, 100}, {115, 100}, {120, 100}, {125, 100}, {130, 100}}},
        // Steps of 50/6 and 5: the dots at rounded fractions.
        {"diagonal",
         {300, 100},
         {350, 130},
         {{308, 105}, {317, 110}, {325, 115}, {333, 120}, {342, 125}, {350, 130}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture editor;
        editor.state->anchor_x = c.anchor.x;
        editor.state->anchor_y = c.anchor.y;
        editor.move_cursor_to(c.cursor.x, c.cursor.y);
        draw_cursor_overlay(*editor.screen, *editor.state);
        const int cx = c.cursor.x, cy = c.cursor.y;
        expect_course(editor, [&](int x, int y) {
            for (const Point& dot : c.band)
                if (x == dot.x && y == dot.y) return 1;
            if ((x == cx - 4 || x == cx + 5) && (y == cy - 4 || y == cy + 5)) return 15;
            return x == cx && y == cy ? 0 : untouched;
        });
    }
}

}  // namespace
}  // namespace kuoppala
