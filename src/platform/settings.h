// The settings that come from the environment, read in one place, once, at start-up: the
// device's (backend, input script, fixed clock, window scale and fullscreen, sound log) and
// the file module's test switches. Everything below takes them as arguments.
#pragma once
#include <string>

namespace kuoppala {

struct Settings {
    std::string device;      // KUOPPALA_DEVICE: "sdl" (or empty) or "headless"
    std::string input;       // KUOPPALA_INPUT: the path of an input script
    std::string clock;       // KUOPPALA_CLOCK: "YYYY-MM-DD HH:MM:SS"
    std::string sound_log;   // KUOPPALA_SOUND_LOG: the path of the sound log
    std::string scale;       // KUOPPALA_SCALE
    std::string fullscreen;  // KUOPPALA_FULLSCREEN
    std::string faults;      // KUOPPALA_FAULT: the file module's failure switch
    std::string kill;        // KUOPPALA_KILL: the file module's crash switch
};

Settings read_settings_from_environment();

}  // namespace kuoppala
