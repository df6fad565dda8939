// Code page 437 and UTF-8 at run time, over the glyph table of the header, and letter case.
#include "platform/cp437.h"

#include <algorithm>
#include <utility>

namespace kuoppala {

namespace {

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Every glyph lies in the basic plane.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The accented small letters with a capital in the code page, and that capital.
constexpr std::pair<unsigned char, unsigned char> accented_capitals[] = {
    {0x84, 0x8E},  // ä Ä
    {0x94, 0x99},  // ö Ö
    {0x86, 0x8F},  // å Å
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x87, 0x80},  // ç Ç
    {0x91, 0x92},  // æ Æ
    {0xA4, 0xA5},  // ñ Ñ
};

// `c` as a capital or as a small letter; a byte that is no letter of the other case stays.
char in_case(char c, Letters letters, bool capital) {
    const auto byte = static_cast<unsigned char>(c);
    const unsigned char from = capital ? 'a' : 'A';
    if (byte >= from && byte < from + 26)
        return static_cast<char>(byte - from + (capital ? 'A' : 'a'));
    if (letters == Letters::accented) {
        for (const auto& [small, big] : accented_capitals) {
            if (byte == (capital ? small : big)) return static_cast<char>(capital ? big : small);
        }
    }
    return c;
}

}  // namespace

std::string cp437_to_utf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (char c : cp437) append_utf8(out, cp437_table::glyphs[static_cast<unsigned char>(c)]);
    return out;
}

std::string utf8_to_cp437(std::string_view utf8) {
    const auto is_ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    // Names and texts are mostly ASCII, which stays as it is.
    if (std::all_of(utf8.begin(), utf8.end(), is_ascii)) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());  // never more bytes than UTF-8
    while (!utf8.empty()) {
        if (is_ascii(utf8.front())) {
            out += utf8.front();
            utf8.remove_prefix(1);
            continue;
        }
        const Utf8Character character = first_utf8_character(utf8);
        if (character.code) {
            if (const auto byte = cp437_byte(*character.code)) out += static_cast<char>(*byte);
        }
        utf8.remove_prefix(character.length);
    }
    return out;
}

char to_capital(char c, Letters letters) {
    return in_case(c, letters, true);
}

char to_small(char c, Letters letters) {
    return in_case(c, letters, false);
}

std::string to_capitals(std::string_view text, Letters letters) {
    std::string out(text);
    for (char& c : out) c = to_capital(c, letters);
    return out;
}

}  // namespace kuoppala
