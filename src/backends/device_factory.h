// Making the device: the backend the settings ask for, sdl or headless, with its options.
// The programs' one way to a device; the layers below the programs know only the contract.
#pragma once
#include <memory>
#include <string>

#include "platform/device.h"

namespace kuoppala {

struct Settings;

// What a program tells the device about itself: `name` titles the window, and
// `held_screen_title` is the window's title while it holds the program's last text screen
// until a key.
struct ProgramTitles {
    std::string name;
    std::string held_screen_title;
};

// Builds the device the settings ask for (the backend, its input script, ...). A setting that
// cannot be used is reported on standard error and ends the program (ProgramExit with status 2).
std::unique_ptr<Device> make_device(const ProgramTitles& program, const Settings& settings);

}  // namespace kuoppala
