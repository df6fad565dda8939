// contact_sheet OUTPUT.png COLUMNS SHOT.png...
// Reads screenshots of the game (640x480 or larger), takes the course area of each (the upper
// 640x350 pixels), halves it by averaging 2x2 pixels and lays the shots out row by row, COLUMNS
// to a row, in the order given, with a dark gap between them. Writes an RGB PNG.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int course_width = 640;
constexpr int course_height = 350;
constexpr int cell_width = course_width / 2;
constexpr int cell_height = course_height / 2;
constexpr int gap = 4;
constexpr unsigned char gap_grey = 40;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // 3 bytes per pixel, row by row
};

bool read_png(const std::string& path, Picture& picture, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

// Copies the course area of `shot`, halved, into `sheet` with its upper left corner at (x, y).
void put_half(const Picture& shot, Picture& sheet, int x, int y) {
    for (int row = 0; row < cell_height; ++row)
        for (int column = 0; column < cell_width; ++column)
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += shot.rgb[(std::size_t(2 * row + dy) * shot.width + 2 * column + dx) *
                                            3 +
                                        channel];
                sheet.rgb[(std::size_t(y + row) * sheet.width + x + column) * 3 + channel] =
                    static_cast<unsigned char>((sum + 2) / 4);
            }
}

}  // namespace

int main(int argc, char** argv) {
    const int columns = argc > 3 ? std::atoi(argv[2]) : 0;
    if (argc < 4 || columns < 1) {
        std::fprintf(stderr, "usage: contact_sheet OUTPUT.png COLUMNS SHOT.png...\n");
        return 2;
    }
    const int count = argc - 3;
    const int rows = (count + columns - 1) / columns;
    Picture sheet;
    sheet.width = gap + columns * (cell_width + gap);
    sheet.height = gap + rows * (cell_height + gap);
    sheet.rgb.assign(std::size_t(sheet.width) * sheet.height * 3, gap_grey);
    for (int i = 0; i < count; ++i) {
        Picture shot;
        std::string error;
        if (!read_png(argv[3 + i], shot, error)) {
            std::fprintf(stderr, "contact_sheet: %s: %s\n", argv[3 + i], error.c_str());
            return 1;
        }
        if (shot.width < course_width || shot.height < course_height) {
            std::fprintf(stderr, "contact_sheet: %s: smaller than the course area\n", argv[3 + i]);
            return 1;
        }
        put_half(shot, sheet, gap + i % columns * (cell_width + gap),
                 gap + i / columns * (cell_height + gap));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(sheet.width);
    image.height = png_uint_32(sheet.height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, argv[1], 0, sheet.rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "contact_sheet: %s: %s\n", argv[1], image.message);
        return 1;
    }
    return 0;
}
