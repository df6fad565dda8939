// The contact sheet of the courses in docs/: headless shots of two shipped courses laid side by
// side at half size, each course area averaged 2x2, with the gaps between them; and its errors.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <filesystem>

#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {

using e2e::dist_dir;

struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bytes;
    std::array<int, 3> at(int x, int y) const {
        const std::size_t i = (std::size_t(y) * width + x) * 3;
        return {bytes[i], bytes[i + 1], bytes[i + 2]};
    }
};

Rgb read_rgb(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Rgb rgb;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return rgb;
    image.format = PNG_FORMAT_RGB;
    rgb.bytes.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.bytes.data(), 0, nullptr)) return rgb;
    rgb.width = int(image.width);
    rgb.height = int(image.height);
    return rgb;
}

TEST(ContactSheet, lays_out_the_course_areas_of_shots_at_half_size) {
    e2e::TempDir dir;
    for (const char* name : {"kuva.001", "kuva.002", "kuva.003", "kuva.004", "kuoppa.dat",
                             "SUORA.kv2", "SUORA.kv1", "PORTTI.kv2", "PORTTI.kv1"})
        fs::copy_file(dist_dir / name, dir / name);
    for (const std::string name : {"SUORA", "PORTTI"}) {
        const e2e::RunResult run = e2e::run_program(
            KUOPPA_BINARY, {"*" + name},
            "type 1\nkey Enter\n+0.3 key Space\n+0.5 shot " + name + ".png\n", dir.path);
        ASSERT_EQ(run.status, 3) << run.err;
    }
    const e2e::RunResult run =
        e2e::run_program(CONTACT_SHEET_BINARY,
                         {"sheet.png", "1", "SUORA.png", "PORTTI.png", "SUORA.png"}, "", dir.path);
    ASSERT_EQ(run.status, 0) << run.err;

    // One column of three cells of 320 x 175 with gaps of 4 round them.
    const Rgb sheet = read_rgb(dir / "sheet.png");
    ASSERT_EQ(sheet.width, 4 + 320 + 4);
    ASSERT_EQ(sheet.height, 4 + 3 * (175 + 4));
    const std::array<int, 3> gap = {40, 40, 40}, black = {0, 0, 0}, water = {85, 85, 255},
                             wall = {170, 170, 170};
    EXPECT_EQ(sheet.at(0, 0), gap);
    EXPECT_EQ(sheet.at(200, 4 + 175 + 2), gap);
    // Suora's hole at (560, 75) and the lake at its lower left; Portti's hole at (530, 90) and
    // its top wall; the third cell is Suora again.
    EXPECT_EQ(sheet.at(4 + 280, 4 + 37), black);
    EXPECT_EQ(sheet.at(4 + 10, 4 + 170), water);
    EXPECT_EQ(sheet.at(4 + 265, 4 + 179 + 45), black);
    EXPECT_EQ(sheet.at(4 + 150, 4 + 179 + 10), wall);
    EXPECT_EQ(sheet.at(4 + 280, 4 + 2 * 179 + 37), black);
    // Suora's lane is speckled in colours 2 and 10; halved, most of it shows their mixes.
    const std::array<int, 3> green = {0, 170, 0}, light_green = {85, 255, 85};
    int mixed = 0;
    for (int y = 4 + 20; y < 4 + 55; ++y)
        for (int x = 4 + 20; x < 4 + 120; ++x)
            if (sheet.at(x, y) != green && sheet.at(x, y) != light_green) ++mixed;
    EXPECT_GT(mixed, 35 * 100 / 2);
}

TEST(ContactSheet, refuses_a_wrong_command_line_and_an_unreadable_shot) {
    e2e::TempDir dir;
    e2e::write_file_bytes(dir / "small.png", "not a picture");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"out.png", "3"}, 2, "usage: contact_sheet"},
        {{"out.png", "0", "a.png"}, 2, "usage: contact_sheet"},
        {{"out.png", "3", "missing.png"}, 1, "contact_sheet: missing.png: "},
        {{"out.png", "3", "small.png"}, 1, "contact_sheet: small.png: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const e2e::RunResult r = e2e::run_program(CONTACT_SHEET_BINARY, c.args, "", dir.path);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "out.png"));
    }
}

}  // namespace
