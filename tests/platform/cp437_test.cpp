#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kuoppala {
namespace {

TEST(Cp437, bytes_show_as_their_glyphs_in_utf8) {
    EXPECT_EQ(cp437_to_utf8(std::string("\0A", 2)), " A");
    EXPECT_EQ(cp437_to_utf8("\x01\x1b\x1f\x7f"),
              "\xE2\x98\xBA\xE2\x86\x90\xE2\x96\xBC\xE2\x8C\x82");       // ☺←▼⌂
    EXPECT_EQ(cp437_to_utf8("ly\x94nti\x84"), "ly\xC3\xB6nti\xC3\xA4");  // lyöntiä
    // ─█ß and the no-break space
    EXPECT_EQ(cp437_to_utf8("\xc4\xdb\xe1\xff"), "\xE2\x94\x80\xE2\x96\x88\xC3\x9F\xC2\xA0");
}

TEST(Cp437, every_byte_but_nul_comes_back_from_utf8) {
    for (int byte = 1; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(one)), one) << "byte " << byte;
    }
    // ASCII stays as it is, control characters included.
    std::string ascii;
    for (int c = 0; c < 128; ++c) ascii += static_cast<char>(c);
    EXPECT_EQ(utf8_to_cp437(ascii), ascii);
}

TEST(Cp437, utf8_without_a_glyph_or_broken_is_dropped_alone) {
    EXPECT_EQ(utf8_to_cp437("\xC3\x96\xC3\x85"), "\x99\x8f");  // ÖÅ
    EXPECT_EQ(utf8_to_cp437("a\xE2\x82\xAC"
                            "b\xF0\x9F\x98\x80"
                            "c"),
              "abc");  // € and an emoji
    // A broken sequence takes no following character with it.
    EXPECT_EQ(utf8_to_cp437("x\xC3y\xE2\x82"), "xy");
    EXPECT_EQ(utf8_to_cp437("\x80\xC0\x80\xED\xA0\x80z"), "z");  // stray, overlong, surrogate
    EXPECT_EQ(cp437_byte(U'\u2302'), std::optional<unsigned char>(0x7F));
    EXPECT_EQ(cp437_byte(U'\u20AC'), std::nullopt);
}

TEST(Cp437, the_first_utf8_character_and_its_length) {
    struct Case {
        const char* text;
        std::size_t length;
        std::optional<char32_t> code;
    };
    const Case cases[] = {
        {"", 0, std::nullopt},
        {"ab", 1, U'a'},
        {"\xC3\xA4x", 2, U'\u00E4'},
        {"\xE2\x82\xAC", 3, U'\u20AC'},
        {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
        {"\xC3", 1, std::nullopt},              // cut short at the end
        {"\xE2\x82y", 2, std::nullopt},         // cut short before a character
        {"\x80\x80", 1, std::nullopt},          // a stray continuation byte
        {"\xFF", 1, std::nullopt},              // starts nothing
        {"\xC0\x80", 2, std::nullopt},          // overlong
        {"\xED\xA0\x80", 3, std::nullopt},      // a surrogate
        {"\xF4\x90\x80\x80", 4, std::nullopt},  // past U+10FFFF
    };
    for (const Case& c : cases) {
        const Utf8Character first = first_utf8_character(c.text);
        EXPECT_EQ(first.length, c.length) << c.text;
        EXPECT_EQ(first.code, c.code) << c.text;
    }
}

// Every glyph but that of byte 0 (a blank, which is ASCII's space) in UTF-8, in byte order, as
// a literal would hold it: the characters and a terminating NUL.
constexpr std::size_t utf8_size(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}
constexpr std::size_t all_glyphs_size = [] {
    std::size_t n = 1;
    for (int byte = 1; byte < 256; ++byte) n += utf8_size(cp437_table::glyphs[byte]);
    return n;
}();
struct GlyphLiteral {
    char text[all_glyphs_size] = {};
};
constexpr GlyphLiteral all_glyphs = [] {
    GlyphLiteral literal;
    std::size_t n = 0;
    for (int byte = 1; byte < 256; ++byte) {
        const char32_t c = cp437_table::glyphs[byte];
        const std::size_t size = utf8_size(c);
        if (size == 1) literal.text[n] = static_cast<char>(c);
        if (size == 2) literal.text[n] = static_cast<char>(0xC0 | (c >> 6));
        if (size == 3) literal.text[n] = static_cast<char>(0xE0 | (c >> 12));
        if (size == 3) literal.text[n + 1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        if (size > 1) literal.text[n + size - 1] = static_cast<char>(0x80 | (c & 0x3F));
        n += size;
    }
    return literal;
}();

TEST(Cp437, texts_written_in_utf8_become_their_bytes_while_compiling) {
    static_assert(cp437("Reikiä").view() == "Reiki\x84");
    static_assert(cp437("Lyöntejä: ").view() == "Ly\x94ntej\x84: ");
    static_assert(cp437("").view().empty());
    EXPECT_EQ(std::string(cp437("ÄÖÅ äöå")), "\x8e\x99\x8f \x84\x94\x86");
    EXPECT_EQ(cp437("Tyhjennetäänkö") + std::string(" tilasto?"),
              "Tyhjennet\x84\x84nk\x94 tilasto?");
    EXPECT_EQ(std::string("Yhteens") + cp437("ä:"), "Yhteens\x84:");

    // Every glyph converts while compiling to its byte, as the run-time conversion does.
    constexpr auto bytes = cp437(all_glyphs.text);
    std::string expected;
    for (int byte = 1; byte < 256; ++byte) expected += static_cast<char>(byte);
    EXPECT_EQ(std::string(bytes), expected);
    EXPECT_EQ(utf8_to_cp437(all_glyphs.text), expected);
}

TEST(Cp437, letter_case_of_ascii_and_of_the_accented_letters) {
    EXPECT_EQ(to_capitals("poistilasto \x84\x94\x86 #1"), "POISTILASTO \x84\x94\x86 #1");
    EXPECT_EQ(to_capitals("r\x84t\x84.kv2", Letters::accented), "R\x8eT\x8e.KV2");
    EXPECT_EQ(to_capitals("\x81\x82\x87\x91\xa4", Letters::accented), "\x9a\x90\x80\x92\xa5");
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        for (Letters letters : {Letters::ascii, Letters::accented}) {
            // Each letter and its capital go both ways; nothing else changes.
            const char capital = to_capital(c, letters);
            const char small = to_small(c, letters);
            if (capital != c) {
                EXPECT_EQ(to_small(capital, letters), c) << byte;
            }
            if (small != c) {
                EXPECT_EQ(to_capital(small, letters), c) << byte;
            }
        }
        const bool ascii_letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
        EXPECT_EQ(to_capital(c) != c || to_small(c) != c, ascii_letter) << byte;
    }
    EXPECT_EQ(to_small('Q'), 'q');
    EXPECT_EQ(to_small('\x8e'), '\x8e');
    EXPECT_EQ(to_small('\x8e', Letters::accented), '\x84');
}

}  // namespace
}  // namespace kuoppala
