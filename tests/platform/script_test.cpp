/*
 * Parses small input scripts and checks the timed events that come out, then plays one script into
 * an InputState. The parsing tests flatten the events to strings with summary() and build the
 * expected key lines with press(), so the two must keep the same format. Malformed text must end
 * in an exception that carries the line number. The last test moves a ScriptPlayer forward by
 * passing it later and later times; its steps share one player, one input state and one action
 * recorder, so their order matters.
 */
#include "platform/script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/program_exit.h"

namespace kuoppala {
namespace {

using Kind = ScriptEvent::Kind;

// The events as "time kind detail" lines, times in whole milliseconds.
std::vector<std::string> summary(const Script& script) {
    std::vector<std::string> out;
    for (const ScriptEvent& e : script.events) {
        // Rounding, not truncation, keeps a time such as 0.05 s, which a double cannot hold
        // exactly, at 50.
        std::string line = std::to_string(std::lround(e.time_s * 1000)) + " ";
        switch (e.kind) {
            case Kind::key_press:
                // The key is written as its enum number; the character it types, if it has one,
                // arrives as a separate text event.
                line += "press " + std::to_string(static_cast<int>(e.press.key));
                break;
            case Kind::text:
                line += "text " + e.text;
                break;
            case Kind::num_lock:
                line += e.num_lock ? "numlock on" : "numlock off";
                break;
            case Kind::mouse:
                line += "mouse " + std::to_string(e.x) + " " + std::to_string(e.y) + " " +
                        std::to_string(e.buttons);
                break;
            case Kind::shot:
                line += "shot " + e.text;
                break;
            case Kind::wait:
                line += "wait";
                break;
            case Kind::quit:
                line += "quit";
                break;
        }
        out.push_back(line);
    }
    return out;
}

// Must produce the same text as the key_press case of summary().
std::string press(int at_ms, PhysicalKey key) {
    return std::to_string(at_ms) + " press " + std::to_string(static_cast<int>(key));
}

// A delay replaces the usual 50 ms and counts from the event before: 50 + 2500 = 2550 for Esc,
// then 2600 for the mouse. With +0 the second mouse event shares that time. Buttons left out read
// as 0, and the carriage return after quit is not part of the command.
TEST(Script, events_follow_each_other_by_50_ms_unless_a_delay_is_given) {
    const Script script = parse_script(
        "# a comment, then a blank line\n"
        "\n"
        "key Enter\n"
        "+2.5 key Esc   # trailing comment\n"
        "mouse 10 20\n"
        "+0 mouse 30 40 3\n"
        "shot out.png\n"
        "quit\r\n");
    EXPECT_EQ(summary(script), (std::vector<std::string>{
                                   press(50, PhysicalKey::enter),
                                   press(2550, PhysicalKey::escape),
                                   "2600 mouse 10 20 0",
                                   "2600 mouse 30 40 3",
                                   "2650 shot out.png",
                                   "2700 quit",
                               }));
    EXPECT_EQ(script.events[1].line, 4);
}

// A key that types a character gives two events at the same time, the press before the text; Down
// gives only the press. The two bytes of \xC3\xA4 are one UTF-8 character and so make one press,
// at 300 ms.
TEST(Script, counts_and_typed_text_are_spaced_50_ms_apart) {
    const Script script = parse_script(
        "key Down *3\n"
        "type a \xC3\xA4\n"
        "key +\n"
        "key #\n"      // a character, not a comment
        "type #1\n");  // typed text is taken as it stands
    EXPECT_EQ(summary(script), (std::vector<std::string>{
                                   press(50, PhysicalKey::down),
                                   press(100, PhysicalKey::down),
                                   press(150, PhysicalKey::down),
                                   press(200, PhysicalKey::printable),
                                   "200 text a",
                                   press(250, PhysicalKey::space),
                                   "250 text  ",
                                   press(300, PhysicalKey::printable),
                                   "300 text \xC3\xA4",
                                   press(350, PhysicalKey::printable),
                                   "350 text +",
                                   press(400, PhysicalKey::printable),
                                   "400 text #",
                                   press(450, PhysicalKey::printable),
                                   "450 text #",
                                   press(500, PhysicalKey::printable),
                                   "500 text 1",
                               }));
}

TEST(Script, a_wait_holds_the_next_event_back_by_its_length) {
    const Script script = parse_script("key a\nwait 2\nkey b\n+1 wait 0.5\n");
    // Six events: a press and a text for each of the two letters, and the two waits.
    const std::vector<std::string> events = summary(script);
    ASSERT_EQ(events.size(), 6u);
    // A wait is stamped with the moment it ends: 50 ms + 2 s. The next key follows 50 ms after
    // that.
    EXPECT_EQ(events[2], "2050 wait");
    EXPECT_EQ(events[3], press(2100, PhysicalKey::printable));
    // The delay and the length both count: 2100 + 1000 + 500 = 3600.
    EXPECT_EQ(events[5], "3600 wait");
    // Many lines add up without drift.
    std::string many;
    for (int i = 0; i < 1000; ++i) many += "key Up\n";
    // The comparison is exact, so rounding errors piled up over a thousand steps of 0.05 s would
    // show here.
    EXPECT_EQ(parse_script(many).events.back().time_s, 50.0);
}

// The keypad 8 has a text event only after Num Lock is turned on; the press itself is the same
// either way. The spelling kp8 is accepted as well as Kp8.
TEST(Script, named_keys_space_and_the_keypad_with_num_lock) {
    const Script script = parse_script(
        "key Space\n"
        "key Kp8\n"
        "numlock on\n"
        "key kp8\n"
        "key F10\n"
        "key Shift\n");
    EXPECT_EQ(summary(script), (std::vector<std::string>{
                                   press(50, PhysicalKey::space),
                                   "50 text  ",
                                   press(100, PhysicalKey::kp8),
                                   "150 numlock on",
                                   press(200, PhysicalKey::kp8),
                                   "200 text 8",
                                   press(250, PhysicalKey::f10),
                                   press(300, PhysicalKey::shift),
                               }));
}

TEST(Script, a_malformed_line_is_an_error_naming_its_number) {
    // Among the less obvious entries, "+1" is a delay without a command, "mouse 1 2 4" has a
    // button value that is refused although 3 is accepted, and the last two are a cut-off UTF-8
    // sequence and a lone continuation byte.
    std::vector<std::string> bad = {
        "key",           "key Enterr", "key ab",      "key a *0",     "key a *x",     "key a b",
        "type",          "mouse 1",    "mouse 1 2 4", "mouse x 2",    "shot out.bmp", "shot",
        "wait",          "wait -1",    "wait 1.2.3",  "+x key a",     "+1",           "+-1 key a",
        "numlock maybe", "quit now",   "jump",        "key \xE2\x82", "key \x80",
    };
    // A count that would fill the memory; a script that lasts longer than any one delay.
    bad.insert(bad.end(), {"key a *2000000000", "+9999999 wait 9999999"});
    for (const std::string& line : bad) {
        try {
            // The bad line stands third, after a good line and a comment, so the number in the
            // message proves that both were counted.
            parse_script("key a\n# fine\n" + line + "\nkey b\n");
            ADD_FAILURE() << "accepted: " << line;
        } catch (const std::runtime_error& error) {
            // rfind with position 0 can match only at the start of the message, which makes this a
            // prefix test.
            EXPECT_EQ(std::string(error.what()).rfind("line 3:", 0), 0u)
                << line << " -> " << error.what();
        }
    }
    EXPECT_THROW(load_script("/nonexistent/script.txt"), std::runtime_error);
}

// Stands in for the real actions: it keeps the shot paths and counts the closes, so no file is
// written.
struct RecordedActions : ScriptActions {
    std::vector<std::string> shots;
    int closes = 0;
    void write_shot(const std::string& path) override { shots.push_back(path); }
    void close_window() override { ++closes; }
};

TEST(Script, the_player_delivers_what_is_due_through_the_translation) {
    ScriptPlayer player{
        parse_script("key Kp8\n"         // 0.05: Num Lock off, NUL + 72
                     "numlock on\n"      // 0.10
                     "key Kp8\n"         // 0.15: the digit as text
                     "shot a.png\n"      // 0.20
                     "mouse 700 -3 1\n"  // 0.25
                     "quit\n")};         // 0.30
    InputState input;
    RecordedActions actions;
    EXPECT_EQ(player.next_time_s(), 0.05);
    // One millisecond before the first event nothing is delivered, and the result is false.
    EXPECT_FALSE(deliver_due_events(player, 0.049, input, actions));
    // Three script lines have come due by 0.15, the last one exactly at its own time; the result
    // is true because keys reached the input.
    EXPECT_TRUE(deliver_due_events(player, 0.15, input, actions));
    // The explicit length 2 keeps the leading NUL, which would otherwise end the string at once;
    // 'H' is character 72.
    EXPECT_EQ(std::vector<std::string>(input.keyboard.keys.begin(), input.keyboard.keys.end()),
              (std::vector<std::string>{std::string("\0H", 2), "8"}));
    EXPECT_TRUE(player.num_lock);
    EXPECT_FALSE(deliver_due_events(player, 0.2, input, actions));  // a shot is not input
    EXPECT_EQ(actions.shots, std::vector<std::string>{"a.png"});
    // The mouse and quit events are both overdue and arrive in one call. The position 700, -3 is
    // brought back to the edge of the surface, 639, 0.
    EXPECT_TRUE(deliver_due_events(player, 1.0, input, actions));
    EXPECT_EQ(input.mouse.x, 639);
    EXPECT_EQ(input.mouse.y, 0);
    EXPECT_EQ(input.mouse.buttons, 1);
    EXPECT_EQ(actions.closes, 1);
    EXPECT_TRUE(player.used_up());
    // With no event left the next time is infinity, so a comparison with the clock can never find
    // one due.
    EXPECT_TRUE(std::isinf(player.next_time_s()));
}

}  // namespace
}  // namespace kuoppala
