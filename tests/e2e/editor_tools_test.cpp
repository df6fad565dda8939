// The drawing tools through the real vallimo binary: each key and its prompts reach the tool
// at the cursor, undo takes each tool back through the command loop, what a tool leaves is
// saved with the course, and the prompts stand on row 28. The exact shapes the tools draw are
// the unit tests' to check; here a few pixels of a shot show where a tool drew and in what.
#include <gtest/gtest.h>

#include <initializer_list>

#include "e2e/editor_scripts/editor_e2e.h"

namespace {

using editor_e2e::course_differences;
using editor_e2e::move_cursor;
using editor_e2e::run_vallimo;
using editor_e2e::shot;

struct Probe {
    int x, y;
    int colour;
};

void expect_pixels(const e2e::PngIndices& picture, std::initializer_list<Probe> probes) {
    for (const Probe& p : probes)
        EXPECT_EQ(picture.at(p.x, p.y), p.colour) << "pixel (" << p.x << "," << p.y << ")";
}

TEST(EditorTools, key_1_puts_the_hole_around_the_cursor) {
    e2e::TempDir dir;
    const std::string script = move_cursor(100, 100) + "key 1\nkey PgDn *10\nshot hole.png\n";
    ASSERT_EQ(run_vallimo(dir, script).status, 3);
    // The disc's ends on both axes and the pixels beyond them: black, centred on the cursor.
    const auto hole = shot(dir, "hole.png");
    expect_pixels(hole, {{100, 100, 0}, {94, 100, 0}, {106, 100, 0}, {100, 94, 0}, {100, 106, 0}});
    expect_pixels(hole, {{93, 100, 2}, {107, 100, 2}, {100, 93, 2}, {100, 107, 2}});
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

    // The refused wall rang the bell and drew nothing but its anchor dot; the rubber band
    // still runs from the anchor to the cursor, whose centre it covers.
    const std::string sounds = e2e::read_file_text(log);
    EXPECT_NE(sounds.find("bell"), std::string::npos) << sounds;
    expect_pixels(shot(dir, "refused.png"), {{300, 100, 1}, {350, 130, 1}, {320, 110, 2}});

    // "+" drew in the wall colour from the anchor to the cursor; the kept anchor made the
    // 45-degree wall from (300, 100) to (350, 150), and the refused press left nothing.
    const auto walls = shot(dir, "walls.png");
    expect_pixels(walls, {{100, 100, 7}, {100, 125, 7}, {100, 150, 7}});
    expect_pixels(walls, {{300, 100, 7}, {325, 125, 7}, {350, 150, 7}, {350, 130, 2}});
}

TEST(EditorTools, water_edge_closed_on_its_first_point_and_filled) {
    e2e::TempDir dir;
    const std::string script =
        move_cursor(200, 100) + "key 4\n" + move_cursor(200, 100, 300, 100) + "key 4\n" +
        move_cursor(300, 100, 300, 200) + "key 4\n" + move_cursor(300, 200, 200, 200) +
        "key 4\nshot open.png\n" + move_cursor(200, 200, 200, 100) + "key 4\n" +
        move_cursor(200, 100, 250, 150) + "key 5\nkey PgDn *30\n" + "shot water.png\n";
    ASSERT_EQ(run_vallimo(dir, script).status, 3);
    // The open end under the rubber band's last dot, its segment drawn, the left side not yet.
    expect_pixels(shot(dir, "open.png"), {{200, 200, 1}, {201, 200, 9}, {200, 150, 2}});
    // Closed and filled: water inside and on the edge, none beyond it.
    expect_pixels(shot(dir, "water.png"),
                  {{250, 150, 9}, {200, 150, 9}, {300, 150, 9}, {199, 150, 2}, {301, 150, 2}});
}

TEST(EditorTools, two_colour_fill_takes_the_typed_colours_and_leaves_the_walls) {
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
    // The whole field took the two typed colours, in a fair mix from the seeded generator; no
    // working colour is left.
    EXPECT_EQ(counts[6], 0);
    EXPECT_EQ(counts[2], 0);
    const int mixed = counts[4] + counts[14];
    EXPECT_GT(counts[4], mixed * 45 / 100);
    EXPECT_GT(counts[14], mixed * 45 / 100);
    // The wall stays, and the redraw that ends the command repaints the start box and wipes
    // the prompts.
    expect_pixels(picture, {{100, 100, 7}, {100, 150, 7}, {60, 40, 8}, {77, 55, 8}, {95, 70, 8}});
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

// Each tool, then "x": a pixel the tool painted is as it was before, and the wall drawn before
// the tool is still there.
TEST(EditorTools, undo_takes_back_each_tool) {
    const std::string to_second_point = move_cursor(200, 200, 250, 200);
    struct Case {
        const char* name;
        std::string keys;
        Probe painted;  // a pixel the tool paints, and its colour then
    };
    const Case cases[] = {
        {"hole", "key 1\n", {200, 201, 0}},
        // The same colour twice: a plain fill, so that one pixel tells.
        {"two-colour fill", "key 2\ntype 4\nkey Enter\ntype 4\nkey Enter\n", {300, 300, 4}},
        {"fill", "key 3\ntype 12\nkey Enter\n", {300, 300, 12}},
        {"water fill", "key 5\n", {300, 300, 9}},
        {"wall",
         "key +\n" + to_second_point + "key +\n" + move_cursor(250, 200, 200, 200),
         {225, 200, 7}},
        // Up into the wall above: removal paints its band back to colour 2.
        {"wall removal", "key -\nkey Up *10\nkey -\nkey Down *10\n", {200, 150, 2}},
        // The stem of an "l" at size 2.
        {"text",
         "key k\ntype l\nkey Enter\ntype 2\nkey Enter\ntype 14\nkey Enter\n",
         {204, 190, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::TempDir dir;
        // A wall under the tools, so that undo has something to keep.
        const std::string script = move_cursor(150, 150) + "key +\nkey Right *20\nkey +\n" +
                                   move_cursor(250, 150, 200, 200) + "shot before.png\n" + c.keys +
                                   "shot changed.png\nkey x\nshot undone.png\n";
        ASSERT_EQ(run_vallimo(dir, script).status, 3);
        const Probe& p = c.painted;
        const auto before = shot(dir, "before.png");
        EXPECT_NE(before.at(p.x, p.y), p.colour);
        expect_pixels(shot(dir, "changed.png"), {p});
        expect_pixels(shot(dir, "undone.png"), {{p.x, p.y, before.at(p.x, p.y)}, {175, 150, 7}});
    }
}

TEST(EditorTools, undo_with_an_anchor_set_keeps_the_anchor) {
    e2e::TempDir dir;
    const std::string script = move_cursor(200, 200) + "key 4\nkey Right *10\nkey 4\nkey x\n" +
                               "shot undone.png\nkey Down *10\nkey 4\nshot segment.png\n";
    ASSERT_EQ(run_vallimo(dir, script).status, 3);
    // The first point and the segment are gone; the anchor on the cursor turns its centre blue.
    expect_pixels(shot(dir, "undone.png"), {{200, 200, 2}, {225, 200, 2}, {250, 200, 1}});
    // The next press draws from the kept anchor (250, 200).
    expect_pixels(shot(dir, "segment.png"),
                  {{250, 201, 9}, {250, 225, 9}, {250, 249, 9}, {225, 200, 2}});
}

// What a tool leaves unfinished is part of the course: a wall's anchor dot, a water edge's
// first point and the open end of its last segment are saved and load again, while the cursor
// and the rubber band, drawn only while the loop waits for a key, are not.
TEST(EditorTools, unfinished_marks_are_saved_without_the_cursor_and_the_rubber_band) {
    struct Case {
        const char* name;
        std::string keys;
        Probe mark;  // where the anchor is left, and its colour
    };
    const Case cases[] = {
        {"wall anchor", move_cursor(100, 100) + "key +\n", {100, 100, 1}},
        {"first point of a water edge", move_cursor(100, 100) + "key 4\n", {100, 100, 13}},
        {"open water edge",
         move_cursor(100, 100) + "key 4\n" + move_cursor(100, 100, 150, 100) + "key 4\n",
         {150, 100, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::TempDir dir;
        const Probe& m = c.mark;
        const std::string draw =
            c.keys + move_cursor(m.x, m.y, 250, 160) + "key t\ntype rata\nkey Enter\n";
        ASSERT_EQ(run_vallimo(dir, draw).status, 3);
        ASSERT_EQ(run_vallimo(dir, "key l\ntype rata\nkey Enter\nshot loaded.png\n").status, 3);
        // The band's third dot lies halfway to the cursor at (250, 160).
        expect_pixels(shot(dir, "loaded.png"), {m,
                                                {(m.x + 250) / 2, (m.y + 160) / 2, 2},
                                                {250, 160, 2},
                                                {246, 156, 2},
                                                {255, 165, 2}});
    }
}

TEST(EditorTools, text_goes_to_the_cursor_in_the_typed_size_and_colour) {
    e2e::TempDir dir;
    // The sizes 0 and 5 are refused and asked again.
    const std::string script = move_cursor(100, 100) +
                               "key K\ntype l\nkey Enter\ntype 0\nkey Enter\ntype 5\nkey Enter\n"
                               "type 1\nkey Enter\ntype 12\nkey Enter\nkey PgDn *10\nshot l.png\n";
    ASSERT_EQ(run_vallimo(dir, script).status, 3);
    // The top of the stem and the end of the foot of an "l" at size 1, and its shadow.
    expect_pixels(shot(dir, "l.png"),
                  {{102, 90, 12}, {102, 89, 2}, {108, 100, 12}, {109, 100, 2}, {103, 97, 8}});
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
