// Screens for unit tests: a fresh one in graphics mode, one on the headless device (typed to from
// the test, its sounds and waits recorded), and the text of a row read back from the frame, over
// the screen services' own record and set_mode.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/headless_device.h"
#include "platform/device.h"
#include "platform/frame.h"
#include "platform/key_strokes.h"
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

// What the headless device did, as a unit test looks at it: the tones (rests included), bells
// and stops, and a hook called at every blocking wait for input.
struct DeviceRecord : HeadlessWatcher {
    struct Tone {
        double start_s;
        int frequency_hz;
        double duration_s;
    };
    std::vector<Tone> tones;
    int bells = 0;
    int stops = 0;
    std::function<void()> on_wait;

    void waiting_for_input() override {
        if (on_wait) on_wait();
    }
    void tone(double start_s, int frequency_hz, double duration_s) override {
        tones.push_back({start_s, frequency_hz, duration_s});
    }
    void bell(double) override { ++bells; }
    void sound_stopped(double) override { ++stops; }
};

// A screen on the headless device, attached as a program attaches its own: the device plays
// `script_text` in virtual time from the clock's start time `start`, then whatever the test
// types or feeds while it runs.
struct HeadlessScreen {
    explicit HeadlessScreen(const std::string& script_text = {}, const LocalTime& start = {}) {
        HeadlessOptions options;
        options.script = parse_script(script_text);
        options.start_time = start;
        options.watcher = &record;
        device = make_headless_device(options);
        screen = std::make_unique<Screen>();
        screen->device = device.get();
        device->attach(&screen->frame);
    }
    // Keys by their queue codes (see key_strokes), 50 ms apart after the last one queued.
    void type(const std::vector<std::string>& codes) { device->feed(key_strokes(codes)); }
    void type_text(std::string_view cp437) { device->feed(typed_keys(cp437)); }
    // Script lines, timed from the last event queued.
    void feed(const std::string& script_text) { device->feed(parse_script(script_text)); }

    DeviceRecord record;
    std::unique_ptr<HeadlessDevice> device;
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
