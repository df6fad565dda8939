// The drawing tools through the real vallimo binary: scripts draw, shots show the picture.
#include <gtest/gtest.h>

#include <functional>

#include "e2e/editor_scripts/editor_e2e.h"

namespace {

using editor_e2e::course_differences;
using editor_e2e::move_cursor;
using editor_e2e::run_vallimo;
using editor_e2e::shot;

using Shape = std::function<bool(int x, int y)>;

bool in_box(int x, int y, int x1, int y1, int x2, int y2) {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

// Checks the pixels of a shot inside [x1..x2] x [y1..y2] against the colour each should have,
// naming the first few that differ.
void expect_colours(const e2e::PngIndices& picture, int x1, int y1, int x2, int y2,
                    const std::function<int(int x, int y)>& expected_at) {
    int wrong = 0;
    for (int y = y1; y <= y2 && wrong < 5; ++y) {
        for (int x = x1; x <= x2 && wrong < 5; ++x) {
            const int expected = expected_at(x, y);
            if (picture.at(x, y) != expected) {
                ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << picture.at(x, y)
                              << ", expected " << expected;
                ++wrong;
            }
        }
    }
}

// Checks the course pixels of a shot inside [x1..x2] x [y1..y2]: `colour` inside the shape,
// the new course's colour 2 elsewhere.
void expect_region(const e2e::PngIndices& picture, int x1, int y1, int x2, int y2,
                   const Shape& inside, int colour) {
    expect_colours(picture, x1, y1, x2, y2,
                   [&](int x, int y) { return inside(x, y) ? colour : 2; });
}

TEST(EditorTools, hole_is_a_black_disc_around_the_cursor) {
    e2e::TempDir dir;
    const std::string script = move_cursor(100, 100) + "key 1\nkey PgDn *10\nshot hole.png\n";
    ASSERT_EQ(run_vallimo(dir, script).status, 3);
    const int half_width[7] = {6, 6, 6, 5, 4, 3, 2};
    expect_region(
        shot(dir, "hole.png"), 85, 85, 115, 115,
        [&](int x, int y) {
            const int dx = std::abs(x - 100), dy = std::abs(y - 100);
            return dy <= 6 && dx <= half_width[dy];
        },
        0);
}

TEST(EditorTools, walls_vertical_refused_and_45_degrees) {
    e2e::TempDir dir;
    const std::string log = (dir / "sound.log").string();
    const std::string script = move_cursor(100, 100) + "key +\n" + move_cursor(100, 100, 100, 150) +
                               "key +\n" + move_cursor(100, 150, 300, 100) + "key +\n" +
                               move_cursor(300, 100, 350, 130) + "key +\nshot refused.png\n" +
                               "key Down *4\nkey +\nkey Right *20\nshot walls.png\n";
    const auto result = run_vallimo(dir, script, {}, {{"KUOPPALA_SOUND_LOG", log}});
    ASSERT_EQ(result.status, 3) << result.err;

    // The refused wall rang the bell once and drew nothing but its anchor dot; the rubber
    // band runs from the anchor to the cursor.
    const std::string sounds = e2e::read_file_text(log);
    EXPECT_NE(sounds.find("bell"), std::string::npos) << sounds;
    const auto refused = shot(dir, "refused.png");
    EXPECT_EQ(refused.at(300, 100), 1);
    EXPECT_EQ(refused.at(350, 130), 1);  // band dot 6 on the cursor centre
    EXPECT_EQ(refused.at(325, 115), 1);  // band dot 3
    EXPECT_EQ(refused.at(320, 110), 2);

    const auto walls = shot(dir, "walls.png");
    expect_region(
        walls, 80, 80, 120, 170, [](int x, int y) { return in_box(x, y, 96, 96, 105, 155); }, 7);
    // The kept anchor made the 45-degree wall from (300, 100) to (350, 150).
    expect_region(
        walls, 280, 80, 370, 170,
        [](int x, int y) {
            const int u = (y - 100) - (x - 300), s = (x - 300) + (y - 100);
            return in_box(x, y, 296, 96, 305, 105) || in_box(x, y, 346, 146, 355, 155) ||
                   (std::abs(u) <= 9 && s >= 1 && s <= 101);
        },
        7);
}

TEST(EditorTools, water_edge_closed_on_its_first_point_and_filled) {
    e2e::TempDir dir;
    const std::string script =
        move_cursor(200, 100) + "key 4\n" + move_cursor(200, 100, 300, 100) + "key 4\n" +
        move_cursor(300, 100, 300, 200) + "key 4\n" + move_cursor(300, 200, 200, 200) +
        "key 4\nshot open.png\n" + move_cursor(200, 200, 200, 100) + "key 4\n" +
        move_cursor(200, 100, 250, 150) + "key 5\nkey PgDn *30\n" + "shot water.png\n";
    ASSERT_EQ(run_vallimo(dir, script).status, 3);
    const auto open = shot(dir, "open.png");
    EXPECT_EQ(open.at(200, 200), 1);  // the open end under the rubber band's last dot
    EXPECT_EQ(open.at(201, 200), 9);
    EXPECT_EQ(open.at(200, 150), 2);
    expect_region(
        shot(dir, "water.png"), 180, 80, 320, 220,
        [](int x, int y) { return in_box(x, y, 200, 100, 300, 200); }, 9);
}

TEST(EditorTools, two_colour_fill_leaves_walls_and_no_working_colour) {
    e2e::TempDir dir;
    const std::string script = move_cursor(100, 100) + "key +\n" + move_cursor(100, 100, 100, 150) +
                               "key +\n" + move_cursor(100, 150, 300, 300) +
                               "key 2\ntype 4\nkey Enter\ntype 14\nkey Enter\nshot fill.png\n"
                               "shot fill.txt\n";
    ASSERT_EQ(run_vallimo(dir, script).status, 3);
    const auto picture = shot(dir, "fill.png");
    int counts[16] = {};
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) ++counts[picture.at(x, y)];
    EXPECT_EQ(counts[6], 0);
    EXPECT_EQ(counts[2], 0);
    for (int y = 96; y <= 155; ++y)
        for (int x = 96; x <= 105; ++x) ASSERT_EQ(picture.at(x, y), 7);
    EXPECT_EQ(counts[7], 600);
    EXPECT_EQ(counts[8], 36 * 31);  // the start box is repainted
    const int mixed = 640 * 350 - 600 - 36 * 31 - 5;
    EXPECT_EQ(counts[4] + counts[14], mixed);
    EXPECT_GT(counts[4], mixed * 45 / 100);
    EXPECT_GT(counts[14], mixed * 45 / 100);
    // The prompts are wiped by the redraw that ends the command.
    const auto rows = editor_e2e::text_rows(dir, "fill.txt");
    EXPECT_EQ(rows[27].find_first_not_of(' '), std::string::npos) << rows[27];
}

TEST(EditorTools, cursor_and_rubber_band_leave_every_pixel_as_it_was) {
    e2e::TempDir dir;
    // An anchor at (100, 100), then a tour over the start box and the anchor itself.
    const std::string script = move_cursor(100, 100) + "key 1\nkey PgDn *2\nkey +\n" +
                               "shot before.png\n" + move_cursor(110, 110, 75, 55) +
                               move_cursor(75, 55, 100, 100) + move_cursor(100, 100, 110, 110) +
                               "shot after.png\n";
    ASSERT_EQ(run_vallimo(dir, script).status, 3);
    const auto before = shot(dir, "before.png"), after = shot(dir, "after.png");
    EXPECT_EQ(course_differences(before, after), std::vector<std::string>{});
    EXPECT_EQ(before.indices, after.indices);
}

// Each tool, then "x": the picture is as it was before the tool.
TEST(EditorTools, undo_removes_the_whole_effect_of_each_tool) {
    const std::string to_second_point = move_cursor(200, 200, 250, 200);
    struct Case {
        const char* name;
        std::string keys;
    };
    const Case cases[] = {
        {"hole", "key 1\n"},
        {"two-colour fill", "key 2\ntype 4\nkey Enter\ntype 5\nkey Enter\n"},
        {"fill", "key 3\ntype 12\nkey Enter\n"},
        {"water fill", "key 5\n"},
        {"wall", "key +\n" + to_second_point + "key +\n" + move_cursor(250, 200, 200, 200)},
        // Up into the wall above: removal paints its band back to colour 2.
        {"wall removal", "key -\nkey Up *10\nkey -\nkey Down *10\n"},
        {"text", "key k\ntype ab\nkey Enter\ntype 2\nkey Enter\ntype 14\nkey Enter\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::TempDir dir;
        // A wall under the tools, so that undo has something to keep.
        const std::string script = move_cursor(150, 150) + "key +\nkey Right *20\nkey +\n" +
                                   move_cursor(250, 150, 200, 200) + "shot before.png\n" + c.keys +
                                   "shot changed.png\nkey x\nshot undone.png\n";
        ASSERT_EQ(run_vallimo(dir, script).status, 3);
        const auto before = shot(dir, "before.png");
        EXPECT_FALSE(course_differences(before, shot(dir, "changed.png")).empty());
        EXPECT_EQ(course_differences(before, shot(dir, "undone.png")), std::vector<std::string>{});
    }
}

TEST(EditorTools, undo_with_an_anchor_set_keeps_the_anchor) {
    e2e::TempDir dir;
    const std::string script = move_cursor(200, 200) + "key 4\nkey Right *10\nkey 4\nkey x\n" +
                               "shot undone.png\nkey Down *10\nkey 4\nshot segment.png\n";
    ASSERT_EQ(run_vallimo(dir, script).status, 3);
    const auto undone = shot(dir, "undone.png");
    EXPECT_EQ(undone.at(200, 200), 2);
    EXPECT_EQ(undone.at(225, 200), 2);
    EXPECT_EQ(undone.at(250, 200), 1);  // anchor on the cursor: blue centre
    // The next press draws from the kept anchor (250, 200).
    const auto segment = shot(dir, "segment.png");
    for (int y = 200; y < 250; ++y) EXPECT_EQ(segment.at(250, y), 9) << y;
    EXPECT_EQ(segment.at(225, 200), 2);
}

TEST(EditorTools, text_l_at_size_one_with_its_shadow) {
    e2e::TempDir dir;
    const std::string script = move_cursor(100, 100) +
                               "key K\ntype l\nkey Enter\ntype 0\nkey Enter\ntype 5\nkey Enter\n"
                               "type 1\nkey Enter\ntype 12\nkey Enter\nkey PgDn *10\nshot l.png\n";
    ASSERT_EQ(run_vallimo(dir, script).status, 3);
    const auto picture = shot(dir, "l.png");
    expect_colours(picture, 90, 80, 120, 115, [](int x, int y) {
        const bool text =
            (x >= 101 && x <= 102 && y >= 90 && y <= 100) || (y == 100 && x >= 101 && x <= 108);
        const bool shadow =
            (x >= 103 && x <= 104 && y >= 92 && y <= 102) || (y == 102 && x >= 103 && x <= 110);
        return text ? 12 : (shadow ? 8 : 2);
    });
}

// A mistyped huge colour draws with its low 8 bits (70000 -> 112, which draws 15) and the
// editor goes on with the picture, instead of ending with "Overflow".
TEST(EditorTools, text_with_a_huge_colour_number_keeps_the_editor_running) {
    e2e::TempDir dir;
    const std::string script = move_cursor(100, 100) +
                               "key K\ntype l\nkey Enter\ntype 1\nkey Enter\ntype 70000\n"
                               "key Enter\nkey PgDn *10\nshot l.png\n";
    ASSERT_EQ(run_vallimo(dir, script).status, 3);
    const auto picture = shot(dir, "l.png");
    EXPECT_EQ(picture.at(101, 95), 15);
    EXPECT_EQ(picture.at(103, 97), 8);
}

// Each prompt on row 28, worded exactly, with nothing else on the row: the blanks printed
// before a prompt wipe an answer as long as they are.
TEST(EditorTools, every_prompt_stands_on_row_28_as_worded) {
    const std::string long_text(70, 'a');  // "Teksti: " and this fill 78 columns
    struct Case {
        std::string keys;
        std::string row;  // code page 437; the answer typed so far is echoed after the prompt
    };
    const Case cases[] = {
        {"key 2\ntype 7\n", "1. V\x84ri:> 7"},
        // "1. Väri:> " and a 22-character answer fill the 32 wiped columns.
        {"key 2\ntype 4xxxxxxxxxxxxxxxxxxxxx\nkey Enter\ntype 7\n", "2. V\x84ri:> 7"},
        {"key 3\ntype 7\n", "T\x84ytt\x94v\x84ri:> 7"},
        {"key k\ntype 7\n", "Teksti: 7"},
        {"key K\ntype " + long_text + "\nkey Enter\ntype 7\n", "Koko (1-3): 7"},
        {"key k\ntype a\nkey Enter\ntype 4\nkey Enter\ntype 7\n", "Koko (1-3): 7"},
        {"key k\ntype a\nkey Enter\ntype 1\nkey Enter\ntype 7\n", "V\x84ri: 7"},
        {"key t\ntype 7\n", "Radan nimi (Ei p\x84\x84tett\x84!) : 7"},
        {"key L\ntype 7\n", "Radan nimi (Ei p\x84\x84tett\x84!) : 7"},
        {"key u\n", "Uusi rata? (K/E)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        e2e::TempDir dir;
        ASSERT_EQ(run_vallimo(dir, move_cursor(300, 200) + c.keys + "shot prompt.txt\n").status, 3);
        const auto rows = editor_e2e::text_rows(dir, "prompt.txt");
        ASSERT_GE(rows.size(), 28u);
        // The .txt shot is UTF-8 without trailing blanks.
        std::string expected;
        for (unsigned char b : c.row) {
            if (b == 0x84)
                expected += "\xC3\xA4";
            else if (b == 0x94)
                expected += "\xC3\xB6";
            else
                expected += char(b);
        }
        std::string row = rows[27];
        while (!row.empty() && (row.back() == ' ' || row.back() == '\r')) row.pop_back();
        EXPECT_EQ(row, expected);
    }
}

}  // namespace
