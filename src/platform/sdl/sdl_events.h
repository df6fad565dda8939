// SDL events into the one input translation: keys and text into the keyboard queue, the pointer
// from window coordinates through the letterboxed picture into 640x480 screen pixels, and the
// window close. Also where the 4:3 picture lies in a window of any size.
#pragma once
#include <SDL.h>

#include "platform/input.h"
#include "platform/input_translation.h"

namespace kuoppala {

// The rectangle the picture fills, in window (or output) coordinates.
struct PictureRect {
    int x = 0;
    int y = 0;
    int w = 640;
    int h = 480;

    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// The largest 4:3 rectangle that fits a `width` x `height` area, centred (black bars around it).
PictureRect fit_picture(int width, int height);

// The screen pixel (0-639, 0-479 when inside) under window point (wx, wy); points outside the
// picture give coordinates beyond the screen, which the translation clamps.
void window_to_screen(const PictureRect& picture, int wx, int wy, int& x, int& y);

// The physical key of an SDL key event; the keypad by position, every other key by its keycode.
KeyPress sdl_key_press(const SDL_KeyboardEvent& event);

enum class SdlEventEffect {
    none,               // nothing the device needs to know about
    input,              // a key, text, a mouse move or button went through the translation
    toggle_fullscreen,  // Alt+Enter or F11 (not passed to the program)
    window_changed,     // resized, exposed or restored: present again
    render_reset,       // the renderer lost its textures
};

// Feeds one event through the translation. A window close may end the program (ProgramExit).
SdlEventEffect handle_sdl_event(InputState& input, const SDL_Event& event,
                                const PictureRect& picture);

}  // namespace kuoppala
