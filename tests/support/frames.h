// Frames for the tests of what draws and shoots them: a graphics screen of one colour, and a
// character screen's cell by its 1-based row and column.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/frame.h"

namespace kuoppala::testing {

inline std::unique_ptr<Frame> graphics_frame(std::uint8_t colour = 0) {
    auto frame = std::make_unique<Frame>();
    frame->mode = DisplayMode::graphics;
    frame->pixels.fill(colour);
    return frame;
}

inline TextCell& cell(Frame& frame, int row, int column) {
    return frame.cells[(row - 1) * text_columns + (column - 1)];
}

}  // namespace kuoppala::testing
