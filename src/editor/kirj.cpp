// kirj: the stroke font. Each path starts on the baseline at the left edge of its cell, draws
// upwards (a cell is 10 units high) and ends with a blank move to the next cell.
#include "editor/kirj.h"

#include "platform/cp437.h"
#include "screen/path_language.h"
#include "system/number_format.h"

namespace kuoppala {

namespace {

struct Glyph {
    unsigned char character;
    const char* path;
};

constexpr Glyph glyphs[] = {
    {'/', "br2bu2e6bd8br2"},
    {'(', "br4h2u6e2bd10br4"},
    {')', "br4e2u6h2bd10br4"},
    {'?', "br4u1bu3u2r2u4l4d1br2bd9br4"},
    {'!', "br4u1bu3u6bd10br4"},
    {' ', "br10"},
    {'a', "br2u8e2r2f2d4nl6d4br2"},
    {'b', "br2u10r4f2d1g2nl4f2d1g2nl4br4"},
    {'c', "br4nr4h2u6e2r4bd10br2"},
    {'d', "br4u10r4f2d6g2l4br8"},
    {'e', "br2bu10nr6d5nr6d5r6br2"},
    {'f', "br2bu10nr6d5nr6d5br8"},
    {'g', "br4nr4h2u6e2r4bd6nl2d4br2"},
    {'h', "br2u5nu5r6nu5d5br2"},
    {'i', "br3nu10br3"},
    {'j', "br2bu2f2r2e2u8bd10br2"},
    {'k', "br2u5r4e2u3bl6d5r4f2d3br2"},
    {'l', "br2nu10r6br2"},
    {'m', "br2u10f3e3d10br2"},
    {'n', "br2u10f6nu6d4br2"},
    {'o', "br4h2u6e2r2f2d6g2nl2br4"},
    {'p', "br2u10r4f2d2g2l4bd4br8"},
    {'q', "br4h2u6e2r2f2d6g2nl2bu2f2br2"},
    {'r', "br2u10r4f2d2g2l4r2f4br2"},
    {'s', "br8bu9h1l3g2f6g2l3h1bd1br8"},
    {'t', "br5u10nr3nl3bd10br5"},
    {'u', "br2bu2nu8f2r2e2nu8bd2br2"},
    {'v', "br2bu3nu7f3e3nu7bd3br2"},
    {'w', "br2bu1nu9f1e2f2e1nu9bd1br2"},
    {'x', "br2u2e6u2bl6d2f6d2br2"},
    {'y', "br5u4h3u3br6d3g3bd4br5"},
    {'z', "br2bu10r6d2g6d2r6br2"},
    {134, "br4bu10nd2r2d2bl4bd8u6e2r2f2d3nl6d3br2"},        // å
    {132, "br3bu10r1br2r1bl5bd10u6e2r2f2d3nl6d3br2"},       // ä
    {148, "br3bu10r1br2r1bl5bd10br2h2u4e2r2f2d4g2nl2br4"},  // ö
    {'1', "br5u10g1bd9r2br4"},
    {'2', "br2bu8e2r2f2d2g6r6br2"},
    {'3', "br2bu9e1r4f1d3g1nl2f1d3g1l4h1bd1br8"},
    {'4', "br2bu4e6d6nl6d4br2"},
    {'5', "br2bu10nr6d5r4f2d1g2l4br8"},
    {'6', "br2bu8e2r2f2bl6d6f2r2e2u1h2l2g2bd3br8"},
    {'7', "br2bu9u1r6d3g3d4br5"},
    {'8', "br2bu8e2r2f2bl6d1f2g2d1f2r2e2u1h2nl2e2u1bd8br2"},
    {'9', "br2bu8e2r2f2bl6d1f2r2e2nu1d5g2l2h2bf2br6"},
    {'0', "br4h2ne6u6e2r2f2d6g2nl2br4"},
    {'@', "br4h2u6e2r2f2d6g2nl2be2l2u5l1g1d3f1r1bf2br3"},
    {'.', "br2r1u1l1d1br3"},
    {',', "br2r1u1l1d1r1d1l1bu1br3"},
    {':', "be2r1u1l1d1bu3r1u1l1d1bd5  br3"},
    {'-', "br2bu5r4bd5br2"},
    {207, "br4h2u6e2r2f2d6g2nl2bu2l2u6r2bd8br4"},
};

static_assert(sizeof(glyphs) / sizeof(glyphs[0]) == 51);

}  // namespace

const char* glyph_path(unsigned char character) {
    for (const Glyph& glyph : glyphs) {
        if (glyph.character == character) return glyph.path;
    }
    return nullptr;
}

std::string path_number(int value) {
    std::string text = format_integer(value);
    text.pop_back();  // the trailing blank of the number format
    return text;
}

void write_text(Screen& screen, std::string_view text, int x, int y, int scale, int colour,
                int angle) {
    draw_path(screen, "bm" + path_number(x) + "," + path_number(y) + "c" + path_number(colour));
    for (char character : text) draw_glyph(screen, character, scale, angle);
}

void draw_glyph(Screen& screen, char character, int scale, int angle) {
    draw_path(screen, "ta" + path_number(angle) + "s" + path_number(scale));
    // Only A-Z have small forms in the font: capital å, ä and ö stay without a glyph.
    if (const char* path = glyph_path(static_cast<unsigned char>(to_small(character))))
        draw_path(screen, path);
}

}  // namespace kuoppala
