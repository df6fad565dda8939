/*
 * Copies the KUOPPALA_ variables into a Settings as plain text, with no parsing or checking, so a
 * malformed value reaches its user unchanged.
 */
#include "platform/settings.h"

#include <cstdlib>

namespace kuoppala {

namespace {

std::string environment(const char* name) {
    // A std::string can't be built from null, so an unset variable becomes empty, just like one
    // set to nothing.
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

Settings read_settings_from_environment() {
    Settings settings;
    settings.device = environment("KUOPPALA_DEVICE");
    settings.input = environment("KUOPPALA_INPUT");
    settings.clock = environment("KUOPPALA_CLOCK");
    settings.sound_log = environment("KUOPPALA_SOUND_LOG");
    settings.scale = environment("KUOPPALA_SCALE");
    settings.fullscreen = environment("KUOPPALA_FULLSCREEN");
    settings.faults = environment("KUOPPALA_FAULT");
    settings.kill = environment("KUOPPALA_KILL");
    return settings;
}

}  // namespace kuoppala
