// No window: a virtual clock that moves only while the program waits, input from a script,
// shots written on the script's request, sounds written to the sound log. Builds on the
// script player, frame_render and the sound log, as the real window does.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/device.h"
#include "platform/script.h"

namespace kuoppala {

struct HeadlessOptions {
    std::optional<Script> script;  // no script: every wait for input ends the program (status 3)
    LocalTime start_time;          // KUOPPALA_CLOCK
    std::string sound_log_path;    // KUOPPALA_SOUND_LOG; empty: none
};

std::unique_ptr<Device> make_headless_device(const HeadlessOptions& options);

}  // namespace kuoppala
