// The programs' icon: a round putting green with its grey wall, the hole with its red flag and
// a white ball, drawn with the screen services in the game's sixteen colours at any size up to
// 480 pixels, and written as an RGBA PNG whose outside of the green is transparent.
#pragma once
#include <filesystem>

namespace kuoppala::pictures {

// Writes `path`, a `size` x `size` PNG of the icon.
void write_icon(const std::filesystem::path& path, int size);

}  // namespace kuoppala::pictures
