// Input as the programs see it: the keyboard queue of a PC (keys of one or two characters,
// bounded at 15) and the mouse driver's state. Filled by the input translation, read by the
// console and the game's mouse calls.
//
// Who writes what: the device (its input translation) writes every field. The programs write
// only these: they take keys from the front of the keyboard queue; they change the mouse only
// through the driver calls below (show, hide, define the cursor); the editor sets
// close_as_escape while it waits for a command key and clears close_pending once it has
// answered a close. Everything else they only read.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <string>

namespace kuoppala {

struct KeyQueue {
    static constexpr std::size_t capacity = 15;
    // Each key is one character, or NUL followed by the scan code (extended_key).
    std::deque<std::string> keys;
    // Counts every key press, modifier keys included, for waits that end on a press.
    std::uint64_t press_count = 0;
};

// The scan codes of the keys that reach the queue as NUL and a code. The keypad's digits with
// Num Lock off give those of the keys they double (keypad 5: keypad_centre).
enum class ScanCode : char {
    f1 = 59,  // F1-F10 are 59-68
    home = 71,
    up = 72,
    page_up = 73,
    left = 75,
    keypad_centre = 76,
    right = 77,
    end = 79,
    down = 80,
    page_down = 81,
    insert = 82,
    del = 83,
};

// The queue's form of a key that has no character: NUL, then the key's scan code.
inline std::string extended_key(ScanCode scan_code) {
    return std::string(1, '\0') + static_cast<char>(scan_code);
}
inline std::string extended_key(int scan_code) {
    return extended_key(static_cast<ScanCode>(scan_code));
}

// A graphics cursor: 16 screen-mask words, then 16 cursor-mask words, leftmost pixel in the
// most significant bit.
using CursorMasks = std::array<std::uint16_t, 32>;

struct MouseState {
    int x = 320;
    int y = 240;
    int buttons = 0;  // bit 0 left, bit 1 right
    // The driver's show/hide counter: the cursor is visible while it is 0; it starts hidden (-1),
    // show raises it to at most 0, hide lowers it.
    int show_counter = -1;
    // The graphics cursor. Until a shape is set the driver shows an arrow of its own.
    bool shape_set = false;
    CursorMasks shape{};
    int hot_x = 0;
    int hot_y = 0;
    std::uint64_t change_count = 0;  // bumped by every move or button change
    // Bumped by every read of the buttons and position by the program: the device lets the next
    // change of the buttons through only once the last one has been read (or some time passed).
    std::uint64_t read_count = 0;
};

// How long a device holds back the input behind a change of the buttons the program has not
// read: a program that stops reading the mouse still gets its keys.
constexpr double unread_click_hold_s = 0.25;

// The mouse driver's calls, the programs' only way to change the mouse.
// Show: raises the show counter, to at most 0 (visible at 0).
inline void show_cursor(MouseState& mouse) {
    mouse.show_counter = std::min(mouse.show_counter + 1, 0);
}
// Hide: lowers the show counter; the cursor stays hidden until as many shows have come.
inline void hide_cursor(MouseState& mouse) {
    --mouse.show_counter;
}
// Define the graphics cursor: its masks and the hot spot, the pixel of it at the pointer.
inline void define_cursor(MouseState& mouse, const CursorMasks& shape, int hot_x, int hot_y) {
    mouse.shape = shape;
    mouse.shape_set = true;
    mouse.hot_x = hot_x;
    mouse.hot_y = hot_y;
}

struct InputState {
    KeyQueue keyboard;
    MouseState mouse;
    // A window close: while close_as_escape is set (the editor's command loop waiting for a
    // key) the first close queues Esc and sets close_pending; any other close ends the program.
    bool close_as_escape = false;
    bool close_pending = false;
};

}  // namespace kuoppala
