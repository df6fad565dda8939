// The game's four pictures: where the game puts each one, the buffer it loads into, and the
// function that draws it on a screen at that very place.
#pragma once
#include <array>
#include <cstddef>

#include "screen/screen.h"

namespace kuoppala::pictures {

// Draws the title: "Kuoppala", the version and a small course, on rows 65-414, which the two
// title pictures cover.
void draw_title(Screen& screen);

// Draws the picture shown when a ball is holed, on (270, 190)-(369, 289).
void draw_holed(Screen& screen);

// Draws the status panel with its labels, key help and gauge frames, on rows 352-464.
void draw_panel(Screen& screen);

struct GamePicture {
    const char* file;
    int x;  // top-left corner on the screen
    int y;
    int width;
    int height;
    std::size_t capacity;  // bytes of the game's buffer
    void (*draw)(Screen&);
};

inline constexpr std::array<GamePicture, 4> game_pictures = {{
    {"kuva.001", 0, 65, 640, 175, 56012, draw_title},
    {"kuva.002", 0, 240, 640, 175, 56012, draw_title},
    {"kuva.003", 270, 190, 100, 100, 5212, draw_holed},
    {"kuva.004", 0, 352, 640, 113, 36174, draw_panel},
}};

}  // namespace kuoppala::pictures
