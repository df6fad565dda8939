// The one translation from physical input to the keyboard queue and the mouse state. The sdl
// backend turns SDL events into these neutral events; the headless script player produces the
// same events; both feed them here, so scripts exercise the real key mapping.
#pragma once
#include <string>
#include <string_view>

#include "platform/input.h"

namespace kuoppala {

// clang-format off
enum class PhysicalKey {
    other,  // a key that puts nothing in the queue (it still counts as a press)
    enter, escape, backspace, tab, space,
    up, down, left, right, home, end, page_up, page_down, insert, del,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10,
    shift, control, alt,
    // Keypad: digits and Enter; the digits give NUL + scan code with Num Lock off.
    kp0, kp1, kp2, kp3, kp4, kp5, kp6, kp7, kp8, kp9, kp_period, kp_enter,
    printable,  // a key whose character arrives as text input
};
// clang-format on

struct KeyPress {
    PhysicalKey key = PhysicalKey::other;
    bool num_lock = false;  // the Num Lock state carried by the event
    bool repeat = false;    // an auto-repeat of a held key
};

// What a key press puts in the queue itself; empty for keys whose character comes as text input
// and for keys that have no code at all.
std::string key_code(const KeyPress& press);

// A key went down: counts the press and queues its code (control characters, NUL + scan code)
// when the key has one that does not come from text input. A full queue drops the key.
void translate_key_press(InputState& input, const KeyPress& press);

// Text typed (UTF-8): each character converted to code page 437 and queued; characters
// without a code, NUL and the symbols that stand for the control bytes are dropped.
void translate_text_input(InputState& input, std::string_view utf8);

// The pointer moved to screen pixel (x, y), clamped to the screen, with `buttons` held.
void translate_mouse(InputState& input, int x, int y, int buttons);

// The window was closed (or a script said "quit"): queues Esc when input.close_as_escape is set
// and no close is pending yet; otherwise throws ProgramExit{0}.
void translate_window_close(InputState& input);

}  // namespace kuoppala
