// Pictures of a Frame: colour indices for shots, RGB with the presented cursors, and the text
// of the screen; pure code over a Frame, no files.
#include "platform/frame_render.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/font8x16.h"

namespace kuoppala {

namespace {

// Turns a Frame into three kinds of output: palette indices, RGB pixels and UTF-8 text. The
// character screen is painted cell by cell through draw_cells, which both pixel formats share, the
// caller's colour function deciding what is stored. The graphics screen is copied from the surface
// in layers: pixels first, then the text cursor's underline, then the mouse pointer, which is
// mixed with the colour index beneath it. The functions keep nothing between calls; what blinks
// depends on the options passed in.
constexpr int character_screen_height = text_rows_character * cell_height_px;  // 400

// The mouse driver's own arrow, shown until the program sets a shape: B black, W white,
// . the screen unchanged; the hot spot is the tip at (0, 0).
constexpr const char* default_arrow_art[16] = {
    "B...............", "BB..............", "BWB.............", "BWWB............",
    "BWWWB...........", "BWWWWB..........", "BWWWWWB.........", "BWWWWWWB........",
    "BWWWWWWWB.......", "BWWWWWWWWB......", "BWWWWWBBBBB.....", "BWWBWWB.........",
    "BWB.BWWB........", "BB..BWWB........", "B....BWWB.......", ".....BBBB.......",
};

// Words 0-15 are the screen mask and 16-31 the cursor mask, one word a row with the leftmost pixel
// in bit 15. B sets neither bit, so the pixel becomes 0. Row 2, "BWB" and then dots, gives screen
// mask 0x1FFF and cursor mask 0x4000.
constexpr std::array<std::uint16_t, 32> default_arrow = [] {
    std::array<std::uint16_t, 32> words{};
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column) {
            const char c = default_arrow_art[row][column];
            const auto bit = static_cast<std::uint16_t>(0x8000 >> column);
            if (c == '.') words[row] |= bit;       // screen mask: keep the screen
            if (c == 'W') words[16 + row] |= bit;  // cursor mask: invert to white
        }
    }
    return words;
}();

// The range takes in the solid blocks too, such as 0xDB, so that neighbouring blocks join in
// nine-pixel cells as lines do.
bool is_box_drawing(std::uint8_t character) {
    return character >= 0xC0 && character <= 0xDF;
}

// Draws the character screen into `out` (row stride `stride`), cells `cell_w` pixels wide,
// through `colour` which maps a colour index to the output's pixel type.
template <typename Pixel, typename Colour>
void draw_cells(const Frame& frame, bool blink_on, int cell_w, Pixel* out, int stride,
                Colour colour) {
    for (int row = 0; row < text_rows_character; ++row) {
        for (int column = 0; column < text_columns; ++column) {
            const TextCell& cell = frame.cells[row * text_columns + column];
            // Bits 4-6 are the background, bits 0-3 the foreground, bit 7 blinking: 0x9E is colour
            // 14 on colour 1, blinking. In the dark phase the glyph is painted in its background
            // colour, so the cell itself stays.
            const Pixel background = colour((cell.attribute >> 4) & 7);
            const bool hidden = (cell.attribute & 0x80) != 0 && !blink_on;
            const Pixel foreground = hidden ? background : colour(cell.attribute & 15);
            const bool ninth_repeats = cell_w == 9 && is_box_drawing(cell.character);
            Pixel* line = out + row * cell_height_px * stride + column * cell_w;
            for (int y = 0; y < cell_height_px; ++y, line += stride) {
                const std::uint8_t bits = glyph_row(cell.character, y);
                for (int x = 0; x < cell_width_px; ++x)
                    line[x] = (bits & (0x80 >> x)) ? foreground : background;
                // Bit 0 is the glyph's rightmost pixel; repeating it closes the gap in horizontal
                // lines. Other characters get background here, since the column has to be written
                // either way.
                if (cell_w == 9) line[8] = (ninth_repeats && (bits & 1)) ? foreground : background;
            }
        }
    }
}

// The colour index under a pixel of the graphics screen as presented before the mouse
// pointer: the surface, with the text cursor's underline where it is shown.
struct GraphicsUnderlay {
    // Held by reference, so the frame must outlive this object; the cursor's place is worked out
    // once, in the constructor.
    const Frame& frame;
    bool cursor = false;
    int cursor_x0 = 0, cursor_y0 = 0;

    GraphicsUnderlay(const Frame& f, bool blink_on) : frame(f) {
        cursor = frame.text_cursor_shown && blink_on;
        const int row = std::clamp(frame.text_cursor_row, 1, text_rows_graphics);
        const int column = std::clamp(frame.text_cursor_column, 1, text_columns);
        cursor_x0 = (column - 1) * cell_width_px;
        // The underline takes the lowest two of the cell's 16 pixel rows. Row 30 gives 29 * 16 +
        // 14 = 478, so the clamped cursor ends on the surface's last row, 479.
        cursor_y0 = (row - 1) * cell_height_px + 14;
    }
    bool in_cursor(int x, int y) const {
        return cursor && x >= cursor_x0 && x < cursor_x0 + cell_width_px && y >= cursor_y0 &&
               y < cursor_y0 + 2;
    }
    // Does not check bounds: the caller clips x and y to the surface first. Masking with 15 keeps
    // the result a valid palette index.
    std::uint8_t at(int x, int y) const {
        if (in_cursor(x, y)) return frame.text_cursor_colour & 15;
        return frame.pixels[y * surface_width + x] & 15;
    }
};

// One row of code page 437 bytes, right-trimmed (NUL counts as blank), as UTF-8.
std::string text_row(const std::uint8_t* bytes, int count) {
    // Trimming comes before the conversion, which turns byte 0 into a space; a 0 inside the row
    // therefore still holds its column.
    std::string row;
    row.reserve(count);
    for (int i = 0; i < count; ++i) row += static_cast<char>(bytes[i]);
    while (!row.empty() && (row.back() == ' ' || row.back() == '\0')) row.pop_back();
    return cp437_to_utf8(row);
}

// `row` counts from 0 here, unlike the frame's 1-based cursor row.
std::string character_row(const Frame& frame, int row) {
    std::uint8_t bytes[text_columns];
    for (int c = 0; c < text_columns; ++c) bytes[c] = frame.cells[row * text_columns + c].character;
    return text_row(bytes, text_columns);
}

}  // namespace

// Every row gives a line, blank ones included: 25 lines for the character screen, 30 for the
// graphics screen.
std::string text_shot(const Frame& frame) {
    std::string text;
    if (frame.mode == DisplayMode::character) {
        for (int row = 0; row < text_rows_character; ++row)
            text += character_row(frame, row) + '\n';
    } else {
        for (int row = 0; row < text_rows_graphics; ++row)
            text += text_row(frame.graphics_text.data() + row * text_columns, text_columns) + '\n';
    }
    return text;
}

IndexedPicture render_indexed(const Frame& frame) {
    IndexedPicture picture;
    picture.width = surface_width;
    if (frame.mode == DisplayMode::graphics) {
        picture.height = surface_height;
        picture.indices.assign(frame.pixels.begin(), frame.pixels.end());
        for (std::uint8_t& index : picture.indices) index &= 15;
    } else {
        picture.height = character_screen_height;
        picture.indices.resize(static_cast<std::size_t>(picture.width) * picture.height);
        // Blinking characters are always drawn as visible, so a shot depends on the frame alone
        // and not on the moment it is taken.
        draw_cells(frame, true, cell_width_px, picture.indices.data(), picture.width,
                   [](int index) { return static_cast<std::uint8_t>(index); });
    }
    return picture;
}

// Sets `width` and `height` and resizes `rgb` to fit: 640x400, or 720x400 with nine-pixel cells,
// for the character screen, and 640x480 for graphics. A buffer passed in again can keep its
// allocation. The mouse pointer is drawn in graphics mode only.
void render_rgb_into(const Frame& frame, const PresentOptions& options,
                     std::vector<std::uint32_t>& rgb, int& width, int& height) {
    if (frame.mode == DisplayMode::character) {
        const int cell_w = options.nine_pixel_cells ? 9 : cell_width_px;
        width = text_columns * cell_w;
        height = character_screen_height;
        rgb.resize(static_cast<std::size_t>(width) * height);
        draw_cells(frame, options.blink_on, cell_w, rgb.data(), width,
                   [](int index) { return palette_rgb[index]; });
        if (frame.text_cursor_shown && options.blink_on) {
            const int row = std::clamp(frame.text_cursor_row, 1, text_rows_character);
            const int column = std::clamp(frame.text_cursor_column, 1, text_columns);
            const TextCell& cell = frame.cells[(row - 1) * text_columns + (column - 1)];
            const std::uint32_t colour = palette_rgb[cell.attribute & 15];
            for (int y = 14; y < 16; ++y) {
                std::uint32_t* line =
                    rgb.data() + ((row - 1) * cell_height_px + y) * width + (column - 1) * cell_w;
                std::fill(line, line + cell_w, colour);
            }
        }
        return;
    }

    width = surface_width;
    height = surface_height;
    rgb.resize(static_cast<std::size_t>(width) * height);
    render_rgb_rows(frame, options, rgb.data(), 0, height);
}

// `rgb` points at the start of the whole 640x480 picture, not of the band; only rows y0 up to but
// not including y1 are written, so a picture can be made in separate bands.
void render_rgb_rows(const Frame& frame, const PresentOptions& options, std::uint32_t* rgb, int y0,
                     int y1) {
    y0 = std::max(y0, 0);
    y1 = std::min(y1, surface_height);
    // Also stops a negative y1 from reaching the unsigned arithmetic below.
    if (y0 >= y1) return;
    const int width = surface_width;
    const GraphicsUnderlay underlay(frame, options.blink_on);
    for (std::size_t i = static_cast<std::size_t>(y0) * width; i < std::size_t(y1) * width; ++i)
        rgb[i] = palette_rgb[frame.pixels[i] & 15];
    if (underlay.cursor) {
        const std::uint32_t colour = palette_rgb[frame.text_cursor_colour & 15];
        // Clipped to the band, so an underline that straddles two bands is drawn partly by each.
        for (int y = std::max(underlay.cursor_y0, y0); y < std::min(underlay.cursor_y0 + 2, y1);
             ++y)
            std::fill_n(rgb + y * width + underlay.cursor_x0, cell_width_px, colour);
    }

    const MouseState* mouse = options.mouse;
    if (mouse != nullptr && mouse->show_counter == 0) {
        const std::array<std::uint16_t, 32>& shape =
            mouse->shape_set ? mouse->shape : default_arrow;
        // The hot spot, not the corner of the shape, lies at the mouse position; the built-in
        // arrow's is its top left pixel, so nothing is subtracted.
        const int left = mouse->x - (mouse->shape_set ? mouse->hot_x : 0);
        const int top = pointer_top(*mouse);
        for (int row = 0; row < 16; ++row) {
            const int y = top + row;
            if (y < y0 || y >= y1) continue;
            for (int column = 0; column < 16; ++column) {
                const int x = left + column;
                if (x < 0 || x >= width) continue;
                const auto bit = static_cast<std::uint16_t>(0x8000 >> column);
                const int screen_mask = (shape[row] & bit) ? 0xF : 0;
                const int cursor_mask = (shape[16 + row] & bit) ? 0xF : 0;
                // The masks work on colour indices, so the pixel is read from the underlay and not
                // from `rgb`, which already holds palette colours. With both bits set the index is
                // inverted: 1 becomes 14.
                const int index = (underlay.at(x, y) & screen_mask) ^ cursor_mask;
                rgb[y * width + x] = palette_rgb[index];
            }
        }
    }
}

std::vector<std::uint32_t> render_rgb(const Frame& frame, const PresentOptions& options, int& width,
                                      int& height) {
    std::vector<std::uint32_t> rgb;
    render_rgb_into(frame, options, rgb, width, height);
    return rgb;
}

// Drops blank rows at the end only, those between text staying as empty lines; a wholly blank
// screen gives an empty string.
std::string character_screen_text(const Frame& frame) {
    std::vector<std::string> rows;
    for (int row = 0; row < text_rows_character; ++row) rows.push_back(character_row(frame, row));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string text;
    for (const std::string& row : rows) text += row + '\n';
    return text;
}

}  // namespace kuoppala
