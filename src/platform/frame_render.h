// Turning a Frame into pictures: colour indices for shots (graphics 640x480; character screen
// 640x400 with 8x16 cells), RGB for presenting, with the mouse cursor and text cursor that only
// presentation adds, and the screen's text. Pure code; the backends write the shots.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/input.h"

namespace kuoppala {

struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;  // width * height colour indices 0-15
};

// The frame's own picture: no mouse pointer, no text cursor, blinking characters shown.
IndexedPicture render_indexed(const Frame& frame);

struct PresentOptions {
    bool blink_on = true;               // phase of blinking characters and of the text cursor
    bool nine_pixel_cells = false;      // character screen drawn 720x400 as on a VGA monitor
    const MouseState* mouse = nullptr;  // the pointer, drawn when its counter shows it (graphics)
};

// The picture as presented, 0xRRGGBB per pixel; width and height are set.
std::vector<std::uint32_t> render_rgb(const Frame& frame, const PresentOptions& options, int& width,
                                      int& height);
// The same into `rgb`, every pixel written, so a caller that presents often keeps one buffer.
void render_rgb_into(const Frame& frame, const PresentOptions& options,
                     std::vector<std::uint32_t>& rgb, int& width, int& height);

// Rows [y0, y1) of the graphics screen's presented picture into `rgb`, a 640x480 picture: a
// caller that keeps its picture from frame to frame draws again only the rows that changed.
void render_rgb_rows(const Frame& frame, const PresentOptions& options, std::uint32_t* rgb, int y0,
                     int y1);

// The rows of the graphics screen the pointer covers when drawn at `mouse` (16 from its top).
inline int pointer_top(const MouseState& mouse) {
    return mouse.y - (mouse.shape_set ? mouse.hot_y : 0);
}

// Every text row of the screen (25 of the character screen, 30 of the graphics screen's text),
// UTF-8, each right-trimmed: the text shot.
std::string text_shot(const Frame& frame);

// The character screen's text rows up to the last non-blank one, UTF-8, each right-trimmed.
std::string character_screen_text(const Frame& frame);

}  // namespace kuoppala
