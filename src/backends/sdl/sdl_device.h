// The real window's device: SDL video, keyboard, mouse and a square-wave speaker on SDL audio.
// Builds on sdl_window for the window, sdl_events for input, sdl_speaker for sound and
// sdl_presenter for the picture, and plays an input script in real time when it is given one.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/device.h"
#include "platform/script.h"

namespace kuoppala {

struct SdlOptions {
    std::string title;
    int scale = 0;  // 0: the largest integer scale that fits; a larger one is lowered to it
    bool fullscreen = false;
    std::optional<Script> script;  // played in real time
    // A fixed clock of day (tests): the day starts at this time when the device is made.
    std::optional<LocalTime> start_time;
    std::string sound_log_path;  // KUOPPALA_SOUND_LOG; empty: none
    // A program that ends on the character screen with its window open keeps the window up,
    // showing that screen, until a key or a close: both programs end on a text worth reading
    // (the game's statistics, the editor's farewell), and a user who started them from a menu
    // has no other place to read it. Not with a script.
    bool hold_final_text_screen = true;
    // The window's title while it holds that screen, given by the program (it says, in the
    // program's language, that a key ends it); empty: the title stays.
    std::string held_screen_title;
};

std::unique_ptr<Device> make_sdl_device(const SdlOptions& options);

}  // namespace kuoppala
