// The shots a script or a tool asks for: an indexed PNG (libpng) or a text file of a Frame's
// picture, and the character screen's text left on standard output when a program ends.
#include "backends/shots.h"

#ifdef KUOPPALA_PNG_SHOTS
#include <png.h>
#endif

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/cp437.h"
#include "platform/frame_render.h"

namespace kuoppala {

namespace {

std::runtime_error file_error(const std::string& path, int error_number) {
    return std::runtime_error("cannot write " + path + ": " + std::strerror(error_number));
}

#ifdef KUOPPALA_PNG_SHOTS
// The libpng part, kept free of objects with destructors because libpng reports errors by
// jumping back to the setjmp.
bool write_png_rows(std::FILE* file, const IndexedPicture& picture) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    for (int i = 0; i < 16; ++i) {
        colours[i].red = static_cast<png_byte>(palette_rgb[i] >> 16);
        colours[i].green = static_cast<png_byte>(palette_rgb[i] >> 8);
        colours[i].blue = static_cast<png_byte>(palette_rgb[i]);
    }
    png_set_PLTE(png, info, colours, 16);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        png_write_row(png, picture.indices.data() + static_cast<std::size_t>(y) * picture.width);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

void write_png(const IndexedPicture& picture, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw file_error(path, errno);
    const bool written = write_png_rows(file, picture);
    const int write_errno = errno;
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const int flush_errno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !flushed || !closed) {
        std::remove(path.c_str());
        throw file_error(path, !written ? write_errno : flush_errno);
    }
}
#else
// The browser edition is built without libpng: it never runs input scripts, so nothing asks it
// for a picture file.
void write_png(const IndexedPicture&, const std::string& path) {
    throw std::runtime_error("cannot write " + path + ": this build has no PNG shots");
}
#endif

void write_text(const std::string& text, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw file_error(path, errno);
    const bool written =
        std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
    const int write_errno = errno;
    if (std::fclose(file) != 0 || !written) {
        std::remove(path.c_str());
        throw file_error(path, write_errno);
    }
}

// The extension of `path` from its dot, in capitals; empty when it has none.
std::string extension_of(const std::string& path) {
    const std::size_t dot = path.find_last_of("./\\");
    if (dot == std::string::npos || path[dot] != '.') return {};
    return to_capitals(path.substr(dot));
}

}  // namespace

void write_shot(const Frame& frame, const std::string& path) {
    const std::string extension = extension_of(path);
    if (extension == ".PNG") {
        write_png(render_indexed(frame), path);
    } else if (extension == ".TXT") {
        write_text(text_shot(frame), path);
    } else {
        throw std::runtime_error("cannot write " + path + ": a shot is a .png or a .txt file");
    }
}

void write_script_shot(const Frame& frame, const std::string& path) {
    try {
        write_shot(frame, path);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
}

void print_final_text_screen(const Frame& frame) {
    if (frame.mode != DisplayMode::character) return;
    const std::string text = character_screen_text(frame);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace kuoppala
