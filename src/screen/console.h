// The text console on either screen: cursor and colours, printing with the pending wrap and
// scrolling, numbers in the system's number format, prompted line input, and the three ways
// of reading keys. Builds on the surface (graphics cells) and the device (keys, waits).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace kuoppala {

// Moves the cursor; column 0 keeps the current column. Error 5 outside the grid.
void locate(Screen& screen, int row, int column = 0);

// Sets the colours for the following output; background -1 keeps it. On the graphics screen
// only a foreground 0-15 may be given; in mode 0 foreground 0-31 and background 0-15.
void set_color(Screen& screen, int foreground, int background = -1);
void set_background(Screen& screen, int background);

// Writes code page 437 text at the cursor; with end_line the cursor then goes to column 1 of
// the next row (scrolling from the last row).
void print_text(Screen& screen, std::string_view text, bool end_line = false);
void print_integer(Screen& screen, int value, bool end_line = false);  // 16-bit integer
void print_float(Screen& screen, float value, bool end_line = false);

// Prompted input: prints the prompt (and "? " with question_mark), reads an edited line with
// echo, and returns its one item; "Redo from start" (and "Overflow") until the line is valid.
std::string prompt_input_text(Screen& screen, std::string_view prompt, bool question_mark);
std::int16_t prompt_input_integer(Screen& screen, std::string_view prompt, bool question_mark);
float prompt_input_float(Screen& screen, std::string_view prompt, bool question_mark);

// The next key from the queue ("" when none): one character, or NUL and the scan code.
std::string poll_key(Screen& screen);
// Waits for a key, takes it and returns its first character (NUL for an extended key).
char wait_key(Screen& screen);
// Waits until a key is pressed or `seconds` have passed (0 = no limit); takes nothing.
void wait_keypress(Screen& screen, double seconds);

// Key code constants, constant-initialised so that tables of other files may copy them.
inline constexpr std::string_view key_enter = "\r";
inline constexpr std::string_view key_escape = "\x1b";

}  // namespace kuoppala
