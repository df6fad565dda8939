// The shots of a frame as files: an indexed PNG with the sixteen-colour palette, the text grid
// as UTF-8, and an error for a shot that cannot be written.
#include "backends/shots.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/frame_render.h"
#include "support/files.h"
#include "support/frames.h"

namespace kuoppala {
namespace {

namespace fs = std::filesystem;

using testing::cell;
using testing::graphics_frame;
using testing::read_file_text;
using testing::ScratchDir;

// Writes frames to a scratch directory with write_shot, where the extension of the path picks the
// format, and reads the files back to compare them with the frame. PNG shots go through read_png,
// which fills a PngFile with the stored palette and indices, so that a wrong palette order shows
// even if the colours look right. Text shots are compared byte for byte.
struct PngFile {
    int width = 0, height = 0, bit_depth = 0, colour_type = 0;
    std::vector<std::uint32_t> palette;
    std::vector<std::uint8_t> indices;
};

// Reads a PNG exactly as stored, without expanding the palette.
PngFile read_png(const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) throw std::runtime_error("no file " + path.string());
    // With no error handlers given, libpng reports a failure by jumping to the setjmp point below.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngFile out;
    // Returns 0 when first called and nonzero when libpng jumps back here, so it must come before
    // the reading calls. The struct and the file are released before the throw.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        throw std::runtime_error("bad png " + path.string());
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    out.bit_depth = png_get_bit_depth(png, info);
    out.colour_type = png_get_color_type(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    // Without a palette chunk the call returns 0 and the palette stays empty, which fails the
    // comparison in the test.
    if (png_get_PLTE(png, info, &colours, &count) != 0) {
        // Each entry is packed as 0xRRGGBB, the form in which it is compared with palette_rgb.
        for (int i = 0; i < count; ++i)
            out.palette.push_back((colours[i].red << 16) | (colours[i].green << 8) |
                                  colours[i].blue);
    }
    // One byte for each pixel, as an 8-bit palette image stores them, rows from the top with no
    // padding.
    out.indices.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        png_read_row(png, out.indices.data() + y * out.width, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return out;
}

TEST(Shots, png_shots_hold_colour_indices_with_the_sixteen_colour_palette) {
    ScratchDir dir;
    auto frame = graphics_frame(0);
    frame->pixels[0] = 15;
    // Pixels are indexed as y * 640 + x, so this is the last one, at (639, 479); together with the
    // first it would show a shifted or cut image.
    frame->pixels[479 * 640 + 639] = 9;
    frame->pixels[100 * 640 + 3] = 4;
    write_shot(*frame, (dir.path / "g.png").string());
    const PngFile g = read_png(dir.path / "g.png");
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);
    EXPECT_EQ(g.bit_depth, 8);
    EXPECT_EQ(g.colour_type, PNG_COLOR_TYPE_PALETTE);
    // Comparing whole vectors checks the number and order of the entries too.
    EXPECT_EQ(g.palette, std::vector<std::uint32_t>(palette_rgb.begin(), palette_rgb.end()));
    EXPECT_EQ(g.indices, std::vector<std::uint8_t>(frame->pixels.begin(), frame->pixels.end()));

    Frame text;
    // A full block in colour 12 fills the cell in the bottom left corner.
    cell(text, 25, 1) = TextCell{0xDB, 0x0C};
    // The upper-case extension must select PNG as well.
    write_shot(text, (dir.path / "C.PNG").string());
    const PngFile c = read_png(dir.path / "C.PNG");
    EXPECT_EQ(c.width, 640);
    EXPECT_EQ(c.height, 400);
    EXPECT_EQ(c.indices, render_indexed(text).indices);
    // The 400 pixel rows hold 25 text rows of 16, so row 25 starts at pixel row 24 * 16 = 384.
    EXPECT_EQ(c.indices[384 * 640], 12);
}

TEST(Shots, text_shots_give_the_grid_of_either_screen_as_utf8_rows) {
    ScratchDir dir;
    Frame text;
    // The last two bytes are ä and ö in code page 437; each becomes two bytes in UTF-8.
    const std::string greeting = "Tervetuloa  \x84\x94";
    for (std::size_t i = 0; i < greeting.size(); ++i) cell(text, 2, 1 + i).character = greeting[i];
    // In the last column, so the 79 blanks before it must be kept, while blanks after the last
    // character of a row are dropped.
    cell(text, 4, 80).character = 0xC4;
    write_shot(text, (dir.path / "c.txt").string());
    std::string expected =
        "\nTervetuloa  \xC3\xA4\xC3\xB6\n\n" + std::string(79, ' ') + "\xE2\x94\x80\n";
    // The file has a line for each of the 25 rows, even the blank ones at the end.
    for (int row = 5; row <= 25; ++row) expected += "\n";
    EXPECT_EQ(read_file_text(dir.path / "c.txt"), expected);
    // Unlike the file, this text ends after the last row that holds anything, so a blank frame
    // gives an empty string.
    EXPECT_EQ(character_screen_text(text),
              "\nTervetuloa  \xC3\xA4\xC3\xB6\n\n" + std::string(79, ' ') + "\xE2\x94\x80\n");
    EXPECT_EQ(character_screen_text(Frame{}), "");

    auto graphics = graphics_frame(3);
    graphics->graphics_text[0] = 'P';
    graphics->graphics_text[2] = 'i';  // the cell between was never printed: blank
    // The graphics grid is 80 columns wide: this is row 30, column 6, hence the five spaces before
    // the digit.
    graphics->graphics_text[29 * 80 + 5] = '1';
    write_shot(*graphics, (dir.path / "g.txt").string());
    expected = "P i\n";
    for (int row = 2; row <= 29; ++row) expected += "\n";
    expected += "     1\n";
    EXPECT_EQ(read_file_text(dir.path / "g.txt"), expected);
}

TEST(Shots, a_shot_that_cannot_be_written_is_an_error) {
    ScratchDir dir;
    const Frame frame;
    EXPECT_THROW(write_shot(frame, (dir.path / "missing" / "a.png").string()), std::runtime_error);
    EXPECT_THROW(write_shot(frame, (dir.path / "missing" / "a.txt").string()), std::runtime_error);
    // Here the directory exists, so it is the extension that is refused.
    EXPECT_THROW(write_shot(frame, (dir.path / "a.bmp").string()), std::runtime_error);
}

}  // namespace
}  // namespace kuoppala
