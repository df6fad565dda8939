// Code page 437, the programs' character set, against UTF-8, that of file names on disk, command
// lines, scripts, text shots and the window system: both conversions from one table of the 256
// glyphs, the length of a UTF-8 character, blanks and letter case. Plain functions, no state.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kuoppala {

// Converts code page 437 bytes to UTF-8, each byte as the character its glyph shows: the control
// bytes as their symbols (1 is U+263A), byte 0 as a space.
std::string cp437_to_utf8(std::string_view cp437);

// Converts UTF-8 to code page 437: ASCII as it is, control characters included, and every other
// character that is one of the glyphs as its byte; a character without a glyph and a broken
// sequence are dropped. For every byte but 0, cp437_to_utf8 and back gives the byte again.
std::string utf8_to_cp437(std::string_view utf8);

// The byte of `code`: ASCII as it is, otherwise the byte whose glyph it is, if any.
constexpr std::optional<unsigned char> cp437_byte(char32_t code);

// A program's own text written in UTF-8 in the source, as its code page 437 bytes, converted
// while compiling: cp437("Reikiä") is "Reiki\x84". A character without a glyph, or text that
// is not UTF-8, stops the compilation. The result is used as a std::string_view or std::string.
template <std::size_t N>
struct Cp437Text {
    char bytes[N]{};
    std::size_t size = 0;

    constexpr std::string_view view() const { return {bytes, size}; }
    constexpr operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    friend std::string operator+(const Cp437Text& text, const std::string& tail) {
        return std::string(text.view()) + tail;
    }
    friend std::string operator+(std::string head, const Cp437Text& text) {
        return head.append(text.view());
    }
};
template <std::size_t N>
consteval Cp437Text<N> cp437(const char (&utf8)[N]);

// The first character of UTF-8 text.
struct Utf8Character {
    // Bytes it takes: as many as its lead byte says, or up to the first byte that does not
    // continue it; 1 for a byte that starts nothing; 0 only for empty text.
    std::size_t length = 0;
    // None for a broken sequence (cut short, overlong, a surrogate, past U+10FFFF, a stray byte).
    std::optional<char32_t> code;
};
constexpr Utf8Character first_utf8_character(std::string_view utf8);

// The blanks that readers of text skip and split at: space, tab and the line ends.
constexpr bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Letter case, the one place it is changed, for every comparison that ignores it (the command
// line, command words, key names, extensions, notes, paths, the yes of a question, file names).
// The capital of a-z, and with Letters::accented also of the accented small letters that have a
// capital in the code page (ä Ä, ö Ö, å Å, ü Ü, é É, ç Ç, æ Æ, ñ Ñ), as file names are matched
// and listed; to_small is the way back. Every other byte stays as it is.
enum class Letters { ascii, accented };
char to_capital(char c, Letters letters = Letters::ascii);
char to_small(char c, Letters letters = Letters::ascii);
std::string to_capitals(std::string_view text, Letters letters = Letters::ascii);

// The glyph table, and its reverse sorted by code point at compile time, so the two directions
// cannot disagree.
namespace cp437_table {

// Code points of the 256 code page 437 bytes as they are drawn: the control bytes show their
// glyphs, byte 0 shows blank.
inline constexpr std::array<char32_t, 256> glyphs = [] {
    std::array<char32_t, 256> table{};
    constexpr char32_t low[32] = {
        U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
        U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
        U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
        U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};
    constexpr char32_t high[128] = {
        U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
        U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
        U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
        U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
        U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
        U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
        U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
        U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
        U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
        U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
        U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
        U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
        U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
        U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
        U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
        U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0'};
    for (int i = 0; i < 32; ++i) table[i] = low[i];
    for (int i = 32; i < 127; ++i) table[i] = static_cast<char32_t>(i);
    table[127] = U'\u2302';
    for (int i = 0; i < 128; ++i) table[128 + i] = high[i];
    return table;
}();

// The bytes whose glyph is not ASCII, sorted by code point: 31 control symbols, the house and the
// upper half. ASCII code points need no table.
inline constexpr std::size_t non_ascii_glyph_count = 31 + 1 + 128;

inline constexpr auto glyph_bytes = [] {
    std::array<std::pair<char32_t, unsigned char>, non_ascii_glyph_count> table{};
    std::size_t n = 0;
    for (int byte = 1; byte < 256; ++byte)
        if (glyphs[byte] >= 0x80) table[n++] = {glyphs[byte], byte};
    std::sort(table.begin(), table.end());
    return table;
}();

static_assert(std::adjacent_find(glyph_bytes.begin(), glyph_bytes.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }) ==
                  glyph_bytes.end(),
              "two bytes with the same glyph would break the round trip");
static_assert(glyph_bytes.front().first >= 0x80, "every non-ASCII glyph is in the lookup");

}  // namespace cp437_table

constexpr std::optional<unsigned char> cp437_byte(char32_t code) {
    if (code < 0x80) return static_cast<unsigned char>(code);
    const auto found =
        std::lower_bound(cp437_table::glyph_bytes.begin(), cp437_table::glyph_bytes.end(), code,
                         [](const std::pair<char32_t, unsigned char>& entry, char32_t c) {
                             return entry.first < c;
                         });
    if (found == cp437_table::glyph_bytes.end() || found->first != code) return std::nullopt;
    return found->second;
}

constexpr Utf8Character first_utf8_character(std::string_view utf8) {
    if (utf8.empty()) return {};
    const auto lead = static_cast<unsigned char>(utf8[0]);
    if (lead < 0x80) return {1, lead};
    // The length the lead states, and the smallest code point that needs that many bytes.
    std::size_t stated = 1;
    char32_t code = 0;
    char32_t least = 0;
    if (lead >= 0xF8) {
        stated = 1;
    } else if (lead >= 0xF0) {
        stated = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else if (lead >= 0xE0) {
        stated = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xC0) {
        stated = 2;
        code = lead & 0x1F;
        least = 0x80;
    }
    // Only continuation bytes are taken with the lead, so a broken sequence swallows no
    // following character.
    std::size_t length = 1;
    while (length < stated && length < utf8.size() &&
           (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) {
        code = (code << 6) | (static_cast<unsigned char>(utf8[length]) & 0x3F);
        ++length;
    }
    const bool whole = stated > 1 && length == stated;
    if (!whole || code < least || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
        return {length, std::nullopt};
    return {length, code};
}

// Never defined: calling it where a constant is being computed is what stops the compilation.
void text_has_a_character_outside_code_page_437();

template <std::size_t N>
consteval Cp437Text<N> cp437(const char (&utf8)[N]) {
    Cp437Text<N> text;
    std::string_view rest(utf8, N - 1);  // without the terminating NUL
    while (!rest.empty()) {
        const Utf8Character character = first_utf8_character(rest);
        const std::optional<unsigned char> byte =
            character.code ? cp437_byte(*character.code) : std::nullopt;
        if (!byte) text_has_a_character_outside_code_page_437();
        text.bytes[text.size++] = static_cast<char>(*byte);
        rest.remove_prefix(character.length);
    }
    return text;
}

}  // namespace kuoppala
