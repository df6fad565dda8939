// Terrain colours: what a pixel's colour index means to the ball. Every test is an equality.
#pragma once

namespace kuoppala {

enum class TerrainColour { hole = 0, wall = 7, water = 9 };

inline bool is_hole(int colour) { return colour == int(TerrainColour::hole); }
inline bool is_wall(int colour) { return colour == int(TerrainColour::wall); }
inline bool is_water(int colour) { return colour == int(TerrainColour::water); }

}  // namespace kuoppala
