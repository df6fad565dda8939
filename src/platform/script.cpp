// Input scripts: parsing the timed event lines and playing them into a device's input.
// Times are summed in whole nanoseconds so that a script's events fall on exact instants of
// the headless clock, however many lines it has.
#include "platform/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "platform/cp437.h"

namespace kuoppala {

namespace {

// Turns the text of an input script into a list of timed events, then feeds those events to a
// device's input as its clock reaches them. Parsing goes line by line through one Parser, which
// carries the time of the last event and the Num Lock state from each line to the next, so the
// order of lines matters. Errors inside a line are thrown as ScriptError and gain their line
// number in parse_script and their path in load_script. Playing is separate: deliver_due_events
// moves a ScriptPlayer's index forward through the finished list and passes each due event to the
// input translation or to the device's actions.
constexpr std::int64_t ns_per_s = 1'000'000'000;
constexpr std::int64_t default_delay_ns = 50'000'000;
// Longer delays than this are surely a mistake, and keep the sums far from overflow.
constexpr double longest_delay_s = 1e7;
// A whole script may not last longer either, so that no sum of delays can overflow.
constexpr std::int64_t longest_script_ns = std::int64_t(longest_delay_s) * ns_per_s;
// A million events are hours of typing; a count that asks for more would only exhaust memory.
constexpr std::size_t most_events = 1'000'000;

// Thrown while a line is parsed, where the line number is not at hand; parse_script catches it and
// rethrows it as a std::runtime_error. It does not derive from std::exception, so a handler for
// that would miss it.
struct ScriptError {
    std::string message;
};

// A cursor over one line's text.
struct LineReader {
    std::string_view rest;

    void skip_blanks() {
        while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
    }
    // Returns an empty view when the line is used up, which callers must check or pass to a parser
    // that rejects it. A '#' has no special meaning here: "a#b" is one token, and "key #" names
    // the '#' key. The view points into the script's text and is valid only as long as that is.
    std::string_view token() {
        skip_blanks();
        std::size_t n = 0;
        while (n < rest.size() && !is_blank(rest[n])) ++n;
        std::string_view t = rest.substr(0, n);
        rest.remove_prefix(n);
        return t;
    }
    // True when only blanks or a comment remain.
    bool at_end() {
        skip_blanks();
        return rest.empty() || rest.front() == '#';
    }
    void expect_end() {
        if (!at_end()) throw ScriptError{"unexpected '" + std::string(token()) + "'"};
    }
};

// Allows only digits and at most one point, with at least one digit: "5", ".5" and "5." pass,
// while ".", "-1" and "1e3" are refused. Since no sign gets through, a delay is never negative,
// and that keeps the events in time order.
std::int64_t parse_seconds(std::string_view text) {
    const bool digits_and_point =
        !text.empty() && std::count(text.begin(), text.end(), '.') <= 1 &&
        std::all_of(text.begin(), text.end(),
                    [](char c) { return c == '.' || (c >= '0' && c <= '9'); }) &&
        std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits_and_point)
        throw ScriptError{"'" + std::string(text) + "' is not a number of seconds"};
    const double seconds = std::strtod(std::string(text).c_str(), nullptr);
    if (seconds > longest_delay_s)
        throw ScriptError{"'" + std::string(text) + "' seconds is too long"};
    // Rounds to the nearest nanosecond, as the product may fall just beside a whole number: "0.05"
    // gives 50,000,000.
    return std::llround(seconds * ns_per_s);
}

int parse_int(std::string_view text, const char* what) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // The whole token must be used up, so "3x" fails as well as an empty text or a value too large
    // for int. A minus sign is accepted, so callers check the range themselves.
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        throw ScriptError{std::string(what) + " '" + std::string(text) + "' is not a whole number"};
    return value;
}

// Whether `text` is exactly one whole UTF-8 character.
bool is_one_character(std::string_view text) {
    // "é" passes because its one character fills both bytes; "ab" fails because the first
    // character's length is 1 and the text's is 2.
    const Utf8Character first = first_utf8_character(text);
    return first.code && first.length == text.size();
}

// Splits UTF-8 text into its characters (a broken sequence counts as one).
std::vector<std::string> characters_of(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        // The loop ends only because a text that is not empty yields a length of at least 1, even
        // for a broken sequence.
        const std::size_t length = first_utf8_character(text).length;
        out.emplace_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}

struct NamedKey {
    const char* name;  // matched in capitals
    PhysicalKey key;
};

constexpr NamedKey named_keys[] = {
    {"enter", PhysicalKey::enter},
    {"esc", PhysicalKey::escape},
    {"backspace", PhysicalKey::backspace},
    {"tab", PhysicalKey::tab},
    {"space", PhysicalKey::space},
    {"up", PhysicalKey::up},
    {"down", PhysicalKey::down},
    {"left", PhysicalKey::left},
    {"right", PhysicalKey::right},
    {"home", PhysicalKey::home},
    {"end", PhysicalKey::end},
    {"pgup", PhysicalKey::page_up},
    {"pgdn", PhysicalKey::page_down},
    {"ins", PhysicalKey::insert},
    {"del", PhysicalKey::del},
    {"f1", PhysicalKey::f1},
    {"f2", PhysicalKey::f2},
    {"f3", PhysicalKey::f3},
    {"f4", PhysicalKey::f4},
    {"f5", PhysicalKey::f5},
    {"f6", PhysicalKey::f6},
    {"f7", PhysicalKey::f7},
    {"f8", PhysicalKey::f8},
    {"f9", PhysicalKey::f9},
    {"f10", PhysicalKey::f10},
    {"shift", PhysicalKey::shift},
    {"ctrl", PhysicalKey::control},
    {"alt", PhysicalKey::alt},
    {"kp0", PhysicalKey::kp0},
    {"kp1", PhysicalKey::kp1},
    {"kp2", PhysicalKey::kp2},
    {"kp3", PhysicalKey::kp3},
    {"kp4", PhysicalKey::kp4},
    {"kp5", PhysicalKey::kp5},
    {"kp6", PhysicalKey::kp6},
    {"kp7", PhysicalKey::kp7},
    {"kp8", PhysicalKey::kp8},
    {"kp9", PhysicalKey::kp9},
    {"kpperiod", PhysicalKey::kp_period},
    {"kpenter", PhysicalKey::kp_enter},
};

// A key of a `key` line: the press and the text that follows it (empty for none).
struct KeyStroke {
    PhysicalKey key = PhysicalKey::other;
    std::string text;
};

// Tries a single character first, so "5" is the printable digit and only "kp5" the keypad key.
// Names are compared with both sides put in capitals, so "Enter" and "enter" are the same key.
KeyStroke key_stroke(std::string_view name, bool num_lock) {
    if (is_one_character(name)) return {PhysicalKey::printable, std::string(name)};
    const std::string wanted = to_capitals(name);
    for (const NamedKey& named : named_keys) {
        if (wanted != to_capitals(named.name)) continue;
        KeyStroke stroke{named.key, {}};
        if (named.key == PhysicalKey::space) stroke.text = " ";
        // The arithmetic needs kp0 to kp9 to be consecutive in PhysicalKey: kp7 lies 7 after kp0
        // and gives "7". Without Num Lock the text stays empty, and the stroke is then a bare
        // press.
        if (num_lock && named.key >= PhysicalKey::kp0 && named.key <= PhysicalKey::kp9)
            stroke.text = std::string(1, static_cast<char>('0' + static_cast<int>(named.key) -
                                                           static_cast<int>(PhysicalKey::kp0)));
        if (num_lock && named.key == PhysicalKey::kp_period) stroke.text = ".";
        return stroke;
    }
    throw ScriptError{"no key called '" + std::string(name) + "'"};
}

struct Parser {
    Script script;
    // Kept as an integer and turned into seconds only in event(), so rounding does not build up
    // from line to line. It starts at 0, so a first line without a delay happens at 0.05 s.
    std::int64_t previous_ns = 0;  // when the previous event happened
    // Follows the numlock lines during parsing, to decide whether a keypad key yields text.
    // ScriptPlayer keeps its own copy, which changes as the events are delivered.
    bool num_lock = false;
    int line = 0;

    ScriptEvent event(ScriptEvent::Kind kind, std::int64_t at_ns) const {
        ScriptEvent e;
        e.kind = kind;
        e.time_s = static_cast<double>(at_ns) / ns_per_s;
        e.line = line;
        return e;
    }

    // Applied to a line's first event and to the end of a wait. Repeated keys and typed characters
    // are held by most_events instead: a million steps of 50 ms add at most 50,000 s, still far
    // from overflow.
    static void check_length(std::int64_t at_ns) {
        if (at_ns > longest_script_ns) throw ScriptError{"the script lasts too long"};
    }

    void add_stroke(const KeyStroke& stroke, std::int64_t at_ns) {
        // Asks for room for two events before adding either, so a press is never stored without
        // its text.
        if (script.events.size() + 2 > most_events)
            throw ScriptError{"more than " + std::to_string(most_events) + " events"};
        ScriptEvent press = event(ScriptEvent::Kind::key_press, at_ns);
        press.press.key = stroke.key;
        press.press.num_lock = num_lock;
        script.events.push_back(press);
        if (!stroke.text.empty()) {
            // The text has the same time as its press and stands right after it, so the press is
            // always delivered first.
            ScriptEvent text = event(ScriptEvent::Kind::text, at_ns);
            text.text = stroke.text;
            script.events.push_back(text);
        }
    }

    // Handles one line: an optional "+seconds", the command, then its arguments. Each command must
    // leave previous_ns at the time of its last event, because the next line's delay counts from
    // there.
    void parse_line(std::string_view text) {
        LineReader reader{text};
        if (reader.at_end()) return;
        std::optional<std::int64_t> delay_ns;
        std::string_view command = reader.token();
        // The token cannot be empty here, since at_end() has just found something other than
        // blanks or a comment.
        if (command.front() == '+') {
            delay_ns = parse_seconds(command.substr(1));
            if (reader.at_end()) throw ScriptError{"an event must follow the delay"};
            command = reader.token();
        }
        const std::int64_t at_ns = previous_ns + delay_ns.value_or(default_delay_ns);
        check_length(at_ns);

        if (command == "key") {
            const std::string_view name = reader.token();
            if (name.empty()) throw ScriptError{"key needs a key name"};
            int count = 1;
            // The count is a token of its own beginning with '*', as in "key a *3"; "a*3" would be
            // read as a key name. In "key *" the asterisk has already been taken as the name.
            if (!reader.at_end() && reader.rest.front() == '*') {
                count = parse_int(reader.token().substr(1), "count");
                if (count < 1) throw ScriptError{"the count must be at least 1"};
            }
            reader.expect_end();
            const KeyStroke stroke = key_stroke(name, num_lock);
            // With "key a *3" at 1.00 s the strokes fall at 1.00, 1.05 and 1.10 s; previous_ns
            // becomes 1.10 s, so a next line without a delay happens at 1.15 s.
            for (int i = 0; i < count; ++i) add_stroke(stroke, at_ns + i * default_delay_ns);
            previous_ns = at_ns + (count - 1) * default_delay_ns;
        } else if (command == "type") {
            // The text is the rest of the line after one blank, taken as it stands.
            if (reader.rest.size() < 2 || !is_blank(reader.rest.front()))
                throw ScriptError{"type needs a text"};
            // Only the one separating blank is dropped, so further blanks are typed, and so is a
            // '#', which starts no comment here. The size check above ensures at least one
            // character.
            const std::vector<std::string> characters = characters_of(reader.rest.substr(1));
            std::int64_t t = at_ns;
            for (const std::string& c : characters) {
                add_stroke({c == " " ? PhysicalKey::space : PhysicalKey::printable, c}, t);
                t += default_delay_ns;
            }
            // Takes back the step added after the last character, so that previous_ns is the time
            // of that character itself.
            previous_ns = t - default_delay_ns;
        } else if (command == "numlock") {
            const std::string state = to_capitals(reader.token());
            if (state != "ON" && state != "OFF") throw ScriptError{"numlock takes on or off"};
            reader.expect_end();
            // Changed only after the whole line has proved valid; it affects the key lines that
            // follow.
            num_lock = state == "ON";
            ScriptEvent e = event(ScriptEvent::Kind::num_lock, at_ns);
            e.num_lock = num_lock;
            script.events.push_back(e);
            previous_ns = at_ns;
        } else if (command == "mouse") {
            ScriptEvent e = event(ScriptEvent::Kind::mouse, at_ns);
            e.x = parse_int(reader.token(), "x");
            e.y = parse_int(reader.token(), "y");
            // The buttons may be left out and then stay 0. Missing coordinates are an error, as
            // parse_int refuses an empty token.
            if (!reader.at_end()) {
                e.buttons = parse_int(reader.token(), "buttons");
                if (e.buttons < 0 || e.buttons > 3) throw ScriptError{"buttons must be 0 to 3"};
            }
            reader.expect_end();
            script.events.push_back(e);
            previous_ns = at_ns;
        } else if (command == "shot") {
            // Being a single token, the path cannot contain blanks. A missing path is caught by
            // the extension check below.
            const std::string path(reader.token());
            reader.expect_end();
            // The length test comes first because size() - 4 would wrap around for a shorter path
            // and make substr throw.
            const std::string extension =
                path.size() >= 4 ? to_capitals(path.substr(path.size() - 4)) : "";
            if (extension != ".PNG" && extension != ".TXT")
                throw ScriptError{"a shot is a .png or a .txt file"};
            ScriptEvent e = event(ScriptEvent::Kind::shot, at_ns);
            e.text = path;
            script.events.push_back(e);
            previous_ns = at_ns;
        } else if (command == "wait") {
            // A wait is no event of its own: the next line counts its delay from its end.
            const std::int64_t end_ns =
                previous_ns + delay_ns.value_or(0) + parse_seconds(reader.token());
            check_length(end_ns);
            reader.expect_end();
            // The event stands at the wait's end and does nothing when delivered, but until then
            // the player is not used up. A wait on the last line thus keeps a device from ending
            // the program early for want of events. With the last event at 1 s, "+0.5 wait 2" ends
            // at 3.5 s.
            script.events.push_back(event(ScriptEvent::Kind::wait, end_ns));
            previous_ns = end_ns;
        } else if (command == "quit") {
            reader.expect_end();
            script.events.push_back(event(ScriptEvent::Kind::quit, at_ns));
            previous_ns = at_ns;
        } else {
            throw ScriptError{"unknown event '" + std::string(command) + "'"};
        }
    }
};

}  // namespace

Script parse_script(const std::string& text) {
    Parser parser;
    std::string_view rest = text;
    // A UTF-8 byte order mark would otherwise become part of the first line's command.
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // The last line may lack a line feed; find then gives npos, and the whole rest is taken.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        // Drops the carriage return of a CRLF line, which a type line could otherwise send as a
        // character.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++parser.line;
        try {
            parser.parse_line(line);
        } catch (const ScriptError& error) {
            throw std::runtime_error("line " + std::to_string(parser.line) + ": " + error.message);
        }
    }
    // The move is needed to avoid a copy, because a member of a local object is not moved
    // implicitly on return.
    return std::move(parser.script);
}

Script load_script(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) throw std::runtime_error("cannot read " + path);
    try {
        return parse_script(text.str());
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(path + ", " + error.what());
    }
}

double ScriptPlayer::next_time_s() const {
    // Infinity lets callers take the minimum with other deadlines without a special case for a
    // finished script.
    if (used_up()) return std::numeric_limits<double>::infinity();
    return script.events[next].time_s;
}

bool deliver_due_events(ScriptPlayer& player, double now_s, InputState& input,
                        ScriptActions& actions, std::size_t most) {
    bool delivered = false;
    // An event due exactly at now_s is included. Every kind counts towards `most`, and a key's
    // press and text count separately: with a limit of 1 they arrive in two calls.
    for (std::size_t taken = 0;
         taken < most && !player.used_up() && player.script.events[player.next].time_s <= now_s;
         ++taken) {
        // Taken before it acts: a shot that fails or a quit that ends the program is not met
        // again.
        const ScriptEvent& event = player.script.events[player.next++];
        switch (event.kind) {
            case ScriptEvent::Kind::key_press: {
                KeyPress press = event.press;
                // Replaces the state stored by the parser with the player's own, as set by the
                // num_lock events delivered so far.
                press.num_lock = player.num_lock;
                translate_key_press(input, press);
                delivered = true;
                break;
            }
            case ScriptEvent::Kind::text:
                translate_text_input(input, event.text);
                delivered = true;
                break;
            case ScriptEvent::Kind::num_lock:
                player.num_lock = event.num_lock;
                break;
            case ScriptEvent::Kind::mouse:
                translate_mouse(input, event.x, event.y, event.buttons);
                delivered = true;
                break;
            case ScriptEvent::Kind::shot:
                // Like Num Lock changes and waits, a shot does not count as input, so it does not
                // by itself end a device's wait for input.
                actions.write_shot(event.text);
                break;
            case ScriptEvent::Kind::wait:
                break;
            case ScriptEvent::Kind::quit:
                // A close that does not end the program queues Esc.
                actions.close_window();
                delivered = true;
                break;
        }
    }
    return delivered;
}

}  // namespace kuoppala
