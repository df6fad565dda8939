// Code page 437, the programs' character set, against UTF-8, that of file names on disk, command
// lines, scripts, text shots and the window system: both conversions from one table of the 256
// glyphs, the length of a UTF-8 character, and letter case. Plain functions, no state.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kuoppala {

// Converts code page 437 bytes to UTF-8, each byte as the character its glyph shows: the control
// bytes as their symbols (1 is U+263A), byte 0 as a space.
std::string cp437_to_utf8(std::string_view cp437);

// Converts UTF-8 to code page 437: ASCII as it is, control characters included, and every other
// character that is one of the glyphs as its byte; a character without a glyph and a broken
// sequence are dropped. For every byte but 0, cp437_to_utf8 and back gives the byte again.
std::string utf8_to_cp437(std::string_view utf8);

// The byte of `code`: ASCII as it is, otherwise the byte whose glyph it is, if any.
std::optional<unsigned char> cp437_byte(char32_t code);

// The first character of UTF-8 text.
struct Utf8Character {
    // Bytes it takes: as many as its lead byte says, or up to the first byte that does not
    // continue it; 1 for a byte that starts nothing; 0 only for empty text.
    std::size_t length = 0;
    // None for a broken sequence (cut short, overlong, a surrogate, past U+10FFFF, a stray byte).
    std::optional<char32_t> code;
};
Utf8Character first_utf8_character(std::string_view utf8);

// Letter case, the one place it is changed, for every comparison that ignores it (the command
// line, command words, key names, extensions, notes, paths, the yes of a question, file names).
// The capital of a-z, and with Letters::accented also of the accented small letters that have a
// capital in the code page (ä Ä, ö Ö, å Å, ü Ü, é É, ç Ç, æ Æ, ñ Ñ), as file names are matched
// and listed; to_small is the way back. Every other byte stays as it is.
enum class Letters { ascii, accented };
char to_capital(char c, Letters letters = Letters::ascii);
char to_small(char c, Letters letters = Letters::ascii);
std::string to_capitals(std::string_view text, Letters letters = Letters::ascii);

}  // namespace kuoppala
