// What both programs do around their own work: read the settings from the environment once,
// give the file module its test switches, make the device, put a fresh screen on it, run the
// program, catch its exit and finish the device. A setting that cannot be used (or a device
// that cannot be made) ends the program before anything is shown, with a line on standard
// error and status 2.
#pragma once
#include <string>

#include "platform/device.h"
#include "screen/screen.h"

namespace kuoppala {

// A program's own work on a screen whose device is attached, given its command line; returns
// the exit status, or ends by throwing ProgramExit.
using Program = int (*)(Screen& screen, const std::string& command_line);

// Runs `program` on `device` with a fresh screen: its exit status.
int run_on_device(Device& device, Program program, int argc, char** argv);

// The whole run of `program`: what main returns.
int run_program(const std::string& program_name, Program program, int argc, char** argv);

}  // namespace kuoppala
