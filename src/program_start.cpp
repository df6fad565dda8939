#include "program_start.h"

#include <cstdio>
#include <exception>

#include "platform/device_factory.h"
#include "platform/program_exit.h"
#include "platform/settings.h"
#include "screen/file_access.h"

namespace kuoppala {

std::unique_ptr<Device> start_program(const std::string& program_name, int& status) {
    const Settings settings = read_settings_from_environment();
    set_test_switches(settings.faults, settings.kill);
    try {
        return make_device(program_name, settings);
    } catch (const ProgramExit& exit) {
        // A bad setting has been reported on standard error.
        status = exit.status;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", program_name.c_str(), failure.what());
        status = 2;
    }
    return nullptr;
}

}  // namespace kuoppala
