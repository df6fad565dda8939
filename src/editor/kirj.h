// kirj: the editor's stroke font. Each character is a turtle path drawn by draw_path from the
// pen on the baseline; the path leaves the pen at the start of the next character.
#pragma once
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace kuoppala {

// The path of a code page 437 character, or nullptr when the font has no glyph for it.
const char* glyph_path(unsigned char character);

// Draws `text` with its first cell starting at (x, y) on the baseline.
void write_text(Screen& screen, std::string_view text, int x, int y, int scale, int colour,
                int angle);
// Draws one character from the pen position; capitals A-Z use the small letters' glyphs,
// characters without a glyph draw nothing and leave the pen where it is.
void draw_glyph(Screen& screen, char character, int scale, int angle);

// A number as the path commands take it: a blank or "-", then the digits.
std::string path_number(int value);

}  // namespace kuoppala
