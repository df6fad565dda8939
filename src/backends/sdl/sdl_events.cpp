/*
 * Turns SDL events into calls of the input translation and tells the caller, through an
 * SdlEventEffect, what is left for it to do. Pointer positions pass through the rectangle from
 * fit_picture, so the caller must hand in the rectangle that matches the window's present size.
 * InputHold stands in front of this: an event is first offered to holds, and if it is not kept it
 * goes to handle_sdl_event and then to handled, with the buttons as they were before it. Events
 * taken back with next go through the same last two steps, since a released event may itself start
 * a new hold.
 */
#include "backends/sdl/sdl_events.h"

#include <limits>

#include "backends/sdl/host.h"
#include "platform/frame.h"

namespace kuoppala {

// Compares width * 3 with height * 4 to find the side that limits the picture, then derives the
// other side from it. For 1366 x 768, 4098 exceeds 3072, so the height rules: h = 768, w = 1024,
// and x = 171 leaves equal bars. For 800 x 800 the width rules: 800 x 600 at y = 100.
PictureRect fit_picture(int width, int height) {
    PictureRect rect;
    // An area without extent gives an empty rectangle at 0, 0; window_to_screen tests for that
    // before it divides.
    if (width <= 0 || height <= 0) {
        rect.w = rect.h = 0;
        return rect;
    }
    // 4:3: as wide as the area allows unless that is too tall.
    if (static_cast<long long>(width) * 3 <= static_cast<long long>(height) * 4) {
        rect.w = width;
        rect.h = static_cast<int>(static_cast<long long>(width) * 3 / 4);
    } else {
        rect.h = height;
        rect.w = static_cast<int>(static_cast<long long>(height) * 4 / 3);
    }
    // An odd leftover pixel goes to the right or bottom bar, as the halves round down.
    rect.x = (width - rect.w) / 2;
    rect.y = (height - rect.h) / 2;
    return rect;
}

namespace {

// Division rounding towards minus infinity, so points left of or above the picture map below 0.
long long floor_div(long long a, long long b) {
    // C++ division truncates towards zero: -640 / 1440 gives 0, which would put a point just left
    // of the picture in column 0. The correction makes it -1.
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// The bounds lie far outside the screen, so a point beyond the picture stays beyond it, while the
// 64-bit quotient is sure to fit an int.
int clamp_to_int(long long v) {
    if (v < -100000) return -100000;
    if (v > 100000) return 100000;
    return static_cast<int>(v);
}

// SDL's mask can't be passed on as it is: there the middle button has the value 2 and the right
// one 4. Here left is 1 and right is 2, and other buttons are dropped.
int sdl_buttons_to_mouse(Uint32 state) {
    int buttons = 0;
    if (state & SDL_BUTTON_LMASK) buttons |= 1;
    if (state & SDL_BUTTON_RMASK) buttons |= 2;
    return buttons;
}

// The same bits as sdl_buttons_to_mouse, for an event that names a single button; 0 makes
// handle_sdl_event ignore the event.
int button_bit(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        default:
            return 0;
    }
}

// The result `other` also means "not a key of this table", on which sdl_key_press goes on to the
// keycode.
PhysicalKey keypad_key(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_KP_0:
            return PhysicalKey::kp0;
        case SDL_SCANCODE_KP_1:
            return PhysicalKey::kp1;
        case SDL_SCANCODE_KP_2:
            return PhysicalKey::kp2;
        case SDL_SCANCODE_KP_3:
            return PhysicalKey::kp3;
        case SDL_SCANCODE_KP_4:
            return PhysicalKey::kp4;
        case SDL_SCANCODE_KP_5:
            return PhysicalKey::kp5;
        case SDL_SCANCODE_KP_6:
            return PhysicalKey::kp6;
        case SDL_SCANCODE_KP_7:
            return PhysicalKey::kp7;
        case SDL_SCANCODE_KP_8:
            return PhysicalKey::kp8;
        case SDL_SCANCODE_KP_9:
            return PhysicalKey::kp9;
        case SDL_SCANCODE_KP_PERIOD:
        case SDL_SCANCODE_KP_DECIMAL:
            return PhysicalKey::kp_period;
        case SDL_SCANCODE_KP_ENTER:
            return PhysicalKey::kp_enter;
        case SDL_SCANCODE_KP_PLUS:
        case SDL_SCANCODE_KP_MINUS:
        case SDL_SCANCODE_KP_MULTIPLY:
        case SDL_SCANCODE_KP_DIVIDE:
            return PhysicalKey::printable;  // their characters come as text
        default:
            return PhysicalKey::other;
    }
}

PhysicalKey keycode_key(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_RETURN:
        case SDLK_RETURN2:
            return PhysicalKey::enter;
        case SDLK_ESCAPE:
            return PhysicalKey::escape;
        case SDLK_BACKSPACE:
            return PhysicalKey::backspace;
        case SDLK_TAB:
            return PhysicalKey::tab;
        case SDLK_SPACE:
            return PhysicalKey::space;
        case SDLK_UP:
            return PhysicalKey::up;
        case SDLK_DOWN:
            return PhysicalKey::down;
        case SDLK_LEFT:
            return PhysicalKey::left;
        case SDLK_RIGHT:
            return PhysicalKey::right;
        case SDLK_HOME:
            return PhysicalKey::home;
        case SDLK_END:
            return PhysicalKey::end;
        case SDLK_PAGEUP:
            return PhysicalKey::page_up;
        case SDLK_PAGEDOWN:
            return PhysicalKey::page_down;
        case SDLK_INSERT:
            return PhysicalKey::insert;
        case SDLK_DELETE:
            return PhysicalKey::del;
        case SDLK_F1:
            return PhysicalKey::f1;
        case SDLK_F2:
            return PhysicalKey::f2;
        case SDLK_F3:
            return PhysicalKey::f3;
        case SDLK_F4:
            return PhysicalKey::f4;
        case SDLK_F5:
            return PhysicalKey::f5;
        case SDLK_F6:
            return PhysicalKey::f6;
        case SDLK_F7:
            return PhysicalKey::f7;
        case SDLK_F8:
            return PhysicalKey::f8;
        case SDLK_F9:
            return PhysicalKey::f9;
        case SDLK_F10:
            return PhysicalKey::f10;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return PhysicalKey::shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return PhysicalKey::control;
        case SDLK_LALT:
        case SDLK_RALT:
            return PhysicalKey::alt;
        default:
            // Keycodes below the scancode mask are characters; those arrive as text input.
            if ((sym & SDLK_SCANCODE_MASK) == 0 && sym >= ' ') {
                // SDL sets the mask bit in keycodes made from a scancode, so 'a' (97) is printable
                // while F12, which has no case above, ends as `other`. Control characters below
                // the space do too.
                return PhysicalKey::printable;
            }
            return PhysicalKey::other;
    }
}

// Either Alt key counts, and further modifiers don't matter. Keypad Enter has a keycode of its
// own, so Alt with it is no toggle.
bool is_fullscreen_toggle(const SDL_KeyboardEvent& event) {
    if (event.keysym.sym == SDLK_F11) return true;
    return (event.keysym.sym == SDLK_RETURN) && (event.keysym.mod & KMOD_ALT) != 0;
}

}  // namespace

// With a picture 1440 wide at x = 240, wx = 960 gives 720 * 640 / 1440 = 320, wx = 239 gives -1
// and wx = 1680 gives 640, the first column past the right edge.
void window_to_screen(const PictureRect& picture, int wx, int wy, int& x, int& y) {
    // An empty picture would mean a division by zero; the pointer is put at the top left corner
    // instead.
    if (picture.w <= 0 || picture.h <= 0) {
        x = y = 0;
        return;
    }
    x = clamp_to_int(floor_div(static_cast<long long>(wx - picture.x) * surface_width, picture.w));
    y = clamp_to_int(floor_div(static_cast<long long>(wy - picture.y) * surface_height, picture.h));
}

KeyPress sdl_key_press(const SDL_KeyboardEvent& event) {
    KeyPress press;
    // The keypad is matched by position: with Num Lock off some platforms report its keys
    // under the keycodes of the cursor keys they double.
    press.key = keypad_key(event.keysym.scancode);
    if (press.key == PhysicalKey::other) press.key = keycode_key(event.keysym.sym);
    press.num_lock = host::num_lock(event);
    press.repeat = event.repeat != 0;
    return press;
}

// Key releases have no case here and end as `none`: only presses reach the translation.
SdlEventEffect handle_sdl_event(InputState& input, const SDL_Event& event,
                                const PictureRect& picture) {
    switch (event.type) {
        case SDL_KEYDOWN:
            if (is_fullscreen_toggle(event.key)) {
                // A toggle key held down switches once; its repeats are swallowed too, so the
                // program sees neither.
                return event.key.repeat ? SdlEventEffect::none : SdlEventEffect::toggle_fullscreen;
            }
            translate_key_press(input, sdl_key_press(event.key));
            // The text follows its key press, the order in which SDL delivers a key and its text.
            if (const std::string text = host::lost_keypad_text(event.key); !text.empty()) {
                translate_text_input(input, text.c_str());
            }
            return SdlEventEffect::input;
        case SDL_TEXTINPUT:
            translate_text_input(input, event.text.text);
            return SdlEventEffect::input;
        case SDL_MOUSEMOTION: {
            int x = 0, y = 0;
            window_to_screen(picture, event.motion.x, event.motion.y, x, y);
            translate_mouse(input, x, y, sdl_buttons_to_mouse(event.motion.state));
            return SdlEventEffect::input;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int bit = button_bit(event.button.button);
            if (bit == 0) return SdlEventEffect::none;
            // A button event tells of one button only, so the others come from the state kept in
            // `input`. With left held (1), pressing right gives 3, and releasing left then gives
            // 2.
            int buttons = input.mouse.buttons;
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                buttons |= bit;
            } else {
                buttons &= ~bit;
            }
            int x = 0, y = 0;
            // The event's own position goes along with the button, so a click lands where it was
            // made even if no motion event came before it.
            window_to_screen(picture, event.button.x, event.button.y, x, y);
            translate_mouse(input, x, y, buttons);
            return SdlEventEffect::input;
        }
        case SDL_QUIT:
            translate_window_close(input);
            return SdlEventEffect::input;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    return SdlEventEffect::window_changed;
                default:
                    return SdlEventEffect::none;
            }
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            return SdlEventEffect::render_reset;
        default:
            return SdlEventEffect::none;
    }
}

namespace {

// Text and key releases are listed with the presses so that none of them overtakes a press that
// waits. A type not listed, such as SDL_QUIT, is never kept.
bool is_held_input(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return true;
        default:
            return false;
    }
}

}  // namespace

// An unchanged read count means no read since the change. Before the first change changed_s_ is
// minus infinity, so the time test fails and nothing is held, even though both counts may be 0.
bool InputHold::unread(const MouseState& mouse, double now_s) const {
    return mouse.read_count == read_mark_ && now_s < changed_s_ + hold_limit_s;
}

bool InputHold::holds(const SDL_Event& event, const MouseState& mouse, double now_s) {
    if (!is_held_input(event)) return false;
    // While anything waits, new input joins the queue even if the mouse has been read meanwhile;
    // otherwise it would pass the older events.
    if (events_.empty() && !unread(mouse, now_s)) return false;
    events_.push_back(event);
    return true;
}

// Gives out one event per call, and handled must run before the next call. For a waiting release
// and key, the first read frees the release; that changes the buttons, so the key waits for
// another read or the time limit.
bool InputHold::next(SDL_Event& event, const MouseState& mouse, double now_s) {
    if (events_.empty() || unread(mouse, now_s)) return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

// Only a real change of the buttons starts a hold; motion, keys and text leave the mark and time
// alone. A read count of 0 means the program has never read the mouse, so waiting for a read would
// only delay its input.
void InputHold::handled(int buttons_before, const MouseState& mouse, double now_s) {
    if (mouse.buttons == buttons_before || mouse.read_count == 0) return;
    read_mark_ = mouse.read_count;
    changed_s_ = now_s;
}

// At exactly this time unread is already false, so a caller that wakes then gets its event from
// next. A read of the mouse can free the event sooner.
double InputHold::due_s() const {
    return events_.empty() ? std::numeric_limits<double>::infinity() : changed_s_ + hold_limit_s;
}

}  // namespace kuoppala
