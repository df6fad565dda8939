// The real window: SDL video, keyboard, mouse and a square-wave speaker on SDL audio.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/device.h"
#include "platform/script.h"

namespace kuoppala {

struct SdlOptions {
    std::string title;
    int scale = 0;            // 0: the largest integer scale that fits (at most 2 by default)
    bool fullscreen = false;
    std::optional<Script> script;  // played in real time
};

std::unique_ptr<Device> make_sdl_device(const SdlOptions& options);

}  // namespace kuoppala
