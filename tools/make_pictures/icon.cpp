#include "icon.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "canvas.h"
#include "platform/frame.h"
#include "screen/surface.h"

namespace kuoppala::pictures {

namespace {

// Every length is a share of the icon's size, so each size is drawn afresh, not shrunk.
struct Geometry {
    double size;
    double centre() const { return size / 2.0; }
    double rim() const { return size * 0.47; }    // the wall's outer edge
    double green() const { return size * 0.42; }  // the green inside it
};

void draw_icon(Screen& screen, int size) {
    const Geometry g{double(size)};
    const double c = g.centre() - 0.5;
    // The wall: shaded grey, lit from the top left like the title's walls.
    fill_ellipse(screen, c, c, g.rim(), g.rim(), [c, &g](int x, int y) {
        const double light = ((x - c) + (y - c)) / (2.0 * g.rim());
        return light < -0.25 ? 15 : light < 0.25 ? 7 : 8;
    });
    // The green, speckled lighter towards the top left.
    fill_ellipse(screen, c, c, g.green(), g.green(), [c, &g](int x, int y) {
        const double light = ((x - c) + (y - c)) / (2.0 * g.green());
        return dither(10, 2, std::clamp((light + 1.0) / 1.2, 0.0, 1.0), x, y);
    });
    // The hole, its pole and its flag.
    const double hx = g.size * 0.60, hy = g.size * 0.64;
    fill_ellipse(screen, hx, hy, g.size * 0.075, g.size * 0.055, 0);
    const int pole_w = std::max(1, size / 64);
    const int pole_top = int(g.size * 0.17);
    draw_line(screen, int(hx), pole_top, int(hx) + pole_w - 1, int(hy), 15, LineShape::filled_box);
    const int flag_h = int(g.size * 0.20);
    for (int i = 0; i < flag_h; ++i) {
        const int length = int((flag_h - i) * 1.2);
        const int left = int(hx) + pole_w;
        draw_line(screen, left, pole_top + i, left + length, pole_top + i, 12);
    }
    // The ball, with a grey shade on its lower right.
    const double bx = g.size * 0.32, by = g.size * 0.70, br = g.size * 0.085;
    fill_ellipse(screen, bx, by, br, br, [bx, by, br](int x, int y) {
        return (x - bx) + (y - by) > br * 0.6 ? 7 : 15;
    });
}

// The colour the icon is drawn on and that never occurs in it: those pixels are transparent.
constexpr int outside_colour = 5;

// Writes the frame's top left `size / scale` square, each pixel as a scale x scale block.
void write_rgba_png(const std::filesystem::path& path, int size, int scale, const Frame& frame) {
    std::vector<std::uint8_t> pixels(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * size + x) * 4];
            const int colour = frame.pixels[(y / scale) * surface_width + x / scale] & 15;
            const std::uint32_t rgb = palette_rgb[colour];
            p[0] = std::uint8_t(rgb >> 16);
            p[1] = std::uint8_t(rgb >> 8);
            p[2] = std::uint8_t(rgb);
            p[3] = colour == outside_colour ? 0 : 255;
        }
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                        &std::fclose);
    if (!file) throw std::runtime_error("cannot write " + path.string());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(size);
    image.height = png_uint_32(size);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_stdio(&image, file.get(), 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path.string() + ": " + image.message);
}

}  // namespace

void write_icon(const std::filesystem::path& path, int size) {
    // A size taller than the screen is drawn at a whole fraction of it and its pixels repeated.
    const int scale = (size + surface_height - 1) / surface_height;
    if (size < 16 || size > 2 * surface_height || size % scale != 0)
        throw std::runtime_error("icon size out of range");
    const int drawn = size / scale;
    auto screen = std::make_unique<Screen>();
    set_mode(*screen, 12);
    draw_line(*screen, 0, 0, drawn - 1, drawn - 1, outside_colour, LineShape::filled_box);
    draw_icon(*screen, drawn);
    write_rgba_png(path, size, scale, screen->frame);
}

}  // namespace kuoppala::pictures
