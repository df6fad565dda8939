// The real window's tests on SDL's dummy video and audio drivers: no display and no sound card
// needed, a 1024x768 desktop that fits scale 1 only. One fixture for them all: the drivers,
// the device's options, its window, and events pushed as the window system would send them.
#pragma once
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "backends/sdl/sdl_device.h"
#include "platform/script.h"

namespace kuoppala::testing {

// Selects the dummy drivers, before SDL starts a subsystem, and no sound log.
inline void use_sdl_dummy_drivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("KUOPPALA_SOUND_LOG");
}

// A device's options at scale 1 titled `title`, playing `script_text` when it is not empty.
inline SdlOptions dummy_window_options(const std::string& title,
                                       const std::string& script_text = "") {
    SdlOptions options;
    options.title = title;
    options.scale = 1;
    if (!script_text.empty()) options.script = parse_script(script_text);
    return options;
}

// The window a device opened: the dummy driver's only one.
inline SDL_Window* the_window() {
    SDL_Window* window = SDL_GetKeyboardFocus();
    for (Uint32 id = 1; window == nullptr && id < 64; ++id) window = SDL_GetWindowFromID(id);
    return window;
}

inline void push_key_press(SDL_Keycode key = SDLK_x, SDL_Scancode scancode = SDL_SCANCODE_X) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

inline void push_mouse_motion(int window_x, int window_y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = window_x;
    event.motion.y = window_y;
    SDL_PushEvent(&event);
}

// `count` left clicks at window point (x, y), all pushed before the program looks again, as a
// touchpad tap or a fast mouse delivers them.
inline void push_clicks(int count, int x, int y) {
    for (int i = 0; i < count; ++i) {
        for (bool down : {true, false}) {
            SDL_Event event{};
            event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = x;
            event.button.y = y;
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        }
    }
}

// Key presses still waiting in SDL's queue, unread by the device.
inline int unread_key_presses() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
}

// The base of the window's tests: the dummy drivers for every test.
class SdlDummyTest : public ::testing::Test {
protected:
    void SetUp() override { use_sdl_dummy_drivers(); }
};

}  // namespace kuoppala::testing
