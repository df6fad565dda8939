#include "editor/kirj.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

#include "screen/path_language.h"
#include "screen/surface.h"
#include "support/test_screen.h"

namespace kuoppala {
namespace {

using testing::graphics_screen;

// Every glyph path ends on the baseline at the start of the next cell; at natural size one
// unit is one pixel, so the pen moves right by the glyph's advance.
TEST(Kirj, every_glyph_advances_the_pen_along_the_baseline) {
    const std::pair<unsigned char, int> advances[] = {
        {'/', 10}, {'(', 8},  {')', 8},  {'?', 8},  {'!', 8},  {' ', 10}, {'a', 10}, {'b', 10},
        {'c', 10}, {'d', 12}, {'e', 10}, {'f', 10}, {'g', 10}, {'h', 10}, {'i', 6},  {'j', 10},
        {'k', 10}, {'l', 10}, {'m', 10}, {'n', 10}, {'o', 10}, {'p', 10}, {'q', 10}, {'r', 10},
        {'s', 10}, {'t', 10}, {'u', 10}, {'v', 10}, {'w', 10}, {'x', 10}, {'y', 10}, {'z', 10},
        {134, 10}, {132, 10}, {148, 10}, {'1', 10}, {'2', 10}, {'3', 10}, {'4', 10}, {'5', 10},
        {'6', 10}, {'7', 10}, {'8', 10}, {'9', 10}, {'0', 10}, {'@', 11}, {'.', 5},  {',', 5},
        {':', 5},  {'-', 8},  {207, 10}};
    int glyph_count = 0;
    for (int c = 0; c < 256; ++c)
        glyph_count += glyph_path(static_cast<unsigned char>(c)) != nullptr;
    EXPECT_EQ(glyph_count, 51);
    for (const auto& [character, advance] : advances) {
        auto screen = graphics_screen();
        write_text(*screen, std::string(1, char(character)), 100, 200, 4, 15, 0);
        EXPECT_EQ(screen->current_point.x, 100 + advance) << "glyph " << int(character);
        EXPECT_EQ(screen->current_point.y, 200) << "glyph " << int(character);
    }
}

std::set<std::pair<int, int>> pixels_of_colour(Screen& screen, int colour) {
    std::set<std::pair<int, int>> found;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (get_pixel(screen, x, y) == colour) found.insert({x, y});
    return found;
}

// The pen's scale is 4 at size one, where a unit is a pixel, and 12 at size three, which makes
// every stroke three times as long.
TEST(Kirj, letter_l_stands_on_the_baseline_and_grows_with_its_size) {
    struct Case {
        int scale;
        int stem_x, top_y;  // the stem from (stem_x, top_y) down to the baseline y = 100
        int foot_end_x;     // the foot along the baseline from the stem to here
        int pen_x;          // where the pen is left
    };
    const Case cases[] = {{4, 102, 90, 108, 110}, {12, 106, 70, 124, 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale);
        auto screen = graphics_screen();
        write_text(*screen, "l", 100, 100, c.scale, 12, 0);
        std::set<std::pair<int, int>> expected;
        for (int y = c.top_y; y <= 100; ++y) expected.insert({c.stem_x, y});
        for (int x = c.stem_x; x <= c.foot_end_x; ++x) expected.insert({x, 100});
        EXPECT_EQ(pixels_of_colour(*screen, 12), expected);
        EXPECT_EQ(screen->current_point.x, c.pen_x);
    }
}

TEST(Kirj, capitals_draw_as_small_letters_and_unknown_characters_are_dropped) {
    auto small = graphics_screen();
    write_text(*small, "ab\x84", 50, 50, 8, 14, 0);
    auto capital = graphics_screen();
    // "\x8e" (capital a-umlaut) and "#" have no glyph and close up.
    write_text(*capital, "A\x8e#B\x84", 50, 50, 8, 14, 0);
    EXPECT_EQ(pixels_of_colour(*capital, 14), pixels_of_colour(*small, 14));
    EXPECT_EQ(capital->current_point.x, small->current_point.x);
}

TEST(Kirj, empty_text_changes_no_pixel) {
    auto screen = graphics_screen();
    write_text(*screen, "", 50, 50, 4, 14, 0);
    EXPECT_TRUE(pixels_of_colour(*screen, 14).empty());
    EXPECT_EQ(screen->current_point.x, 50);
}

TEST(Kirj, path_numbers_carry_the_sign_position) {
    EXPECT_EQ(path_number(5), " 5");
    EXPECT_EQ(path_number(-3), "-3");
    EXPECT_EQ(path_number(32767), " 32767");
}

}  // namespace
}  // namespace kuoppala
