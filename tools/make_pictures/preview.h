// Preview shots of the pictures as the game shows them, for looking at them while drawing.
#pragma once
#include <filesystem>

namespace kuoppala::pictures {

// Loads kuva.001-004 from the current directory and writes opening.png, turn.png and
// holed.png into `directory`: the opening screen, a turn with status values and gauges, and
// a holed ball.
void write_previews(const std::filesystem::path& directory);

}  // namespace kuoppala::pictures
