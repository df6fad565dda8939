// Screens for unit tests: a fresh one in graphics mode, one on the headless device, and the text
// of a row read back from the frame, over the screen services' own record and set_mode.
#pragma once
#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/frame.h"
#include "platform/headless/headless_device.h"
#include "platform/script.h"
#include "screen/screen.h"
#include "screen/surface.h"

namespace kuoppala::testing {

// A fresh screen in mode 12 with no device. It lives on the heap: its frame is too large to
// keep several on a test's stack.
inline std::unique_ptr<Screen> graphics_screen() {
    auto screen = std::make_unique<Screen>();
    set_mode(*screen, 12);
    return screen;
}

// A screen on the headless device, attached as a program attaches its own: the device plays
// `script_text` in virtual time from the clock's start time `start`.
struct HeadlessScreen {
    explicit HeadlessScreen(const std::string& script_text, const LocalTime& start = {}) {
        HeadlessOptions options;
        options.script = parse_script(script_text);
        options.start_time = start;
        device = make_headless_device(options);
        screen = std::make_unique<Screen>();
        screen->device = device.get();
        device->attach(&screen->frame);
    }
    std::unique_ptr<Device> device;
    std::unique_ptr<Screen> screen;
};

// The characters of text row `row` (1-based) of either screen, trailing blanks removed; a cell
// of the graphics screen where nothing was printed reads as a blank.
inline std::string row_text(const Screen& screen, int row) {
    std::string text;
    for (int column = 0; column < text_columns; ++column) {
        if (screen.frame.mode == DisplayMode::graphics) {
            const char c = char(screen.frame.graphics_text[(row - 1) * text_columns + column]);
            text += c == 0 ? ' ' : c;
        } else {
            text += char(screen.frame.cells[(row - 1) * text_columns + column].character);
        }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace kuoppala::testing
