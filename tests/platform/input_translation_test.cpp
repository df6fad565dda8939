/*
 * Feeds key presses, text, mouse positions and window closes to the translate functions and checks
 * what they leave in an InputState. Keys end up as strings in a bounded queue, next to a count of
 * presses that goes its own way. The mouse has a change count, and a window close depends on flags
 * in the same state. Since the calls build on what earlier ones left, the order of steps within a
 * test matters.
 */
#include "platform/input_translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program_exit.h"

namespace kuoppala {
namespace {

std::vector<std::string> queued(const InputState& input) {
    return {input.keyboard.keys.begin(), input.keyboard.keys.end()};
}

// Starts from an empty state each time, so the result is exactly what this one press queued.
std::vector<std::string> after_press(PhysicalKey key, bool num_lock = false) {
    InputState input;
    translate_key_press(input, KeyPress{key, num_lock, false});
    return queued(input);
}

TEST(InputTranslation, key_presses_queue_their_pc_codes) {
    struct Case {
        PhysicalKey key;
        std::string code;
    };
    const std::vector<Case> cases = {
        {PhysicalKey::enter, "\r"},         {PhysicalKey::kp_enter, "\r"},
        {PhysicalKey::escape, "\x1b"},      {PhysicalKey::backspace, "\b"},
        {PhysicalKey::tab, "\t"},           {PhysicalKey::up, extended_key(72)},
        {PhysicalKey::down, extended_key(80)},      {PhysicalKey::left, extended_key(75)},
        {PhysicalKey::right, extended_key(77)},     {PhysicalKey::home, extended_key(71)},
        {PhysicalKey::end, extended_key(79)},       {PhysicalKey::page_up, extended_key(73)},
        {PhysicalKey::page_down, extended_key(81)}, {PhysicalKey::insert, extended_key(82)},
        {PhysicalKey::del, extended_key(83)},       {PhysicalKey::f1, extended_key(59)},
        {PhysicalKey::f5, extended_key(63)},        {PhysicalKey::f10, extended_key(68)},
    };
    // The whole queue is compared, so a key that queued its code twice would fail too.
    for (const Case& c : cases) {
        EXPECT_EQ(after_press(c.key), std::vector<std::string>{c.code})
            << "key " << static_cast<int>(c.key);
    }
}

TEST(InputTranslation, keypad_doubles_the_cursor_keys_only_with_num_lock_off) {
    const std::vector<std::pair<PhysicalKey, int>> keypad = {
        {PhysicalKey::kp7, 71}, {PhysicalKey::kp8, 72},       {PhysicalKey::kp9, 73},
        {PhysicalKey::kp4, 75}, {PhysicalKey::kp5, 76},       {PhysicalKey::kp6, 77},
        {PhysicalKey::kp1, 79}, {PhysicalKey::kp2, 80},       {PhysicalKey::kp3, 81},
        {PhysicalKey::kp0, 82}, {PhysicalKey::kp_period, 83},
    };
    for (const auto& [key, code] : keypad) {
        EXPECT_EQ(after_press(key, false), std::vector<std::string>{extended_key(code)}) << code;
        // With Num Lock on the digit comes as text input, not from the press.
        EXPECT_TRUE(after_press(key, true).empty()) << code;
    }
    // Keypad Enter is Enter whatever the Num Lock state.
    EXPECT_EQ(after_press(PhysicalKey::kp_enter, true), std::vector<std::string>{"\r"});
}

TEST(InputTranslation, text_keys_and_modifiers_queue_nothing_but_every_press_counts) {
    InputState input;
    for (PhysicalKey key : {PhysicalKey::printable, PhysicalKey::space, PhysicalKey::shift,
                            PhysicalKey::control, PhysicalKey::alt, PhysicalKey::other}) {
        translate_key_press(input, KeyPress{key, false, false});
    }
    EXPECT_TRUE(input.keyboard.keys.empty());
    // One for each of the six keys above, though none of them queued anything.
    EXPECT_EQ(input.keyboard.press_count, 6u);
    translate_key_press(input, KeyPress{PhysicalKey::enter, false, true});  // an auto-repeat
    EXPECT_EQ(input.keyboard.press_count, 7u);
    EXPECT_EQ(queued(input), std::vector<std::string>{"\r"});
    // Text alone is not a press.
    translate_text_input(input, "a");
    EXPECT_EQ(input.keyboard.press_count, 7u);
}

TEST(InputTranslation, text_is_queued_in_code_page_437_dropping_what_has_no_code) {
    InputState input;
    translate_text_input(input, "a\xC3\xA4\xC3\xB6\xC3\xA5\xC3\x84 \xE2\x82\xAC+");  // aäöåÄ €+
    EXPECT_EQ(queued(input),
              (std::vector<std::string>{"a", "\x84", "\x94", "\x86", "\x8e", " ", "+"}));

    // The symbols of control bytes are not those keys: ← is no Esc, ♪ no Enter, ☺ nothing;
    // a broken sequence is dropped without the character after it.
    InputState symbols;
    // In code page 437 these three symbols have the bytes 0x1B, 0x0D and 0x01, so a plain
    // conversion would queue the first two as Esc and Enter. The lone \xC3 starts a two-byte
    // sequence that y cannot finish, and y must survive it.
    translate_text_input(symbols, "\xE2\x86\x90x\xE2\x99\xAA\xE2\x98\xBA\xC3y");
    EXPECT_EQ(queued(symbols), (std::vector<std::string>{"x", "y"}));
}

TEST(InputTranslation, the_queue_holds_fifteen_keys_and_drops_the_rest) {
    InputState input;
    for (int i = 0; i < 20; ++i)
        translate_key_press(input, KeyPress{PhysicalKey::up, false, false});
    EXPECT_EQ(input.keyboard.keys.size(), KeyQueue::capacity);
    // Presses are counted even when the full queue drops their keys: 20 counted, 15 kept.
    EXPECT_EQ(input.keyboard.press_count, 20u);

    InputState typed;
    translate_text_input(typed, "abcdefghijklmnopqrst");
    EXPECT_EQ(typed.keyboard.keys.size(), 15u);
    // The fifteenth letter is last, so a full queue refuses new keys and does not push out the
    // oldest.
    EXPECT_EQ(typed.keyboard.keys.back(), "o");
}

TEST(InputTranslation, the_mouse_is_clamped_to_the_screen_and_counts_changes) {
    InputState input;
    // The screen is 640 by 480, so x goes from -5 up to 0 and y from 700 down to 479.
    translate_mouse(input, -5, 700, 0);
    EXPECT_EQ(input.mouse.x, 0);
    EXPECT_EQ(input.mouse.y, 479);
    EXPECT_EQ(input.mouse.change_count, 1u);
    translate_mouse(input, -1, 480, 0);  // clamps to the same place: no change
    EXPECT_EQ(input.mouse.change_count, 1u);
    // The position is the same as before; the button alone makes this a change.
    translate_mouse(input, 0, 479, 1);
    EXPECT_EQ(input.mouse.buttons, 1);
    EXPECT_EQ(input.mouse.change_count, 2u);
    // Here x is clamped from 900 to 639 and y moves from 479 to 10, yet one call adds only one to
    // the count.
    translate_mouse(input, 900, 10, 1);
    EXPECT_EQ(input.mouse.x, 639);
    EXPECT_EQ(input.mouse.change_count, 3u);
}

// With close_as_escape set, the first close becomes an Esc and sets close_pending, which gives the
// program a chance to react. A close that arrives while that is pending throws ProgramExit with
// status 0.
TEST(InputTranslation, a_window_close_queues_esc_once_while_asked_then_ends_the_program) {
    InputState input;
    input.close_as_escape = true;
    translate_window_close(input);
    EXPECT_EQ(queued(input), std::vector<std::string>{"\x1b"});
    EXPECT_TRUE(input.close_pending);
    try {
        translate_window_close(input);
        // Without this line the test would pass if the second close simply returned.
        FAIL() << "a second close must end the program";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 0);
    }

    // close_as_escape is left at its default here, so the very first close throws and no Esc is
    // queued.
    InputState plain;
    EXPECT_THROW(translate_window_close(plain), ProgramExit);
    EXPECT_TRUE(plain.keyboard.keys.empty());
}

}  // namespace
}  // namespace kuoppala
