/*
 * Prints, moves the cursor and scrolls on the character screen of 25 rows and the graphics screen
 * of 30, reading the result back from the frame's cells, pixels and text. The second half drives
 * the prompts and key functions through a headless device. Those tests queue their keys or script
 * events before the call that reads them, because a wait with nothing left to come throws
 * ProgramExit. Time is the device's own clock, which sleeps and waits move forward, so durations
 * can be compared exactly or nearly so.
 */
#include "screen/console.h"

#include <gtest/gtest.h>

#include "backends/headless/headless_device.h"
#include "platform/font8x16.h"
#include "platform/program_exit.h"
#include "support/test_screen.h"
#include "system/run_error.h"

namespace kuoppala {
namespace {

using testing::graphics_screen;
using testing::HeadlessScreen;
using testing::row_text;

// Only a RunError is caught; an exception of another type leaves the helper and fails the test by
// itself.
void expect_error_5(const std::function<void()>& operation) {
    try {
        operation();
        ADD_FAILURE() << "no error";
    } catch (const RunError& failure) {
        EXPECT_EQ(failure.number, 5);
    }
}

// The console on the headless device, typed to key by key.
struct ConsoleInput : ::testing::Test {
    // Must stay the first member: the references below are bound from it, and members are
    // initialised in the order of declaration.
    HeadlessScreen headless;
    Screen& screen = *headless.screen;
    HeadlessDevice& device = *headless.device;
    testing::DeviceRecord& record = headless.record;

    void type(const std::vector<std::string>& codes) { headless.type(codes); }
    void type_text(std::string_view cp437) { headless.type_text(cp437); }
};

TEST(Console, number_then_text_reads_as_one_line) {
    Screen screen;  // no device: printing needs none
    set_color(screen, 14, 1);
    // A number is printed with a blank on both sides, so 12 takes four columns and the text starts
    // at column 5. Its seven characters leave the cursor at column 12.
    print_integer(screen, 12);
    print_text(screen, "ly\x94nti\x84");
    EXPECT_EQ(row_text(screen, 1), " 12 ly\x94nti\x84");
    EXPECT_EQ(screen.frame.cells[0].attribute, 0x1E);
    EXPECT_EQ(screen.console.column, 12);
    // The last argument ends the line, which moves the cursor to the start of row 2. The value 0.5
    // appears without its leading zero.
    print_float(screen, 0.5f, true);
    EXPECT_EQ(row_text(screen, 1), " 12 ly\x94nti\x84 .5");
    EXPECT_EQ(screen.console.row, 2);
    EXPECT_EQ(screen.console.column, 1);
}

// The low four bits of the attribute are the foreground, the next three the background, and the
// top bit is set by foregrounds from 16 up. For 20 on 1: 20 - 16 = 4, plus 0x10 and 0x80, gives
// 0x94. A background above 7 loses its high bit, so 9 becomes 1.
TEST(Console, character_screen_attributes) {
    const struct {
        int foreground, background, attribute;
    } cases[] = {{7, 0, 0x07},  {15, 1, 0x1F}, {14, 15, 0x7E}, {10, 9, 0x1A},
                 {20, 1, 0x94}, {31, 7, 0xFF}, {16, 0, 0x80}};
    for (const auto& c : cases) {
        Screen screen;
        set_color(screen, c.foreground, c.background);
        print_text(screen, "x");
        EXPECT_EQ(screen.frame.cells[0].attribute, c.attribute)
            << c.foreground << "/" << c.background;
    }
    Screen screen;
    set_background(screen, 4);
    set_color(screen, 2);  // the background stays
    print_text(screen, "x");
    EXPECT_EQ(screen.frame.cells[0].attribute, 0x42);
}

TEST(Console, graphics_cells_blank_the_picture_behind_the_glyph) {
    auto screen = graphics_screen();
    screen->frame.pixels.fill(4);
    set_color(*screen, 14);
    locate(*screen, 2, 3);
    print_text(*screen, "A");
    EXPECT_EQ(screen->frame.graphics_text[1 * 80 + 2], 'A');
    int set = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Row 2, column 3 covers x 16 to 23 and y 16 to 31; the highest bit of a glyph row is
            // its leftmost pixel.
            const bool on = glyph_row('A', y) & (0x80 >> x);
            set += on;
            EXPECT_EQ(screen->frame.pixels[(16 + y) * 640 + 16 + x], on ? 14 : 0) << x << "," << y;
        }
    }
    // Makes sure the glyph has visible pixels, since the loop would also agree with an empty one.
    EXPECT_GT(set, 10);
    // Neighbouring cells keep the picture.
    EXPECT_EQ(screen->frame.pixels[16 * 640 + 15], 4);
    EXPECT_EQ(screen->frame.pixels[16 * 640 + 24], 4);
    EXPECT_EQ(screen->frame.pixels[15 * 640 + 16], 4);
    EXPECT_EQ(screen->frame.pixels[32 * 640 + 16], 4);
}

TEST(Console, pending_wrap_and_line_end) {
    auto screen = graphics_screen();
    locate(*screen, 27, 1);
    // Filling the last column leaves the cursor at 81: the move to the next row is held back until
    // something more is printed.
    print_text(*screen, std::string(80, ' '));
    EXPECT_EQ(screen->console.row, 27);
    EXPECT_EQ(screen->console.column, 81);
    // The line end uses up the held-back wrap, so the cursor goes to row 28 and not to 29.
    print_text(*screen, "", true);
    EXPECT_EQ(screen->console.row, 28);
    EXPECT_EQ(screen->console.column, 1);

    // Without a line end the next character goes to the next row.
    locate(*screen, 5, 78);
    // The letters a, b and c fill columns 78 to 80; d starts row 6 and leaves the cursor at column
    // 2.
    print_text(*screen, "abcd");
    EXPECT_EQ(row_text(*screen, 5).substr(77), "abc");
    EXPECT_EQ(row_text(*screen, 6), "d");
    EXPECT_EQ(screen->console.column, 2);
    // locate may leave the cursor in a pending wrap only through printing; a row alone keeps
    // the column.
    locate(*screen, 9);
    EXPECT_EQ(screen->console.column, 2);
}

TEST(Console, line_end_on_the_last_graphics_row_scrolls_sixteen_pixel_rows) {
    auto screen = graphics_screen();
    // x = 100 lies in text column 13, to the right of both printed words, so their glyph cells do
    // not touch the pattern.
    for (int y = 0; y < 480; ++y) screen->frame.pixels[y * 640 + 100] = std::uint8_t(y % 16);
    locate(*screen, 2, 1);
    print_text(*screen, "top");
    locate(*screen, 30, 1);
    print_text(*screen, "bottom", true);
    // The cursor stays on the last row while the text moves up: "top" from row 2 to 1, "bottom"
    // from 30 to 29.
    EXPECT_EQ(screen->console.row, 30);
    for (int y = 0; y < 464; ++y) ASSERT_EQ(screen->frame.pixels[y * 640 + 100], (y + 16) % 16);
    // The 16 pixel rows freed at the bottom are filled with colour 0.
    for (int y = 464; y < 480; ++y) ASSERT_EQ(screen->frame.pixels[y * 640 + 100], 0);
    EXPECT_EQ(row_text(*screen, 1), "top");
    EXPECT_EQ(row_text(*screen, 29), "bottom");
    EXPECT_EQ(row_text(*screen, 30), "");
}

TEST(Console, character_screen_scrolls_at_row_25_with_a_blank_row) {
    Screen screen;
    locate(screen, 1, 1);
    print_text(screen, "first", true);
    print_text(screen, "second");
    set_color(screen, 15, 1);
    locate(screen, 25, 1);
    // Exactly 80 characters fill row 25 without scrolling; the wrap is still pending.
    print_text(screen, std::string(80, 'x'));
    print_text(screen, "y");  // the wrap from row 25 scrolls
    EXPECT_EQ(row_text(screen, 1), "second");
    EXPECT_EQ(row_text(screen, 24), std::string(80, 'x'));
    EXPECT_EQ(row_text(screen, 25), "y");
    EXPECT_EQ(screen.frame.cells[24 * 80 + 1].character, ' ');
    // The new row takes the colours in force at the scroll, 15 on 1, not those of the text that
    // moved up.
    EXPECT_EQ(screen.frame.cells[24 * 80 + 1].attribute, 0x1F);
}

// The graphics screen takes foregrounds 0 to 15 and no background at all, not even 0. The
// character screen takes foregrounds up to 31 and backgrounds up to 15.
TEST(Console, out_of_range_positions_and_colours_are_error_5) {
    auto graphics = graphics_screen();
    Screen text;
    expect_error_5([&] { locate(*graphics, 31, 1); });
    expect_error_5([&] { locate(*graphics, 0, 1); });
    expect_error_5([&] { locate(*graphics, 1, 81); });
    expect_error_5([&] { locate(text, 26, 1); });
    expect_error_5([&] { set_color(*graphics, 16); });
    expect_error_5([&] { set_color(*graphics, -1); });
    expect_error_5([&] { set_color(*graphics, 7, 0); });
    expect_error_5([&] { set_background(*graphics, 0); });
    expect_error_5([&] { set_color(text, 32); });
    expect_error_5([&] { set_color(text, 7, 16); });
    expect_error_5([&] { set_background(text, -1); });
    // The largest accepted values, just inside the limits refused above.
    locate(*graphics, 30, 80);
    locate(text, 25, 80);
    set_color(text, 31, 15);
    EXPECT_EQ(graphics->console.row, 30);
    EXPECT_EQ(text.console.foreground, 31);
}

TEST_F(ConsoleInput, integer_prompt_redoes_until_a_number_is_given) {
    type_text("abc\r3.6\r");
    // The flag adds "? " after the prompt. A refused answer prints its message on a line of its
    // own and the whole prompt comes again; 3.6 is then rounded to 4.
    EXPECT_EQ(prompt_input_integer(screen, "Montako golffaajaa? (max: 9)", true), 4);
    EXPECT_EQ(row_text(screen, 1), "Montako golffaajaa? (max: 9)? abc");
    EXPECT_EQ(row_text(screen, 2), "Redo from start");
    EXPECT_EQ(row_text(screen, 3), "Montako golffaajaa? (max: 9)? 3.6");
    EXPECT_EQ(screen.console.row, 4);
    EXPECT_EQ(screen.console.column, 1);

    // An empty answer counts as 0, 2.5 rounds to the even neighbour 2, and blanks inside a number
    // are skipped, so "1 2" is 12.
    const struct {
        const char* typed;
        int value;
    } cases[] = {{"\r", 0}, {"2.5\r", 2}, {"-7\r", -7}, {"1 2\r", 12}};
    for (const auto& c : cases) {
        type_text(c.typed);
        EXPECT_EQ(prompt_input_integer(screen, "N", false), c.value) << c.typed;
    }
}

TEST_F(ConsoleInput, overflow_shows_both_messages) {
    // 40000 reads as a number but is too large for the integer prompt, so "Overflow" comes before
    // the usual request to start again.
    type_text("40000\r5\r");
    EXPECT_EQ(prompt_input_integer(screen, "N", true), 5);
    EXPECT_EQ(row_text(screen, 1), "N? 40000");
    EXPECT_EQ(row_text(screen, 2), "Overflow");
    EXPECT_EQ(row_text(screen, 3), "Redo from start");
    EXPECT_EQ(row_text(screen, 4), "N? 5");
}

TEST_F(ConsoleInput, text_prompt) {
    // The comma in the first answer makes two values where one is wanted, so it is refused. Blanks
    // around the second are dropped, while quotes let the third keep its comma.
    type_text("Matti, Teppo\r  Matti  \r\"Virtanen, M.\"\r\r");
    EXPECT_EQ(prompt_input_text(screen, "Nimesi: ", false), "Matti");
    EXPECT_EQ(row_text(screen, 2), "Redo from start");
    EXPECT_EQ(prompt_input_text(screen, "Nimesi: ", false), "Virtanen, M.");
    EXPECT_EQ(prompt_input_text(screen, "Nimesi: ", false), "");
    // The echo keeps the leading blanks as typed; only the returned value is trimmed.
    EXPECT_EQ(row_text(screen, 3), "Nimesi:   Matti");
    type_text("1.5e3\r");
    EXPECT_EQ(prompt_input_float(screen, "X", false), 1500.0f);
}

TEST_F(ConsoleInput, line_editing_keys) {
    // Backspace, a key without a character (ignored) and Esc, which clears the line.
    type({"a", "b", "\b", "c", std::string("\0K", 2), "\r"});
    EXPECT_EQ(prompt_input_text(screen, "", false), "ac");
    EXPECT_EQ(row_text(screen, 1), "ac");
    type({"x", "y", "\x1b", "z", "\r"});
    EXPECT_EQ(prompt_input_text(screen, "", false), "z");
    EXPECT_EQ(row_text(screen, 2), "z");
    type({"\b", "q", "\r"});  // Backspace on an empty line does nothing
    EXPECT_EQ(prompt_input_text(screen, "", false), "q");
}

TEST_F(ConsoleInput, backspace_erases_across_the_wrap) {
    // The prompt fills 79 columns, so x lands in column 80 and y on the next row. The second
    // Backspace must go back up a row to erase x, and z then takes its place.
    type({"x", "y", "\b", "\b", "z", "\r"});
    EXPECT_EQ(prompt_input_text(screen, std::string(79, '-'), false), "z");
    EXPECT_EQ(row_text(screen, 1), std::string(79, '-') + "z");
    EXPECT_EQ(row_text(screen, 2), "");
    EXPECT_EQ(screen.console.row, 2);
}

TEST_F(ConsoleInput, backspace_after_a_scroll_erases_the_right_cell) {
    locate(screen, 25, 1);
    // The b scrolls the screen, which moves the 80 letters from row 25 to 24. The first Backspace
    // erases b and the second the last a, which must be looked for in the row it moved to.
    type_text(std::string(80, 'a') + "b\b\b\r");
    EXPECT_EQ(prompt_input_text(screen, "", false), std::string(79, 'a'));
    EXPECT_EQ(row_text(screen, 24), std::string(79, 'a'));
    EXPECT_EQ(row_text(screen, 25), "");
    EXPECT_EQ(screen.console.row, 25);
}

TEST_F(ConsoleInput, long_lines_are_accepted_up_to_255_characters) {
    type_text(std::string(300, 'k') + "\r");
    EXPECT_EQ(prompt_input_text(screen, "", false), std::string(255, 'k'));
    // Each character past the limit rings the bell once: 300 - 255 = 45.
    EXPECT_EQ(record.bells, 45);
}

TEST_F(ConsoleInput, text_cursor_follows_the_typing_and_disappears_after_enter) {
    screen.frame.mode = DisplayMode::graphics;
    set_color(screen, 14);
    locate(screen, 11, 5);
    std::vector<std::tuple<bool, int, int>> seen;
    // Called as the prompt waits for a key, so an entry shows the cursor before that key is
    // handled.
    record.on_wait = [&] {
        seen.emplace_back(screen.frame.text_cursor_shown, screen.frame.text_cursor_row,
                          screen.frame.text_cursor_column);
    };
    type({"a", "b", "\r"});
    prompt_input_text(screen, "Nimesi: ", false);
    ASSERT_EQ(seen.size(), 3u);
    // The prompt is 8 characters long and starts at column 5, so typing begins at 13; after a and
    // b the cursor is at 15.
    EXPECT_EQ(seen[0], std::make_tuple(true, 11, 13));
    EXPECT_EQ(seen[2], std::make_tuple(true, 11, 15));
    EXPECT_FALSE(screen.frame.text_cursor_shown);
    EXPECT_EQ(screen.frame.text_cursor_colour, 14);
}

TEST_F(ConsoleInput, poll_key_returns_whole_keys_or_nothing) {
    headless.feed("+0.01 key up\n+0 key k\n");
    EXPECT_EQ(poll_key(screen), "");
    EXPECT_DOUBLE_EQ(device.now_s(), 0.001);  // an empty poll lets 1 ms pass
    // Moves the clock past 0.01 s, when both keys of the script are due; the polls then hand them
    // out one at a time in order.
    device.sleep(1);
    EXPECT_EQ(poll_key(screen), std::string("\0H", 2));
    EXPECT_EQ(poll_key(screen), "k");
}

TEST_F(ConsoleInput, wait_key_takes_the_key_and_returns_its_first_character) {
    type({std::string("\0P", 2), "x"});
    // The whole two-character key is taken although only its NUL is returned; the next call gives
    // x, not the P left behind.
    EXPECT_EQ(wait_key(screen), '\0');
    EXPECT_EQ(wait_key(screen), 'x');
    EXPECT_TRUE(device.input.keyboard.keys.empty());
    EXPECT_THROW(wait_key(screen), ProgramExit);  // nothing more will come
}

TEST_F(ConsoleInput, wait_keypress_ends_on_a_press_or_after_the_time) {
    wait_keypress(screen, 2);
    EXPECT_DOUBLE_EQ(device.now_s(), 2);

    // A key queued before the wait neither ends it nor is taken.
    device.input.keyboard.keys.push_back("q");
    // The delay counts from the present clock, 2 s, so the press comes at 2.5, well before the
    // limit of the wait.
    headless.feed("+0.5 key k\n");
    wait_keypress(screen, 2);
    EXPECT_DOUBLE_EQ(device.now_s(), 2.5);
    EXPECT_EQ(poll_key(screen), "q");
    EXPECT_EQ(poll_key(screen), "k");

    // A press that queues nothing (Shift) also ends it; 0 means no limit.
    headless.feed("+57.5 key shift\n");
    wait_keypress(screen, 0);
    EXPECT_DOUBLE_EQ(device.now_s(), 60);
    EXPECT_TRUE(device.input.keyboard.keys.empty());
}

// The same through the real key translation and the headless device.
TEST(ConsoleHeadless, keypad_keys_and_the_timed_wait) {
    // The presses fall at 0.05, 0.15 and 3.15 s, with Num Lock turned on at 0.10.
    HeadlessOptions options;
    options.script = parse_script(
        "key Kp8\n"
        "numlock on\n"
        "key Kp8\n"
        "+3 key Down\n");
    const auto device = make_headless_device(options);
    Screen screen;
    screen.device = device.get();
    wait_keypress(screen, 0);
    EXPECT_EQ(poll_key(screen), std::string("\0H", 2));
    // The Num Lock event on the way does not end the wait; the second keypad press does.
    wait_keypress(screen, 0);
    EXPECT_EQ(poll_key(screen), "8");

    const double start = device->now_s();
    wait_keypress(screen, 2);
    EXPECT_NEAR(device->now_s() - start, 2.0, 1e-6);
    // Down comes 3 s after the start, one second into this wait, so it ends before its 2 s are
    // over.
    wait_keypress(screen, 2);
    EXPECT_NEAR(device->now_s() - start, 3.0, 1e-6);
    EXPECT_EQ(poll_key(screen), std::string("\0P", 2));
    EXPECT_THROW(wait_key(screen), ProgramExit);
}

// A missing device raises logic_error, not the RunError used for refused arguments, and does so
// even for a wait with a time limit.
TEST(Console, input_without_a_device_is_a_programming_error) {
    Screen screen;
    EXPECT_THROW(poll_key(screen), std::logic_error);
    EXPECT_THROW(wait_keypress(screen, 1), std::logic_error);
}

}  // namespace
}  // namespace kuoppala
