// What both programs do first, before their layers take over: read the settings from the
// environment once, give the file module its test switches and make the device. A setting that
// cannot be used (or a device that cannot be made) ends the program before anything is shown,
// with a line on standard error and status 2.
#pragma once
#include <memory>
#include <string>

#include "platform/device.h"

namespace kuoppala {

// The device, or none with `status` set to how the program ends.
std::unique_ptr<Device> start_program(const std::string& program_name, int& status);

}  // namespace kuoppala
