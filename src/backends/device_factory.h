// Making the device: the backend the settings ask for, sdl or headless, with its options.
// The programs' one way to a device; the layers below the programs know only the contract.
#pragma once
#include <memory>
#include <string>

#include "platform/device.h"

namespace kuoppala {

struct Settings;

// Builds the device the settings ask for (the backend, its input script, ...); `program_name`
// titles the window. A setting that cannot be used is reported on standard error and ends the
// program (ProgramExit with status 2).
std::unique_ptr<Device> make_device(const std::string& program_name, const Settings& settings);

}  // namespace kuoppala
