// Physical input into the keyboard queue and the mouse state, as a PC keyboard and mouse driver
// would present it, and the code page 437 conversions that text input and text shots need.
#include "platform/input_translation.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "platform/frame.h"
#include "platform/program_exit.h"

namespace kuoppala {

namespace {

void queue_key(KeyQueue& keyboard, std::string key) {
    // A full PC keyboard buffer drops further keys.
    if (keyboard.keys.size() < KeyQueue::capacity) keyboard.keys.push_back(std::move(key));
}

// The scan code of a keypad key with Num Lock off: that of the key it doubles.
int keypad_scan_code(PhysicalKey key) {
    switch (key) {
        case PhysicalKey::kp7:
            return 71;
        case PhysicalKey::kp8:
            return 72;
        case PhysicalKey::kp9:
            return 73;
        case PhysicalKey::kp4:
            return 75;
        case PhysicalKey::kp5:
            return 76;
        case PhysicalKey::kp6:
            return 77;
        case PhysicalKey::kp1:
            return 79;
        case PhysicalKey::kp2:
            return 80;
        case PhysicalKey::kp3:
            return 81;
        case PhysicalKey::kp0:
            return 82;
        case PhysicalKey::kp_period:
            return 83;
        default:
            return 0;
    }
}

// What a key press puts in the queue; empty for keys whose character comes as text input and
// for keys that have no code at all.
std::string key_code(const KeyPress& press) {
    switch (press.key) {
        case PhysicalKey::enter:
        case PhysicalKey::kp_enter:
            return "\r";
        case PhysicalKey::escape:
            return "\x1b";
        case PhysicalKey::backspace:
            return "\b";
        case PhysicalKey::tab:
            return "\t";
        case PhysicalKey::up:
            return extended_key(72);
        case PhysicalKey::down:
            return extended_key(80);
        case PhysicalKey::left:
            return extended_key(75);
        case PhysicalKey::right:
            return extended_key(77);
        case PhysicalKey::home:
            return extended_key(71);
        case PhysicalKey::end:
            return extended_key(79);
        case PhysicalKey::page_up:
            return extended_key(73);
        case PhysicalKey::page_down:
            return extended_key(81);
        case PhysicalKey::insert:
            return extended_key(82);
        case PhysicalKey::del:
            return extended_key(83);
        case PhysicalKey::f1:
        case PhysicalKey::f2:
        case PhysicalKey::f3:
        case PhysicalKey::f4:
        case PhysicalKey::f5:
        case PhysicalKey::f6:
        case PhysicalKey::f7:
        case PhysicalKey::f8:
        case PhysicalKey::f9:
        case PhysicalKey::f10:
            return extended_key(59 + static_cast<int>(press.key) - static_cast<int>(PhysicalKey::f1));
        case PhysicalKey::kp0:
        case PhysicalKey::kp1:
        case PhysicalKey::kp2:
        case PhysicalKey::kp3:
        case PhysicalKey::kp4:
        case PhysicalKey::kp5:
        case PhysicalKey::kp6:
        case PhysicalKey::kp7:
        case PhysicalKey::kp8:
        case PhysicalKey::kp9:
        case PhysicalKey::kp_period:
            // With Num Lock on the digit or the point arrives as text.
            if (press.num_lock) return {};
            return extended_key(keypad_scan_code(press.key));
        default:
            return {};
    }
}

// Code points of the 256 code page 437 bytes as they are drawn: the control bytes show their
// glyphs, byte 0 shows blank.
constexpr std::array<char32_t, 256> cp437_glyphs = [] {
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

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t utf8_sequence_length(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// One converter per thread, opened on first use.
struct Utf8ToCp437 {
    iconv_t handle = iconv_open("CP437", "UTF-8");
    ~Utf8ToCp437() {
        if (handle != reinterpret_cast<iconv_t>(-1)) iconv_close(handle);
    }
};

}  // namespace

void translate_key_press(InputState& input, const KeyPress& press) {
    ++input.keyboard.press_count;
    std::string code = key_code(press);
    if (!code.empty()) queue_key(input.keyboard, std::move(code));
}

void translate_text_input(InputState& input, std::string_view utf8) {
    for (char c : utf8_to_cp437(utf8)) {
        // NUL would read as the first half of a two-character key.
        if (c != '\0') queue_key(input.keyboard, std::string(1, c));
    }
}

void translate_mouse(InputState& input, int x, int y, int buttons) {
    MouseState& mouse = input.mouse;
    x = std::clamp(x, 0, surface_width - 1);
    y = std::clamp(y, 0, surface_height - 1);
    if (x == mouse.x && y == mouse.y && buttons == mouse.buttons) return;
    mouse.x = x;
    mouse.y = y;
    mouse.buttons = buttons;
    ++mouse.change_count;
}

void translate_window_close(InputState& input) {
    if (input.close_as_escape && !input.close_pending) {
        input.close_pending = true;
        ++input.keyboard.press_count;
        queue_key(input.keyboard, "\x1b");
        return;
    }
    throw ProgramExit{0};
}

std::string utf8_to_cp437(std::string_view utf8) {
    if (std::all_of(utf8.begin(), utf8.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::string(utf8);
    }
    thread_local Utf8ToCp437 converter;
    std::string out;
    if (converter.handle == reinterpret_cast<iconv_t>(-1)) {
        // Without a converter only ASCII can be kept.
        for (char c : utf8)
            if (static_cast<unsigned char>(c) < 0x80) out += c;
        return out;
    }
    iconv(converter.handle, nullptr, nullptr, nullptr, nullptr);
    out.resize(utf8.size());  // code page 437 never needs more bytes than UTF-8
    char* in = const_cast<char*>(utf8.data());
    std::size_t in_left = utf8.size();
    char* dest = out.data();
    std::size_t out_left = out.size();
    while (in_left > 0) {
        if (iconv(converter.handle, &in, &in_left, &dest, &out_left) !=
            static_cast<std::size_t>(-1))
            break;
        if (errno == EILSEQ) {
            // A character without a code (or a broken sequence) is skipped.
            // Only continuation bytes are taken with the lead, so a broken sequence loses
            // no following character.
            const std::size_t length = utf8_sequence_length(static_cast<unsigned char>(*in));
            std::size_t skip = 1;
            while (skip < length && skip < in_left &&
                   (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80)
                ++skip;
            in += skip;
            in_left -= skip;
        } else {
            break;  // an incomplete sequence at the end
        }
    }
    out.resize(out.size() - out_left);
    return out;
}

std::string cp437_to_utf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (char c : cp437) append_utf8(out, cp437_glyphs[static_cast<unsigned char>(c)]);
    return out;
}

}  // namespace kuoppala
