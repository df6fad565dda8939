/*
 * Checks note strings, single tones and the bell against a headless device that records them
 * instead of sounding them. Each call goes through the screen to the device, whose clock shows how
 * long the program was held and whose record lists the queued tones and rests. Note length is kept
 * in the screen between calls, so the order of calls within a test matters.
 */
#include "services/sound.h"

#include <gtest/gtest.h>

#include "support/test_screen.h"
#include "system/run_error.h"

namespace kuoppala {
namespace {

struct Sound : ::testing::Test {
    testing::HeadlessScreen headless;
    Screen& screen = *headless.screen;
    HeadlessDevice& device = *headless.device;
    // A reference into the device's record, so clearing it in a test clears the record itself.
    std::vector<testing::DeviceRecord::Tone>& tones = headless.record.tones;

    // The tones (rests left out) as (frequency, duration).
    std::vector<std::pair<int, double>> sounding() const {
        std::vector<std::pair<int, double>> result;
        for (const auto& tone : tones)
            if (tone.frequency_hz != 0) result.emplace_back(tone.frequency_hz, tone.duration_s);
        return result;
    }
};

TEST(SoundFrequencies, octave_six_divided_and_rounded_half_up) {
    // Each octave down halves the frequency: "a" is 1760 in octave 4 and 1760 / 4 = 440 in octave
    // 2.
    const struct {
        char letter;
        int octave, hz;
    } cases[] = {{'c', 4, 1047}, {'d', 4, 1175}, {'e', 4, 1319}, {'f', 4, 1397}, {'g', 4, 1568},
                 {'a', 4, 1760}, {'b', 4, 1976}, {'a', 2, 440},  {'c', 0, 65},   {'b', 6, 7902}};
    for (const auto& c : cases)
        EXPECT_EQ(note_frequency_hz(c.letter, c.octave), c.hz) << c.letter << c.octave;
}

TEST_F(Sound, the_three_tunes_hold_the_program_for_their_length) {
    // A whole note lasts 2 seconds, so an l32 note takes 0.0625. Four make 0.25; four and an l8
    // note of 0.25 make 0.5; five make 0.3125.
    const struct {
        const char* notes;
        double seconds;
    } cases[] = {{"l32fedc", 0.25}, {"l32ededl8c", 0.5}, {"l32cdefg", 0.3125}};
    for (const auto& c : cases) {
        const double start = device.now_s();
        play_notes(screen, c.notes);
        EXPECT_NEAR(device.now_s() - start, c.seconds, 1e-9) << c.notes;
        // The call returns just as the sound ends, with nothing left playing.
        EXPECT_NEAR(device.sound_end_s(), device.now_s(), 1e-9);
    }
}

TEST_F(Sound, notes_sound_seven_eighths_then_rest) {
    play_notes(screen, "l32cdefg");
    // Seven eighths of 0.0625 is 0.0546875; the remaining 0.0078125 is the rest recorded after
    // each note.
    const std::vector<std::pair<int, double>> expected = {{1047, 0.0546875},
                                                          {1175, 0.0546875},
                                                          {1319, 0.0546875},
                                                          {1397, 0.0546875},
                                                          {1568, 0.0546875}};
    EXPECT_EQ(sounding(), expected);
    ASSERT_EQ(tones.size(), 10u);
    EXPECT_EQ(tones[1].frequency_hz, 0);
    EXPECT_DOUBLE_EQ(tones[1].duration_s, 0.0078125);
    EXPECT_DOUBLE_EQ(tones[2].start_s, 0.0625);

    tones.clear();
    play_notes(screen, "L32EdEdL8C");  // either case
    ASSERT_EQ(tones.size(), 10u);
    // Notes and rests alternate, so index 8 is the fifth note. At l8 its 0.25 seconds divide into
    // 0.21875 of sound and 0.03125 of rest.
    EXPECT_EQ(tones[8].frequency_hz, 1047);
    EXPECT_DOUBLE_EQ(tones[8].duration_s, 0.21875);
    EXPECT_DOUBLE_EQ(tones[9].duration_s, 0.03125);
}

TEST_F(Sound, the_length_stays_for_later_strings) {
    play_notes(screen, "l8c");
    const double start = device.now_s();
    // With no length of its own, this string uses the l8 set by the one before: 2 / 8 = 0.25
    // seconds.
    play_notes(screen, "c");
    EXPECT_DOUBLE_EQ(device.now_s() - start, 0.25);
    EXPECT_EQ(screen.music.length, 8);
}

TEST_F(Sound, elements_outside_the_subset_are_error_5_and_queue_nothing) {
    // Lengths run from 1 to 64, so 0 and 65 fail just outside the range. In "c#" and "c8" the
    // first note is valid by itself, yet it must not be queued, so the string has to be checked
    // before anything sounds.
    for (const char* notes : {"l0c", "l65c", "lc", "c#", "o4c", "c8", "mbc", "t120c", "p4"}) {
        try {
            play_notes(screen, notes);
            ADD_FAILURE() << notes;
        } catch (const RunError& failure) {
            EXPECT_EQ(failure.number, 5) << notes;
        }
    }
    EXPECT_TRUE(tones.empty());
    EXPECT_EQ(screen.music.length, 4);
    play_notes(screen, "l64c l1c");
    EXPECT_EQ(screen.music.length, 1);
}

TEST_F(Sound, a_tone_waits_for_earlier_sounds_but_not_for_itself) {
    // Durations are in ticks, 18.2 to the second. Nothing is playing yet, so the call returns at
    // once and the clock stays at 0.
    sound_tone(screen, 50, 0.3);
    EXPECT_EQ(device.now_s(), 0);
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].frequency_hz, 50);
    EXPECT_DOUBLE_EQ(tones[0].duration_s, 0.3 / 18.2);

    device.queue_tone(440, 1.0);
    // The wait covers both earlier sounds, 0.3 / 18.2 and 1.0 seconds; the new tone then starts,
    // and its 18.2 ticks last one second.
    sound_tone(screen, 37, 18.2);
    EXPECT_NEAR(device.now_s(), 1.0 + 0.3 / 18.2, 1e-9);
    EXPECT_NEAR(tones.back().start_s, device.now_s(), 1e-9);
    EXPECT_DOUBLE_EQ(tones.back().duration_s, 1.0);

    sound_tone(screen, 1000, 0);  // silences without waiting
    EXPECT_EQ(headless.record.stops, 1);
    EXPECT_EQ(device.sound_end_s(), device.now_s());
}

TEST_F(Sound, bad_tones_are_error_5) {
    const struct {
        int hz;
        // The lowest frequency accepted is 37. The last case shows that the frequency is checked
        // even for a zero duration, so it raises the error instead of stopping the sound.
        double ticks;
    } cases[] = {{1, 1}, {36, 1}, {-5, 1}, {440, -1}, {36, 0}};
    for (const auto& c : cases) {
        try {
            sound_tone(screen, c.hz, c.ticks);
            ADD_FAILURE() << c.hz << " " << c.ticks;
        } catch (const RunError& failure) {
            EXPECT_EQ(failure.number, 5);
        }
    }
    EXPECT_TRUE(tones.empty());
    EXPECT_EQ(headless.record.stops, 0);
}

TEST_F(Sound, beep_rings_the_bell) {
    beep(screen);
    EXPECT_EQ(headless.record.bells, 1);
}

}  // namespace
}  // namespace kuoppala
