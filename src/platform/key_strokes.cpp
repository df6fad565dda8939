// Key presses from queue codes: the inverse of the input translation's key and text mapping.
#include "platform/key_strokes.h"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "platform/cp437.h"
#include "platform/input_translation.h"

namespace kuoppala {

namespace {

// The key whose press queues `code` itself, if any: the translation's own mapping read
// backwards, the keys of the main block before the keypad's.
std::optional<PhysicalKey> key_of_code(std::string_view code) {
    if (code.empty()) return PhysicalKey::shift;
    for (int k = 0; k <= static_cast<int>(PhysicalKey::kp_enter); ++k) {
        const auto key = static_cast<PhysicalKey>(k);
        if (key_code(KeyPress{key}) == code) return key;
    }
    return std::nullopt;
}

// A character typed as text: every byte from the blank up but 0x7F, whose glyph is no key.
bool is_typed_character(std::string_view code) {
    if (code.size() != 1) return false;
    const auto byte = static_cast<unsigned char>(code[0]);
    return byte >= 0x20 && byte != 0x7F;
}

}  // namespace

bool is_typable(std::string_view code) {
    return key_of_code(code).has_value() || is_typed_character(code);
}

Script key_strokes(const std::vector<std::string>& codes, double interval_s) {
    Script script;
    script.events.reserve(codes.size() * 2);
    // Times as whole nanoseconds, like a parsed script's.
    const double step_ns = std::round(interval_s * 1e9);
    double at_ns = 0;
    for (const std::string& code : codes) {
        at_ns += step_ns;
        ScriptEvent press;
        press.kind = ScriptEvent::Kind::key_press;
        press.time_s = at_ns / 1e9;
        if (const std::optional<PhysicalKey> key = key_of_code(code)) {
            press.press.key = *key;
            script.events.push_back(press);
            continue;
        }
        if (!is_typed_character(code))
            throw std::invalid_argument("no key types the code " +
                                        std::to_string(static_cast<unsigned char>(code[0])));
        press.press.key = code == " " ? PhysicalKey::space : PhysicalKey::printable;
        script.events.push_back(press);
        ScriptEvent text;
        text.kind = ScriptEvent::Kind::text;
        text.time_s = press.time_s;
        text.text = cp437_to_utf8(code);
        script.events.push_back(text);
    }
    return script;
}

Script typed_keys(std::string_view cp437, double interval_s) {
    std::vector<std::string> codes;
    codes.reserve(cp437.size());
    for (char c : cp437) codes.emplace_back(1, c);
    return key_strokes(codes, interval_s);
}

}  // namespace kuoppala
