// The game's pictures as the build lays them out in the distribution: each loads into the
// buffer the game gives it and fits where the game puts it, and the status panel's labels
// read right before the values that the game prints over the panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "files/memory_image.h"
#include "platform/font8x16.h"
#include "screen/block_image.h"
#include "screen/console.h"
#include "screen/surface.h"

namespace fs = std::filesystem;
using namespace kuoppala;

namespace {

using e2e::dist_dir;

struct InDirectory {
    explicit InDirectory(const fs::path& directory) : saved(fs::current_path()) {
        fs::current_path(directory);
    }
    ~InDirectory() { fs::current_path(saved); }
    fs::path saved;
};

struct Placement {
    const char* file;
    std::size_t capacity;  // bytes of the game's buffer
    int x, y, width, height;
};

constexpr Placement placements[] = {
    {"kuva.001", 56012, 0, 65, 640, 175},
    {"kuva.002", 56012, 0, 240, 640, 175},
    {"kuva.003", 5212, 270, 190, 100, 100},
    {"kuva.004", 36174, 0, 352, 640, 113},
};

std::vector<std::uint8_t> load_picture(const Placement& p) {
    InDirectory in(dist_dir);
    std::vector<std::uint8_t> buffer(p.capacity);
    load_memory_image(p.file, buffer);
    return buffer;
}

std::unique_ptr<Screen> screen_with(const Placement& p) {
    auto screen = std::make_unique<Screen>();
    set_mode(*screen, 12);
    put_block(*screen, p.x, p.y, load_picture(p), PutAction::overwrite);
    return screen;
}

// Reads text row `row` of the graphics screen back from its pixels: a cell whose ink (every
// pixel not 0) matches a glyph of the font reads as that character, any other cell as '#'.
std::string read_row(Screen& screen, int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) {
        std::uint8_t cell[16];
        for (int y = 0; y < 16; ++y) {
            cell[y] = 0;
            for (int x = 0; x < 8; ++x)
                if (pixel_at(screen, 8 * (column - 1) + x, 16 * (row - 1) + y) != 0)
                    cell[y] |= std::uint8_t(0x80 >> x);
        }
        char found = '#';
        for (int c = 32; c < 256 && found == '#'; ++c) {
            bool same = true;
            for (int y = 0; y < 16 && same; ++y) same = glyph_row(std::uint8_t(c), y) == cell[y];
            if (same) found = char(c);
        }
        text += found;
    }
    return text;
}

}  // namespace

TEST(Pictures, each_loads_into_its_buffer_and_fits_where_the_game_puts_it) {
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.file);
        const auto bytes = e2e::read_file_bytes(dist_dir / p.file);
        ASSERT_GE(bytes.size(), 7u);
        const std::size_t stated = bytes[5] | bytes[6] << 8;
        EXPECT_EQ(bytes[0], 0xFD);
        EXPECT_EQ(stated, block_image_size(p.width, p.height));
        EXPECT_LE(stated, p.capacity);
        EXPECT_EQ(bytes.size(), 7 + stated);

        const auto buffer = load_picture(p);
        EXPECT_EQ(buffer[0] | buffer[1] << 8, p.width);
        EXPECT_EQ(buffer[2] | buffer[3] << 8, p.height);
        auto screen = std::make_unique<Screen>();
        set_mode(*screen, 12);
        EXPECT_NO_THROW(put_block(*screen, p.x, p.y, buffer, PutAction::exclusive_or));
    }
}

TEST(Pictures, panel_labels_read_right_before_the_values_printed_over_them) {
    auto screen = screen_with(placements[3]);
    // The values as the game prints them: player 2, stroke 3 on hole 4 of 18, 14 strokes
    // so far, on the course RATA7.
    const auto at = [&](int row, int column) {
        locate(*screen, row, column);
        set_color(*screen, 11);
    };
    at(28, 10);
    print_integer(*screen, 2, true);
    at(28, 26);
    print_float(*screen, 3, true);
    at(28, 47);
    print_float(*screen, 14, true);
    at(24, 41);
    print_text(*screen, "RATA7", true);
    at(25, 41);
    print_float(*screen, 4);
    print_text(*screen, "/");
    print_float(*screen, 18, true);

    const std::string row28 = read_row(*screen, 28);
    EXPECT_NE(row28.find("Pelaaja: 2 "), std::string::npos) << row28;
    EXPECT_NE(row28.find("Ly\x94nti: 3 "), std::string::npos) << row28;
    EXPECT_NE(row28.find("Yhteens\x84: 14 "), std::string::npos) << row28;
    const std::string row24 = read_row(*screen, 24);
    EXPECT_NE(row24.find("Rata: RATA7"), std::string::npos) << row24;
    const std::string row25 = read_row(*screen, 25);
    EXPECT_NE(row25.find("Reik\x84: 4 / 18 "), std::string::npos) << row25;
}

TEST(Pictures, panel_shows_the_keys_of_play) {
    auto screen = screen_with(placements[3]);
    std::string panel;
    for (int row = 23; row <= 29; ++row) panel += read_row(*screen, row) + "\n";
    for (const char* text : {"w/s - voima", "a/q - suunta", "Enter - ly\x94nti", "Esc - lopetus"})
        EXPECT_NE(panel.find(text), std::string::npos) << text << "\n" << panel;
}

TEST(Pictures, panel_frames_the_gauges_outside_the_areas_the_game_clears) {
    auto screen = screen_with(placements[3]);
    struct Area {
        int x1, y1, x2, y2;
    };
    // The dial's cleared box, and the power bar with its scale marks.
    for (const Area& a : {Area{11, 388, 49, 426}, Area{160, 388, 170, 428}}) {
        SCOPED_TRACE(::testing::Message() << "area from x " << a.x1);
        int drawn_inside = 0, ring_gaps = 0;
        for (int y = a.y1 - 1; y <= a.y2 + 1; ++y)
            for (int x = a.x1 - 1; x <= a.x2 + 1; ++x) {
                const bool inside = x >= a.x1 && x <= a.x2 && y >= a.y1 && y <= a.y2;
                const int colour = pixel_at(*screen, x, y);
                if (inside && colour != 0) ++drawn_inside;
                if (!inside && colour == 0) ++ring_gaps;
            }
        EXPECT_EQ(drawn_inside, 0);
        EXPECT_EQ(ring_gaps, 0);
    }
}

TEST(Distribution, holds_the_programs_the_start_up_data_and_the_pictures) {
    for (const char* name :
         {"kuoppa", "vallimo", "kuoppa.dat", "kuva.001", "kuva.002", "kuva.003", "kuva.004"})
        EXPECT_TRUE(fs::is_regular_file(dist_dir / name)) << name;
    const auto data = e2e::read_file_bytes(dist_dir / "kuoppa.dat");
    EXPECT_EQ(std::string(data.begin(), data.end()), "1540\r\n");
}
