// Real SDL events through the sdl backend's mapping and the one input translation.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "backends/sdl/sdl_events.h"
#include "platform/program_exit.h"

namespace kuoppala {
namespace {

SDL_Event key_down(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE,
                   Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event text_input(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof(event.text.text));
    return event;
}

SDL_Event mouse_motion(int x, int y, Uint32 state = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.state = state;
    return event;
}

SDL_Event mouse_button(bool down, Uint8 button, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.type = event.type;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    return event;
}

std::vector<std::string> queue_after(const std::vector<SDL_Event>& events,
                                     InputState* out = nullptr) {
    InputState input;
    const PictureRect picture;
    for (const SDL_Event& event : events) handle_sdl_event(input, event, picture);
    if (out != nullptr) *out = input;
    return {input.keyboard.keys.begin(), input.keyboard.keys.end()};
}

struct KeyCase {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<std::string> queued;
};

TEST(SdlTranslation, keys_reach_the_queue_as_a_pc_keyboard_gives_them) {
    const std::vector<KeyCase> cases = {
        {"up", {key_down(SDLK_UP, SDL_SCANCODE_UP)}, {extended_key(72)}},
        {"down", {key_down(SDLK_DOWN, SDL_SCANCODE_DOWN)}, {extended_key(80)}},
        {"left", {key_down(SDLK_LEFT, SDL_SCANCODE_LEFT)}, {extended_key(75)}},
        {"right", {key_down(SDLK_RIGHT, SDL_SCANCODE_RIGHT)}, {extended_key(77)}},
        {"home end pgup pgdn",
         {key_down(SDLK_HOME, SDL_SCANCODE_HOME), key_down(SDLK_END, SDL_SCANCODE_END),
          key_down(SDLK_PAGEUP, SDL_SCANCODE_PAGEUP),
          key_down(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN)},
         {extended_key(71), extended_key(79), extended_key(73), extended_key(81)}},
        {"enter", {key_down(SDLK_RETURN, SDL_SCANCODE_RETURN)}, {"\r"}},
        {"keypad enter", {key_down(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER)}, {"\r"}},
        {"escape", {key_down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)}, {"\x1b"}},
        {"backspace", {key_down(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE)}, {"\b"}},
        // Num Lock on: the press carries the state and the digit comes as text.
        {"keypad 8 num lock on",
         {key_down(SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM), text_input("8")},
         {"8"}},
        // Num Lock off: no text; the key doubles as the cursor key.
        {"keypad 8 num lock off", {key_down(SDLK_KP_8, SDL_SCANCODE_KP_8)}, {extended_key(72)}},
        {"keypad 5 num lock off", {key_down(SDLK_KP_5, SDL_SCANCODE_KP_5)}, {extended_key(76)}},
        // Some platforms report the keypad under the cursor keys' codes with Num Lock off;
        // the position decides.
        {"keypad 7 under the home keycode", {key_down(SDLK_HOME, SDL_SCANCODE_KP_7)}, {extended_key(71)}},
        {"letter a", {key_down(SDLK_a, SDL_SCANCODE_A), text_input("a")}, {"a"}},
        {"space", {key_down(SDLK_SPACE, SDL_SCANCODE_SPACE), text_input(" ")}, {" "}},
        {"a umlaut", {key_down(0xE4, SDL_SCANCODE_APOSTROPHE), text_input("\xC3\xA4")}, {"\x84"}},
        {"shift alone", {key_down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT)}, {}},
        {"alt enter toggles fullscreen only",
         {key_down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT)},
         {}},
        {"f11 toggles fullscreen only", {key_down(SDLK_F11, SDL_SCANCODE_F11)}, {}},
        {"f1", {key_down(SDLK_F1, SDL_SCANCODE_F1)}, {extended_key(59)}},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(queue_after(c.events), c.queued) << c.name;
    }
}

TEST(SdlTranslation, presses_are_counted_but_window_keys_are_not_passed_on) {
    InputState input;
    const PictureRect picture;
    EXPECT_EQ(handle_sdl_event(input, key_down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT), picture),
              SdlEventEffect::input);
    EXPECT_EQ(input.keyboard.press_count, 1u);
    EXPECT_EQ(
        handle_sdl_event(input, key_down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT), picture),
        SdlEventEffect::toggle_fullscreen);
    EXPECT_EQ(handle_sdl_event(input, key_down(SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, 1), picture),
              SdlEventEffect::none);
    EXPECT_EQ(input.keyboard.press_count, 1u);
}

TEST(SdlTranslation, key_events_carry_num_lock_and_repeat) {
    const SDL_Event held = key_down(SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_NUM | KMOD_LSHIFT, 1);
    const KeyPress press = sdl_key_press(held.key);
    EXPECT_EQ(press.key, PhysicalKey::kp2);
    EXPECT_TRUE(press.num_lock);
    EXPECT_TRUE(press.repeat);
    EXPECT_EQ(sdl_key_press(key_down(SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD).key).key,
              PhysicalKey::kp_period);
    EXPECT_EQ(sdl_key_press(key_down(SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS).key).key,
              PhysicalKey::printable);
    EXPECT_EQ(sdl_key_press(key_down(SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK).key).key,
              PhysicalKey::other);
}

TEST(SdlTranslation, the_picture_fills_the_largest_centred_four_by_three_rectangle) {
    struct Case {
        int w, h;
        PictureRect expected;
    };
    const std::vector<Case> cases = {
        {640, 480, {0, 0, 640, 480}},       {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
        {1280, 1024, {0, 32, 1280, 960}},    // bars above and below
        {1001, 600, {100, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        const PictureRect r = fit_picture(c.w, c.h);
        EXPECT_EQ(r.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.expected.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.expected.h) << c.w << "x" << c.h;
    }
}

TEST(SdlTranslation, the_pointer_is_mapped_through_the_letterbox_into_screen_pixels) {
    // A 1000x600 window: the picture is 800x600 at x = 100, so one screen pixel is 1.25 points.
    const PictureRect picture = fit_picture(1000, 600);
    struct Case {
        int wx, wy, x, y;
    };
    const std::vector<Case> cases = {
        {100, 0, 0, 0},       {899, 599, 639, 479}, {500, 300, 320, 240},
        {101, 1, 0, 0},       {102, 2, 1, 1},       {105, 5, 4, 4},  // 1.25 points a pixel
        {50, 300, 0, 240},     // in the left bar: clamped to the edge
        {990, 700, 639, 479},  // beyond the picture
    };
    for (const Case& c : cases) {
        InputState input;
        handle_sdl_event(input, mouse_motion(c.wx, c.wy), picture);
        EXPECT_EQ(input.mouse.x, c.x) << c.wx << "," << c.wy;
        EXPECT_EQ(input.mouse.y, c.y) << c.wx << "," << c.wy;
    }
}

TEST(SdlTranslation, buttons_are_tracked_from_presses_releases_and_motion) {
    InputState input;
    const PictureRect picture = fit_picture(1280, 960);
    handle_sdl_event(input, mouse_button(true, SDL_BUTTON_LEFT, 200, 100), picture);
    EXPECT_EQ(input.mouse.buttons, 1);
    EXPECT_EQ(input.mouse.x, 100);
    EXPECT_EQ(input.mouse.y, 50);
    handle_sdl_event(input, mouse_button(true, SDL_BUTTON_RIGHT, 200, 100), picture);
    EXPECT_EQ(input.mouse.buttons, 3);
    // The middle button is not one the programs know.
    EXPECT_EQ(handle_sdl_event(input, mouse_button(true, SDL_BUTTON_MIDDLE, 200, 100), picture),
              SdlEventEffect::none);
    handle_sdl_event(input, mouse_button(false, SDL_BUTTON_LEFT, 200, 100), picture);
    EXPECT_EQ(input.mouse.buttons, 2);
    handle_sdl_event(input, mouse_motion(400, 300, SDL_BUTTON_LMASK), picture);
    EXPECT_EQ(input.mouse.buttons, 1);
    EXPECT_EQ(input.mouse.x, 200);
    EXPECT_EQ(input.mouse.y, 150);
}

TEST(SdlTranslation, closing_the_window_queues_escape_only_where_the_program_asks) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    InputState editor;
    editor.close_as_escape = true;
    handle_sdl_event(editor, quit, PictureRect{});
    EXPECT_EQ(std::vector<std::string>(editor.keyboard.keys.begin(), editor.keyboard.keys.end()),
              std::vector<std::string>{"\x1b"});
    EXPECT_THROW(handle_sdl_event(editor, quit, PictureRect{}), ProgramExit);

    InputState game;
    try {
        handle_sdl_event(game, quit, PictureRect{});
        ADD_FAILURE() << "a close must end the program";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 0);
    }
}

// The device's hold on input behind a change of the buttons: what it lets through and when.
TEST(SdlTranslation, input_after_a_change_of_the_buttons_waits_for_a_read_of_the_mouse) {
    InputState input;
    const PictureRect picture;
    InputHold hold;
    double now = 10.0;
    // Hands an event to the hold, and on to the translation when it does not keep it.
    auto arrive = [&](const SDL_Event& event) {
        if (hold.holds(event, input.mouse, now)) return;
        const int before = input.mouse.buttons;
        handle_sdl_event(input, event, picture);
        hold.handled(before, input.mouse, now);
    };
    auto release = [&] {
        SDL_Event event;
        while (hold.next(event, input.mouse, now)) {
            const int before = input.mouse.buttons;
            handle_sdl_event(input, event, picture);
            hold.handled(before, input.mouse, now);
        }
    };

    // A program that has never read the mouse (the editor) gets everything at once.
    arrive(mouse_button(true, SDL_BUTTON_LEFT, 5, 5));
    arrive(mouse_button(false, SDL_BUTTON_LEFT, 5, 5));
    EXPECT_EQ(input.mouse.buttons, 0);
    EXPECT_EQ(hold.due_s(), std::numeric_limits<double>::infinity());

    // Once it reads the mouse, a tap, a key and a second tap in one batch come one change of
    // the buttons per read, the key in its place after the first release.
    ++input.mouse.read_count;
    for (bool down : {true, false}) arrive(mouse_button(down, SDL_BUTTON_LEFT, 9, 9));
    arrive(key_down(SDLK_RETURN, SDL_SCANCODE_RETURN));
    arrive(mouse_motion(20, 20, SDL_BUTTON_LMASK));
    arrive(mouse_button(true, SDL_BUTTON_LEFT, 20, 20));
    arrive(mouse_button(false, SDL_BUTTON_LEFT, 20, 20));
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    EXPECT_FALSE(hold.holds(window, input.mouse, now)) << "window events are never held";
    // Each read sees the buttons, and the keys that came before their change.
    const std::pair<int, std::size_t> seen[] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};
    for (const auto& [buttons, keys] : seen) {
        release();
        EXPECT_EQ(input.mouse.buttons, buttons);
        EXPECT_EQ(input.keyboard.keys.size(), keys);
        EXPECT_TRUE(hold.unread(input.mouse, now));
        release();  // no read yet: nothing more
        EXPECT_EQ(input.mouse.buttons, buttons);
        ++input.mouse.read_count;
    }
    EXPECT_EQ(input.mouse.x, 20);

    // A program that stops reading (the ball rolling) gets the rest after the limit.
    for (bool down : {true, false}) arrive(mouse_button(down, SDL_BUTTON_RIGHT, 30, 30));
    EXPECT_EQ(input.mouse.buttons, 2);
    EXPECT_EQ(hold.due_s(), now + InputHold::hold_limit_s);
    now += InputHold::hold_limit_s;
    release();
    EXPECT_EQ(input.mouse.buttons, 0);
    EXPECT_FALSE(hold.unread(input.mouse, now + InputHold::hold_limit_s));
}

}  // namespace
}  // namespace kuoppala
