// The way back from the keyboard queue to the keyboard: the key presses (and their text) that a
// user makes to put given codes in the queue. Tests, benchmarks and fuzz targets type through
// it, so what they type goes through the real translation, its 15-key limit and the clock.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/script.h"

namespace kuoppala {

// One press per code, `interval_s` apart, the first `interval_s` after the script's start (as
// a script's lines without a delay). A code is a character in code page 437 (Enter, Esc,
// Backspace and Tab as their control characters), NUL and a scan code (the cursor keys, Ins,
// Del, F1-F10, keypad 5 with Num Lock off), or empty: a press that queues nothing (Shift).
// Throws std::invalid_argument for a code no key types (NUL alone, the other control bytes).
Script key_strokes(const std::vector<std::string>& codes, double interval_s = 0.05);

// Each byte of `cp437` as a code of its own.
Script typed_keys(std::string_view cp437, double interval_s = 0.05);

// Whether a key types `code`.
bool is_typable(std::string_view code);

}  // namespace kuoppala
