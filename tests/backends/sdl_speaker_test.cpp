// The speaker's square-wave synthesis: lengths, pitch, phase across notes, rests and the bell.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "backends/sdl/sdl_speaker.h"

namespace kuoppala {
namespace {

// Tone lengths are counted in samples, so the rate set here decides both their duration and their
// pitch.
ToneSynth synth_at(int rate_hz) {
    ToneSynth synth;
    set_synth_rate(synth, rate_hz);
    return synth;
}

// Takes the synth by reference and uses up its queue, so a second run would go on where the first
// stopped.
std::vector<float> run(ToneSynth& synth, int count) {
    std::vector<float> out(count);
    synthesize(synth, out.data(), count);
    return out;
}

// Zero counts as positive here, so a stretch of pure silence adds no changes.
int sign_changes(const std::vector<float>& samples, int from, int to) {
    int changes = 0;
    for (int i = from + 1; i < to; ++i) {
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++changes;
    }
    return changes;
}

TEST(SdlSpeaker, a_tone_sounds_its_pitch_for_its_length_and_then_falls_silent) {
    ToneSynth synth = synth_at(48000);
    synth.tones.push_back({1000, 4800});  // 0.1 s of 1000 Hz
    // Twice the tone's length, so the second half shows what follows it.
    const std::vector<float> out = run(synth, 9600);
    // 100 periods: two sign changes each (the first edge is at the start).
    EXPECT_NEAR(sign_changes(out, 0, 4800), 199, 2);
    EXPECT_TRUE(synth.tones.empty());
    EXPECT_LT(std::fabs(out[9599]), 1e-4f);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, tone_amplitude * 0.9f);
    EXPECT_LE(peak, tone_amplitude * 1.001f);
}

TEST(SdlSpeaker, the_phase_carries_across_notes_so_split_notes_sound_as_one) {
    ToneSynth whole = synth_at(44100);
    whole.tones.push_back({523, 2000});
    ToneSynth split = synth_at(44100);
    // A period lasts about 84.3 samples, so 777 samples end some 9.2 periods in; a phase that
    // restarted there would differ from the whole note.
    split.tones.push_back({523, 777});
    split.tones.push_back({523, 1223});
    const std::vector<float> a = run(whole, 2500);
    const std::vector<float> b = run(split, 2500);
    for (int i = 0; i < 2500; ++i) ASSERT_FLOAT_EQ(a[i], b[i]) << "sample " << i;
}

TEST(SdlSpeaker, a_rest_is_silent_and_takes_its_time) {
    ToneSynth synth = synth_at(48000);
    synth.tones.push_back({0, 1000});
    synth.tones.push_back({440, 1000});
    const std::vector<float> out = run(synth, 2000);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(out[i], 0.f) << "sample " << i;
    EXPECT_NE(out[1000], 0.f);
}

TEST(SdlSpeaker, the_bell_is_mixed_over_the_queue_without_delaying_it) {
    ToneSynth synth = synth_at(48000);
    // A rest keeps the queue busy but silent, so the sign changes counted below are the bell's
    // alone.
    synth.tones.push_back({0, 6000});
    synth.bell_samples = 4800;
    const std::vector<float> out = run(synth, 3000);
    // 800 Hz over 3000 samples is 50 periods with two changes each, so about 100.
    EXPECT_NEAR(sign_changes(out, 0, 3000), 2 * 800 * 3000 / 48000, 3);
    ASSERT_FALSE(synth.tones.empty());
    // Both counts fall by the same 3000 samples: 6000 to 3000 for the rest, and 4800 to 1800 for
    // the bell.
    EXPECT_EQ(synth.tones.front().samples, 3000);
    EXPECT_EQ(synth.bell_samples, 1800);
}

}  // namespace
}  // namespace kuoppala
