// SDL events into the one input translation: keys and text into the keyboard queue, the pointer
// from window coordinates through the letterboxed picture into 640x480 screen pixels, and the
// window close; input held back so that no click comes and goes between two reads of the
// mouse. Also where the 4:3 picture lies in a window of any size.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <deque>
#include <limits>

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

// The input that follows a change of the mouse buttons waits until the program has read the
// mouse. The game polls the buttons' state, so a press whose release arrives in the same batch
// of events (a touchpad tap, a quick click) would otherwise come and go between two reads.
// Held are the key, text and mouse events, in their order, so a click followed by a key acts
// before the key as it did when typed; window events and a close are not held. A program that
// has never read the mouse (the editor) gets no hold at all, and one that stops reading it (the
// game while the ball rolls) gets its input after hold_limit_s.
class InputHold {
public:
    static constexpr double hold_limit_s = unread_click_hold_s;

    // Whether `event` is input that must wait behind a change the program has not read yet
    // (it is then kept here, after those that already wait).
    bool holds(const SDL_Event& event, const MouseState& mouse, double now_s);
    // The next held event whose turn has come, if any.
    bool next(SDL_Event& event, const MouseState& mouse, double now_s);
    // An event was handed to the translation; `buttons_before` were the buttons before it.
    void handled(int buttons_before, const MouseState& mouse, double now_s);
    // Whether the last change of the buttons still waits for the program's read.
    bool unread(const MouseState& mouse, double now_s) const;
    // When the present hold ends without a read (infinity while nothing is held).
    double due_s() const;

private:
    std::deque<SDL_Event> events_;
    // The read count and the time of the last change of the buttons; a change long ago, before
    // the first.
    std::uint64_t read_mark_ = 0;
    double changed_s_ = -std::numeric_limits<double>::infinity();
};

}  // namespace kuoppala
