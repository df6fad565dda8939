// Making the device: the backend the environment asks for, sdl or headless, with its settings.
// The programs' one way to a device; the layers below the programs know only the contract.
#pragma once
#include <memory>
#include <string>

#include "platform/device.h"

namespace kuoppala {

// Builds the device the environment asks for (KUOPPALA_DEVICE, KUOPPALA_INPUT, ...);
// `program_name` titles the window.
std::unique_ptr<Device> make_device_from_environment(const std::string& program_name);

}  // namespace kuoppala
