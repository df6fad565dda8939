// The screen services' one state record: the frame the device shows, the console, the drawing
// state of the surface (current point, drawing colour, path state), the music state and the
// random generator. Each program holds one; tests build fresh ones.
#pragma once
#include <cstdint>
#include <random>

#include "platform/device.h"
#include "platform/frame.h"

namespace kuoppala {

struct Point {
    std::int16_t x = 320;
    std::int16_t y = 240;
};

// The turtle's state between draw_path calls; reset by set_mode 12 and clear_screen.
struct PathState {
    std::uint8_t fraction_x = 128;  // 1/256 pixel, stored with an offset of one half
    std::uint8_t fraction_y = 128;
    int scale = 0;  // 0 = none, else quarter pixels per unit
    bool angle_set = false;
    double cos_angle = 1.0;
    double sin_angle = 0.0;
    bool no_draw = false;  // B prefix pending
    bool no_move = false;  // N prefix pending
};

struct ConsoleState {
    int row = 1;     // 1-based
    int column = 1;  // 1-based; 81 means a pending wrap
    int foreground = 7;
    int background = 0;
};

struct MusicState {
    int octave = 4;
    int length = 4;
    int tempo = 120;
};

struct Screen {
    Device* device = nullptr;  // input, time, sound and presentation
    Frame frame;
    ConsoleState console;
    Point current_point;
    int drawing_colour = 15;
    PathState path;
    MusicState music;
    std::mt19937 random{12345};
};

}  // namespace kuoppala
