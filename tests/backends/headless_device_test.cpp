/*
 * Runs the headless device through its waits, sounds, screens and fed keys on a virtual clock, so
 * the expected times are exact or nearly so. Scripts or fed events give the input; sleeps, polls
 * and waits move the clock and deliver what falls due into the device's keyboard state. Once no
 * input is left, an open-ended wait or a poll ends the program by a ProgramExit, which
 * exit_status_of turns into a number. Sounds take no time themselves but queue up on the same
 * clock, seen through a log file or a watcher.
 */
#include "backends/headless/headless_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/key_strokes.h"
#include "platform/program_exit.h"
#include "support/files.h"

namespace kuoppala {
namespace {

namespace fs = std::filesystem;

using testing::read_file_text;
using testing::ScratchDir;

std::unique_ptr<HeadlessDevice> device_with(const std::string& script_text, LocalTime start = {},
                                            const std::string& sound_log = "") {
    HeadlessOptions options;
    options.script = parse_script(script_text);
    options.start_time = start;
    options.sound_log_path = sound_log;
    return make_headless_device(options);
}

// Returns -1 when the call comes back without ending the program, which keeps that case apart from
// the real statuses here: 0 for a quit and 3 for used-up input.
int exit_status_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
    return -1;
}

TEST(HeadlessDevice, a_poll_lets_one_millisecond_pass_and_delivers_on_time) {
    auto device = device_with("key a\n");
    EXPECT_EQ(device->now_s(), 0.0);
    // A key without a "+" time falls due 0.05 s after the start, so 49 polls of a millisecond stop
    // just short of it and the fiftieth delivers it.
    for (int i = 0; i < 49; ++i) device->idle_poll();
    EXPECT_NEAR(device->now_s(), 0.049, 1e-12);
    EXPECT_TRUE(device->input.keyboard.keys.empty());
    device->idle_poll();
    EXPECT_NEAR(device->now_s(), 0.050, 1e-12);
    EXPECT_EQ(device->input.keyboard.keys.size(), 1u);
    // The script is used up: the next poll ends the program.
    EXPECT_EQ(exit_status_of([&] { device->idle_poll(); }), 3);
}

TEST(HeadlessDevice, without_a_script_any_wait_for_input_ends_the_program) {
    auto device = make_headless_device(HeadlessOptions{});
    device->sleep(1.5);  // timed waits still pass
    device->wait_input_for(2);
    EXPECT_DOUBLE_EQ(device->now_s(), 3.5);
    EXPECT_EQ(exit_status_of([&] { device->wait_input(); }), 3);
    EXPECT_EQ(exit_status_of([&] { device->idle_poll(); }), 3);
}

TEST(HeadlessDevice, waiting_for_input_jumps_to_the_next_input_event) {
    ScratchDir dir;
    const std::string shot = (dir.path / "s.txt").string();
    // Each "+" counts from the event before it: the first shot is due at 1 s, the key at 3 s and
    // the last shot at 6 s.
    auto device = device_with("+1 shot " + shot + "\n+2 key Enter\n+3 shot " + shot + "\n");
    Frame frame;
    frame.cells[0].character = 'x';
    // The device gets a pointer to the frame, so the 'y' written later shows up in the second shot
    // without another attach.
    device->attach(&frame);
    device->wait_input();  // passes the first shot, stops at the key
    EXPECT_DOUBLE_EQ(device->now_s(), 3.0);
    EXPECT_EQ(read_file_text(shot).substr(0, 2), "x\n");
    EXPECT_EQ(device->input.keyboard.keys.front(), "\r");
    // The last shot is due before the script is used up, so it is written before the end.
    frame.cells[0].character = 'y';
    EXPECT_EQ(exit_status_of([&] { device->wait_input(); }), 3);
    EXPECT_DOUBLE_EQ(device->now_s(), 6.0);
    EXPECT_EQ(read_file_text(shot).substr(0, 2), "y\n");
}

TEST(HeadlessDevice, a_timed_wait_ends_at_the_next_input_or_its_deadline) {
    auto device = device_with("+1 key a\n");
    device->wait_input_for(0.25);
    EXPECT_DOUBLE_EQ(device->now_s(), 0.25);
    // The deadline would be 10.25 s, but the key due at 1 s ends the wait first.
    device->wait_input_for(10);
    EXPECT_DOUBLE_EQ(device->now_s(), 1.0);
    EXPECT_EQ(device->input.keyboard.keys.size(), 1u);
    device->wait_input_for(2);  // used up: the deadline, never the end of the program
    EXPECT_DOUBLE_EQ(device->now_s(), 3.0);
    // A negative or NaN wait leaves the clock where it was.
    device->wait_input_for(-1);
    device->wait_input_for(NAN);
    EXPECT_DOUBLE_EQ(device->now_s(), 3.0);
}

TEST(HeadlessDevice, pauses_pass_a_microsecond_per_pass_and_deliver_what_falls_due) {
    auto device = device_with("+2 key a\n");
    // 2600 calls of 1000 passes make 2.6 million microseconds, or 2.6 s; the key due at 2 s
    // arrives on the way although nothing waits for input.
    for (int i = 0; i < 2600; ++i) device->pause_passes(1000);
    EXPECT_NEAR(device->now_s(), 2.6, 1e-9);
    EXPECT_EQ(device->input.keyboard.keys.size(), 1u);
    device->pause_passes(0);
    device->pause_passes(-5);
    device->pause_passes(NAN);
    device->pause_passes(INFINITY);
    EXPECT_NEAR(device->now_s(), 2.6, 1e-9);
}

TEST(HeadlessDevice, a_quit_ends_the_program_or_stands_for_esc) {
    auto device = device_with("quit\nquit\n");
    device->input.close_as_escape = true;
    // The first quit is due at 0.05 s, exactly where this sleep ends, and the second at 0.10 s,
    // within the next one.
    device->sleep(0.05);
    EXPECT_EQ(device->input.keyboard.keys.front(), "\x1b");
    // The first Esc is still unread and close_as_escape is not touched here, yet the second quit
    // ends the program, with the status 0 of a close rather than the 3 of a used-up script.
    EXPECT_EQ(exit_status_of([&] { device->sleep(1); }), 0);
}

TEST(HeadlessDevice, local_time_is_the_start_time_plus_virtual_time) {
    auto device = device_with("", LocalTime{2000, 12, 31, 23, 59, 59, 0});
    // The clock reads 0.257 s past midnight; hundredths are cut off, not rounded, so 25 is
    // expected and not 26.
    device->sleep(1.257);
    const LocalTime t = device->local_time();
    EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths}),
              (std::vector<int>{2001, 1, 1, 0, 0, 0, 25}));

    auto leap = device_with("", LocalTime{2024, 2, 28, 23, 59, 30, 0});
    // 45 s lead from 23:59:30 to 00:00:15 on 29 February, which exists in 2024, and the full day
    // then leads to 1 March.
    leap->sleep(86400 + 45);
    const LocalTime l = leap->local_time();
    EXPECT_EQ((std::vector<int>{l.year, l.month, l.day, l.hour, l.minute, l.second}),
              (std::vector<int>{2024, 3, 1, 0, 0, 15}));
}

TEST(HeadlessDevice, tones_queue_behind_each_other_and_are_logged) {
    ScratchDir dir;
    const fs::path log = dir.path / "sound.log";
    auto device = device_with("", {}, log.string());
    device->sleep(0.5);
    // Both lengths are exact binary fractions: 0.5 + 0.0546875 + 0.0078125 is 0.5625, and the rest
    // starts at 0.5546875, logged as 0.5547.
    device->queue_tone(1047, 0.0546875);
    device->queue_tone(0, 0.0078125);
    EXPECT_DOUBLE_EQ(device->sound_end_s(), 0.5625);
    device->sleep(1);
    device->queue_tone(50, 0.3 / 18.2);  // the queue ran dry: starts now
    device->bell();
    // Stopping pulls the queue's end back from about 1.5165 s to the present 1.5 s; the tone's log
    // line stays, and the stop adds none.
    device->stop_sound();
    EXPECT_DOUBLE_EQ(device->sound_end_s(), 1.5);
    device->finish();
    EXPECT_EQ(read_file_text(log),
              "0.5000 1047 0.0547\n"
              "0.5547 0 0.0078\n"
              "1.5000 50 0.0165\n"
              "1.5000 bell\n");
}

TEST(HeadlessDevice, finishing_on_the_character_screen_leaves_its_text_on_stdout) {
    auto device = device_with("");
    Frame frame;
    frame.cells[0].character = 'O';
    frame.cells[1].character = 'k';
    // Cell 80 begins the second row of 80 columns. Code 0x84 is an a umlaut in code page 437 and
    // must leave as the two UTF-8 bytes C3 A4, with no padding after the text of either row.
    frame.cells[80].character = 0x84;
    device->attach(&frame);
    ::testing::internal::CaptureStdout();
    device->finish();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Ok\n\xC3\xA4\n");

    frame.mode = DisplayMode::graphics;
    ::testing::internal::CaptureStdout();
    device->finish();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace kuoppala

namespace kuoppala {
namespace {

// Every code a key can type comes back from the keyboard through the real translation.
TEST(HeadlessFeed, typed_codes_come_back_through_the_translation) {
    std::vector<std::string> codes = {"\r", "\x1b", "\b", "\t", ""};
    // The counter is an int because an 8-bit one could never pass 0xFF and end the loop. 0x7F is
    // left out as key_strokes refuses it.
    for (int byte = 0x20; byte <= 0xFF; ++byte)
        if (byte != 0x7F) codes.emplace_back(1, static_cast<char>(byte));
    for (int scan : {59, 68, 71, 72, 73, 75, 76, 77, 79, 80, 81, 82, 83})
        codes.push_back(extended_key(scan));
    auto device = make_headless_device(HeadlessOptions{});
    std::vector<std::string> seen;
    for (const std::string& code : codes) {
        device->feed(key_strokes({code}));
        const std::uint64_t presses = device->input.keyboard.press_count;
        device->wait_input();
        EXPECT_EQ(device->input.keyboard.press_count, presses + 1);
        // An empty code counts as a press but queues nothing, so back() must not be called for it.
        seen.push_back(code.empty() ? "" : device->input.keyboard.keys.back());
        // Without this the queue would be full after fifteen keys, and later codes would be
        // dropped.
        device->input.keyboard.keys.clear();
    }
    EXPECT_EQ(seen, codes);
    // The null character is built with a length, since a plain "\0" literal would turn into an
    // empty string, which is accepted.
    const std::string untypable[] = {"\x01", "\x7f", std::string(1, '\0'), "ab"};
    for (const std::string& code : untypable)
        EXPECT_THROW(key_strokes({code}), std::invalid_argument) << code;
}

TEST(HeadlessFeed, fed_keys_are_timed_from_the_last_queued_and_the_queue_holds_fifteen) {
    auto device = make_headless_device(HeadlessOptions{});
    device->sleep(1);
    device->feed(typed_keys(std::string(20, 'k')));  // 1.05 s to 2.0 s
    device->feed(parse_script("+1 key Enter\n"));    // a second after the last k
    device->sleep(0.5);
    // The keys due from 1.05 s to 1.50 s in steps of 0.05 s make ten.
    EXPECT_EQ(device->input.keyboard.keys.size(), 10u);
    device->sleep(0.5);
    EXPECT_EQ(device->input.keyboard.keys.size(), 15u);  // a full queue drops the rest
    // Presses are counted even when the full queue drops their keys.
    EXPECT_EQ(device->input.keyboard.press_count, 20u);
    // Enter is due at 2 + 1 = 3 s and ends the wait then, though the queue is still full.
    device->wait_input_for(10);
    EXPECT_DOUBLE_EQ(device->now_s(), 3.0);
    EXPECT_EQ(device->events_left(), 0u);

    device->feed(typed_keys("ab"));
    // Clears events that are not yet due as well as keys already queued, so the wait below finds
    // nothing to come.
    device->drop_input();
    EXPECT_EQ(device->events_left(), 0u);
    EXPECT_TRUE(device->input.keyboard.keys.empty());
    EXPECT_EQ(exit_status_of([&] { device->wait_input(); }), 3);
}

TEST(HeadlessFeed, the_watcher_sees_waits_and_sounds_on_the_device_clock) {
    // All calls go into one list, so the test checks their order across kinds as well as their
    // values.
    struct Watcher : HeadlessWatcher {
        std::vector<std::string> seen;
        void waiting_for_input() override { seen.push_back("wait"); }
        void tone(double start_s, int hz, double duration_s) override {
            seen.push_back(std::to_string(hz) + "@" + std::to_string(start_s) + "+" +
                           std::to_string(duration_s));
        }
        void bell(double at_s) override { seen.push_back("bell@" + std::to_string(at_s)); }
        void sound_stopped(double at_s) override { seen.push_back("stop@" + std::to_string(at_s)); }
    } watcher;
    HeadlessOptions options;
    options.script = parse_script("+1 key a\n");
    // The device holds only a pointer; the watcher is declared before it and so outlives it.
    options.watcher = &watcher;
    auto device = make_headless_device(options);
    device->queue_tone(440, 0.5);
    // Tones are reported when queued, with the start they will have: this one follows the first at
    // 0.5 s and is seen before the wait begins.
    device->queue_tone(0, 0.25);
    device->wait_input();
    device->bell();
    device->stop_sound();
    const std::vector<std::string> expected = {"440@0.000000+0.500000", "0@0.500000+0.250000",
                                               "wait", "bell@1.000000", "stop@1.000000"};
    EXPECT_EQ(watcher.seen, expected);
}

}  // namespace
}  // namespace kuoppala
