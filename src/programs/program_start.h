// What both programs do around their own work: read the settings from the environment once,
// give the file module its test switches, make the device, put a fresh screen on it, run the
// program, catch its exit and finish the device. A setting that cannot be used (or a device
// that cannot be made) ends the program before anything is shown, with a line on standard
// error and status 2.
#pragma once
#include <string>

#include "backends/device_factory.h"
#include "screen/screen.h"

namespace kuoppala {

// A program's own work on a screen whose device is attached, given its command line; returns
// the exit status, or ends by throwing ProgramExit.
using Program = int (*)(Screen& screen, const std::string& command_line);

// The whole run of `program`: what main returns.
int run_program(const std::string& program_name, Program program, int argc, char** argv);

// The same on a device made elsewhere (the online game's): the screen, the command line, the
// program's exit and the device's finish; the status before program_ended.
int run_on_device(Device& device, Program program, int argc, char** argv);

// What a program's window is called, also while it holds the last text screen until a key.
ProgramTitles program_titles(const std::string& program_name);

}  // namespace kuoppala
