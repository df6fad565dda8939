// Terrain colours: what a pixel's colour index means to the ball. Every test is an equality.
// Plain constants over the palette's indices, shared by the ball's motion and the course tools.
#pragma once

namespace kuoppala {

enum class TerrainColour { hole = 0, wall = 7, water = 9 };

}  // namespace kuoppala
