/*
 * Pins down how the top 350 rows of the screen become two stored halves of 175 rows and come back
 * unchanged. Pixels pass through capture_course into two buffers and through save_course_files to
 * disk, then back through load_course_files and put_course. The tests fix the exact byte layout,
 * the round trip and what the buffers hold after a file is missing.
 */
#include "course/course_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "screen/surface.h"
#include "support/temp_directory.h"
#include "support/test_screen.h"
#include "system/run_error.h"

namespace kuoppala {
namespace {

using testing::graphics_screen;

using CourseImage = testing::InTempDirectory;
using testing::error_of;

struct Pair {
    CourseBuffer upper{};
    CourseBuffer lower{};
};

TEST_F(CourseImage, file_names) {
    EXPECT_EQ(upper_file_name("RATA1"), "RATA1.kv2");
    EXPECT_EQ(lower_file_name("RADAT\\RATA1"), "RADAT\\RATA1.kv1");
    EXPECT_EQ(upper_file_name(""), ".kv2");
}

TEST_F(CourseImage, a_course_of_colour_two_in_both_files) {
    auto screen = graphics_screen();
    draw_line(*screen, 0, 0, 639, 349, 2, LineShape::filled_box);
    // Colour 5 sets planes 0 and 2, so a row from here in either file would fail the plane check
    // below.
    draw_line(*screen, 0, 350, 639, 479, 5, LineShape::filled_box);  // never stored
    auto pair = std::make_unique<Pair>();
    capture_course(*screen, pair->upper, pair->lower);
    save_course_files("rata", pair->upper, pair->lower);
    for (const char* name : {"rata.kv2", "rata.kv1"}) {
        const auto file = bytes_of(name);
        ASSERT_EQ(file.size(), 56018u) << name;
        EXPECT_EQ(file[0], 0xFD);
        // Low byte first these are 56011, which is 56018 less the first 7 bytes, then 640 and 175,
        // the width and rows of a half.
        EXPECT_EQ((std::vector<std::uint8_t>(file.begin() + 5, file.begin() + 11)),
                  (std::vector<std::uint8_t>{0xCB, 0xDA, 0x80, 0x02, 0xAF, 0x00}));
        // Each row holds four planes of 80 bytes. Colour 2 is binary 0010, so only plane 1 is
        // filled: in row 1 that is bytes 411 (11 + 320 + 80) to 490.
        for (int r = 0; r < 175; ++r)
            for (int p = 0; p < 4; ++p)
                for (int j = 0; j < 80; ++j)
                    ASSERT_EQ(file[11 + 320 * r + 80 * p + j], p == 1 ? 0xFF : 0x00)
                        << name << " row " << r;
        // The closing 7 bytes are the buffer's, zero for a fresh buffer.
        for (std::size_t i = 56011; i < 56018; ++i) EXPECT_EQ(file[i], 0) << i;
    }
}

TEST_F(CourseImage, halves_go_back_where_they_came_from_and_keep_the_closing_bytes) {
    auto screen = graphics_screen();
    std::mt19937 random(11);
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) pixel_at(*screen, x, y) = std::uint8_t(random() & 15);
    const auto picture = screen->frame.pixels;
    auto saved = std::make_unique<Pair>();
    saved->upper.back() = 0x42;  // past the data: not written
    saved->upper[56010] = 0x99;  // within the closing bytes: written
    capture_course(*screen, saved->upper, saved->lower);
    save_course_files("Rata", saved->upper, saved->lower);

    // The pair is found through a name in capitals.
    auto loaded = std::make_unique<Pair>();
    // Filler in place of zeros shows which bytes the load leaves alone: the last one stays 0x11,
    // neither zeroed nor given the 0x42 set above.
    loaded->upper.fill(0x11);
    load_course_files("RATA", loaded->upper, loaded->lower);
    EXPECT_EQ(loaded->upper[56010], 0x99);
    EXPECT_EQ(loaded->upper.back(), 0x11);
    // Exclusive-or gives the stored colours only over zero pixels, so the screen must be cleared
    // first.
    clear_screen(*screen);
    put_course(*screen, loaded->upper, loaded->lower, PutAction::exclusive_or);
    for (int i = 0; i < 640 * 350; ++i) ASSERT_EQ(screen->frame.pixels[i], picture[i]) << i;
    for (int i = 640 * 350; i < 640 * 480; ++i) ASSERT_EQ(screen->frame.pixels[i], 0) << i;
}

TEST_F(CourseImage, missing_files_fail_upper_first) {
    auto pair = std::make_unique<Pair>();
    EXPECT_EQ(error_of([&] { load_course_files("", pair->upper, pair->lower); }),
              error::file_not_found);

    auto screen = graphics_screen();
    draw_line(*screen, 0, 0, 639, 349, 3, LineShape::filled_box);
    capture_course(*screen, pair->upper, pair->lower);
    save_course_files("half", pair->upper, pair->lower);
    delete_file("half.kv1");
    auto loaded = std::make_unique<Pair>();
    EXPECT_EQ(error_of([&] { load_course_files("HALF", loaded->upper, loaded->lower); }),
              error::file_not_found);
    // Whole buffers can be compared because both began zeroed, so the bytes that no file holds
    // agree too.
    EXPECT_EQ(loaded->upper, pair->upper);  // the upper half had been loaded already
    EXPECT_EQ(loaded->lower, CourseBuffer{});
}

}  // namespace
}  // namespace kuoppala
