// Physical input into the keyboard queue and the mouse state, as a PC keyboard and mouse driver
// would present it.
#include "platform/input_translation.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/frame.h"
#include "platform/program_exit.h"

namespace kuoppala {

namespace {

void queue_key(KeyQueue& keyboard, std::string key) {
    // A full PC keyboard buffer drops further keys.
    if (keyboard.keys.size() < KeyQueue::capacity) keyboard.keys.push_back(std::move(key));
}

// The scan code of a keypad key with Num Lock off: that of the key it doubles.
ScanCode keypad_scan_code(PhysicalKey key) {
    switch (key) {
        case PhysicalKey::kp7:
            return ScanCode::home;
        case PhysicalKey::kp8:
            return ScanCode::up;
        case PhysicalKey::kp9:
            return ScanCode::page_up;
        case PhysicalKey::kp4:
            return ScanCode::left;
        case PhysicalKey::kp5:
            return ScanCode::keypad_centre;
        case PhysicalKey::kp6:
            return ScanCode::right;
        case PhysicalKey::kp1:
            return ScanCode::end;
        case PhysicalKey::kp2:
            return ScanCode::down;
        case PhysicalKey::kp3:
            return ScanCode::page_down;
        case PhysicalKey::kp0:
            return ScanCode::insert;
        default:
            return ScanCode::del;  // the keypad's point
    }
}

}  // namespace

std::string key_code(const KeyPress& press) {
    switch (press.key) {
        case PhysicalKey::enter:
        case PhysicalKey::kp_enter:
            return "\r";
        case PhysicalKey::escape:
            return "\x1b";
        case PhysicalKey::backspace:
            return "\b";
        case PhysicalKey::tab:
            return "\t";
        case PhysicalKey::up:
            return extended_key(ScanCode::up);
        case PhysicalKey::down:
            return extended_key(ScanCode::down);
        case PhysicalKey::left:
            return extended_key(ScanCode::left);
        case PhysicalKey::right:
            return extended_key(ScanCode::right);
        case PhysicalKey::home:
            return extended_key(ScanCode::home);
        case PhysicalKey::end:
            return extended_key(ScanCode::end);
        case PhysicalKey::page_up:
            return extended_key(ScanCode::page_up);
        case PhysicalKey::page_down:
            return extended_key(ScanCode::page_down);
        case PhysicalKey::insert:
            return extended_key(ScanCode::insert);
        case PhysicalKey::del:
            return extended_key(ScanCode::del);
        case PhysicalKey::f1:
        case PhysicalKey::f2:
        case PhysicalKey::f3:
        case PhysicalKey::f4:
        case PhysicalKey::f5:
        case PhysicalKey::f6:
        case PhysicalKey::f7:
        case PhysicalKey::f8:
        case PhysicalKey::f9:
        case PhysicalKey::f10:
            return extended_key(static_cast<int>(ScanCode::f1) + static_cast<int>(press.key) -
                                static_cast<int>(PhysicalKey::f1));
        case PhysicalKey::kp0:
        case PhysicalKey::kp1:
        case PhysicalKey::kp2:
        case PhysicalKey::kp3:
        case PhysicalKey::kp4:
        case PhysicalKey::kp5:
        case PhysicalKey::kp6:
        case PhysicalKey::kp7:
        case PhysicalKey::kp8:
        case PhysicalKey::kp9:
        case PhysicalKey::kp_period:
            // With Num Lock on the digit or the point arrives as text.
            if (press.num_lock) return {};
            return extended_key(keypad_scan_code(press.key));
        default:
            return {};
    }
}

void translate_key_press(InputState& input, const KeyPress& press) {
    ++input.keyboard.press_count;
    std::string code = key_code(press);
    if (!code.empty()) queue_key(input.keyboard, std::move(code));
}

void translate_text_input(InputState& input, std::string_view utf8) {
    while (!utf8.empty()) {
        const Utf8Character character = first_utf8_character(utf8);
        utf8.remove_prefix(character.length);
        if (!character.code) continue;
        const std::optional<unsigned char> byte = cp437_byte(*character.code);
        // NUL would read as the first half of a two-character key.
        if (!byte || *byte == 0) continue;
        // The symbols of the control bytes are not typed as those keys (the arrow of 27 is no
        // Esc, the note of 13 no Enter).
        if (*character.code >= 0x80 && (*byte < 0x20 || *byte == 0x7F)) continue;
        queue_key(input.keyboard, std::string(1, static_cast<char>(*byte)));
    }
}

void translate_mouse(InputState& input, int x, int y, int buttons) {
    MouseState& mouse = input.mouse;
    x = std::clamp(x, 0, surface_width - 1);
    y = std::clamp(y, 0, surface_height - 1);
    if (x == mouse.x && y == mouse.y && buttons == mouse.buttons) return;
    mouse.x = x;
    mouse.y = y;
    mouse.buttons = buttons;
    ++mouse.change_count;
}

void translate_window_close(InputState& input) {
    if (input.close_as_escape && !input.close_pending) {
        input.close_pending = true;
        ++input.keyboard.press_count;
        queue_key(input.keyboard, "\x1b");
        return;
    }
    throw ProgramExit{0};
}

}  // namespace kuoppala
