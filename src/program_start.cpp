/*
 * Starts the device, runs the program on it and turns either outcome into an exit status.
 * ProgramExit carries an early end up the stack: from start-up it is caught in run_program, from
 * the running program in run_on_device. Both paths hand their status to program_ended.
 */
#include "program_start.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "platform/device_factory.h"
#include "platform/program_exit.h"
#include "platform/settings.h"
#include "screen/command_line.h"
#include "screen/file_access.h"

namespace kuoppala {

namespace {

// The device the settings ask for; a setting or device that fails ends the program here.
std::unique_ptr<Device> start_device(const std::string& program_name) {
    const Settings settings = read_settings_from_environment();
    // Set before the device is made, so the switches already hold while make_device runs.
    set_test_switches(settings.faults, settings.kill);
    try {
        return make_device(program_name, settings);
    } catch (const ProgramExit&) {
        throw;  // a bad setting has been reported on standard error
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", program_name.c_str(), failure.what());
        // Joins the ProgramExit path, so run_program passes 2 to program_ended and the program
        // never runs.
        throw ProgramExit{2};
    }
}

}  // namespace

int run_on_device(Device& device, Program program, int argc, char** argv) {
    int status = 0;
    auto screen = std::make_unique<Screen>();
    screen->device = &device;
    device.attach(&screen->frame);
    try {
        status = program(*screen, read_command_line(argc, argv));
    } catch (const ProgramExit& exit) {
        status = exit.status;
    }
    // Reached after a normal return and after a ProgramExit alike, while the attached frame still
    // exists: screen is destroyed only on return.
    device.finish();
    return status;
}

int run_program(const std::string& program_name, Program program, int argc, char** argv) {
    std::unique_ptr<Device> device;
    try {
        device = start_device(program_name);
    } catch (const ProgramExit& exit) {
        return program_ended(exit.status);
    }
    return program_ended(run_on_device(*device, program, argc, argv));
}

}  // namespace kuoppala
